/*
 * Reads a grid of texts into category labels and per-series value columns, then derives the
 * value-axis range and the category-axis labels from them; fromGrid must run first, as the other
 * two only read what it filled.
 */
#include "CPlotwerkChartData.h"

#include "platform/Numbers.h"

#include <algorithm>
#include <map>

namespace {

// Invisible and without width: tells repeated axis labels apart.
constexpr char16_t kZeroWidthSpace = u'\u200B';

} // namespace

CPlotwerkChartData CPlotwerkChartData::fromGrid(const layoutor::StringGrid& grid)
{
    CPlotwerkChartData data;
    // A grid without columns has no category column, so it yields no rows at all.
    const std::size_t rows = grid.columns() > 0 ? grid.rows() : 0;
    const std::size_t seriesCount = grid.columns() > 1 ? grid.columns() - 1 : 0;
    data.m_series.assign(seriesCount, std::vector<double>(rows, 0.0));
    for (std::size_t r = 0; r < rows; ++r) {
        data.m_categories.push_back(QString::fromStdString(grid.at(r, 0)));
        for (std::size_t c = 1; c < grid.columns(); ++c)
            data.m_series[c - 1][r] = platform::Numbers::parseTyped(grid.at(r, c));
    }
    return data;
}

std::pair<double, double> CPlotwerkChartData::valueRange() const
{
    double lowest = 0.0;
    double highest = 0.0;
    for (const auto& values : m_series) {
        for (double v : values) {
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    }
    return {lowest, highest};
}

std::vector<CPlotwerkChartData::AxisLabel> CPlotwerkChartData::axisLabels(int spacing) const
{
    spacing = std::max(1, spacing);
    const int count = categoryCount();
    std::vector<AxisLabel> labels;
    std::map<QString, int> seen;
    for (int i = 0; i < count; i += spacing) {
        QString text = m_categories[i].toHtmlEscaped();
        // The n-th repeat of a text gets n zero-width spaces, so "A", "B", "A" ends with the
        // second "A" carrying one.
        const int repeats = seen[text]++;
        text.append(QString(repeats, QChar(kZeroWidthSpace)));
        // Each label ends half a category past its last covered category, so with spacing 2 and 5
        // categories the ends are 1.5, 3.5 and 4.5 (clamped by count).
        labels.push_back({text, std::min(i + spacing, count) - 0.5});
    }
    return labels;
}
