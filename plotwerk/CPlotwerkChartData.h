#pragma once
// The numbers behind a chart, read from a grid of texts: column 0 of each row is the category
// label, columns 1.. are the series values of that category.

#include "StringGrid.h"

#include <QString>

#include <utility>
#include <vector>

class CPlotwerkChartData {
public:
    // One label of the category axis covering the categories up to endValue.
    struct AxisLabel {
        QString text;
        double endValue = 0.0;
    };

    CPlotwerkChartData() = default;
    // Value cells may carry a decimal comma; an empty or unreadable cell counts as 0.
    static CPlotwerkChartData fromGrid(const layoutor::StringGrid& grid);

    int categoryCount() const { return static_cast<int>(m_categories.size()); }
    int seriesCount() const { return static_cast<int>(m_series.size()); }
    const QString& category(int row) const { return m_categories[row]; }
    const std::vector<double>& series(int index) const { return m_series[index]; }

    // Smallest and largest value over all series, 0 included, so bars grow from the axis.
    std::pair<double, double> valueRange() const;

    // The labels of the category axis (categories at x = 0, 1, ...) when every spacing-th label
    // is shown: each shown label covers its category and the hidden ones after it. Texts are
    // made unique, as the axis refuses repeated labels, and escaped, as the chart renders HTML.
    std::vector<AxisLabel> axisLabels(int spacing) const;

private:
    std::vector<QString> m_categories;
    std::vector<std::vector<double>> m_series;
};
