#include "CPlotwerkChartControl.h"

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QLegend>
#include <QLineSeries>
#include <QLocale>
#include <QPen>
#include <QValueAxis>
#include <QtMath>

#include <cmath>

namespace {

enum class Drawing { Bars, Line, Area, Step, BarsAndLines };

// How much of an area's colour its fill takes.
constexpr double kAreaFillOpacity = 0.35;

Drawing drawingOf(int chartType)
{
    switch (chartType) {
    case 2:
    case 3: return Drawing::Line;
    case 4:
    case 5: return Drawing::Area;
    case 6:
    case 7: return Drawing::Step;
    case 8:
    case 9: return Drawing::BarsAndLines;
    default: return Drawing::Bars;
    }
}

QString plain(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped();
}

// 1, 2 or 5 times a power of ten near x: at or above it (ceiling) or nearest; computed as
// Qt Charts computes it, with the same functions, so the ranges are the same to the bit.
double niceNumber(double x, bool ceiling)
{
    const double z = qPow(10, qFloor(std::log10(x)));
    double q = x / z;
    if (ceiling) {
        q = q <= 1.0 ? 1 : q <= 2.0 ? 2 : q <= 5.0 ? 5 : 10;
    } else {
        q = q < 1.5 ? 1 : q < 3.0 ? 2 : q < 7.0 ? 5 : 10;
    }
    return q * z;
}

// What QValueAxis::setRange(min, max) followed by applyNiceNumbers() leaves on an axis with
// ticks tick marks: the range widened to round numbers and the new number of ticks.
void looseNiceNumbers(double& min, double& max, int& ticks)
{
    const double range = niceNumber(max - min, true);
    const double step = niceNumber(range / (ticks - 1), false);
    min = qFloor(min / step);
    max = qCeil(max / step);
    ticks = int(max - min) + 1;
    min *= step;
    max *= step;
}

} // namespace

CPlotwerkChartControl::CPlotwerkChartControl(QWidget* parent)
    : QChartView(new QChart, parent)
{
    QChart* base = QChartView::chart();
    base->setAnimationOptions(QChart::NoAnimation);
    base->legend()->setAlignment(Qt::AlignRight);
    // Values on the axis read as the rest of the display: German, with a decimal comma.
    base->setLocale(QLocale(QLocale::German, QLocale::Germany));
    base->setLocalizeNumbers(true);
    base->legend()->setVisible(false);
    setRenderHint(QPainter::Antialiasing);
    setInteractive(false);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QChart* CPlotwerkChartControl::chart() const
{
    // Asking for the chart is reading what the control shows: it is built first.
    const_cast<CPlotwerkChartControl*>(this)->build();
    return QChartView::chart();
}

void CPlotwerkChartControl::showEvent(QShowEvent* event)
{
    build();
    QChartView::showEvent(event);
}

// Axes, titles and series from the kept state, once; from then on every change goes to the
// chart as it comes.
void CPlotwerkChartControl::build()
{
    if (m_built)
        return;
    m_built = true;
    QChart* base = QChartView::chart();
    m_axisX = new QCategoryAxis;
    m_axisY = new QValueAxis;
    m_axisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
    base->addAxis(m_axisX, Qt::AlignBottom);
    base->addAxis(m_axisY, Qt::AlignLeft);
    base->setTitle(plain(m_title));
    base->legend()->setVisible(m_showLegend);
    rebuild();
}

// A record carries its type every time; the series are rebuilt only when it changes.
void CPlotwerkChartControl::setChartType(int type)
{
    if (type == m_chartType)
        return;
    m_chartType = type;
    if (m_built)
        rebuild();
}

// New numbers for the same series change the points in place: the series stay attached to
// the axes, whose every attach would lay them out again.
void CPlotwerkChartControl::setChartData(const layoutor::StringGrid& grid)
{
    m_data = CPlotwerkChartData::fromGrid(grid);
    if (!m_built)
        return;
    if (replacePoints())
        setUpAxes();
    else
        rebuild();
}

void CPlotwerkChartControl::setTitleText(const std::string& text)
{
    m_title = text;
    if (m_built)
        chart()->setTitle(plain(text));
}

void CPlotwerkChartControl::setShowLegend(bool show)
{
    m_showLegend = show;
    if (m_built)
        chart()->legend()->setVisible(show);
}

void CPlotwerkChartControl::setSeriesLabelCount(int count)
{
    m_seriesLabels.resize(static_cast<std::size_t>(std::max(0, count)));
    nameSeries();
}

void CPlotwerkChartControl::setSeriesLabel(int series, const std::string& label)
{
    if (series < 1 || series > seriesLabelCount())
        return;
    m_seriesLabels[static_cast<std::size_t>(series - 1)] = label;
    nameSeries();
}

void CPlotwerkChartControl::setSeriesLabels(const std::vector<std::string>& labels)
{
    m_seriesLabels = labels;
    nameSeries();
}

std::string CPlotwerkChartControl::seriesLabel(int series) const
{
    if (series < 1 || series > seriesLabelCount())
        return {};
    return m_seriesLabels[static_cast<std::size_t>(series - 1)];
}

// Titles, names and labels change in place: a rebuild of all series per label would make a
// record with many series slow to apply.
void CPlotwerkChartControl::setAxisTitle(Axis axis, const std::string& text)
{
    m_axisTitles[axis] = text;
    if (m_built)
        (axis == AxisX ? static_cast<QAbstractAxis*>(m_axisX) : m_axisY)->setTitleText(plain(text));
}

void CPlotwerkChartControl::setLabelSpacing(int spacing)
{
    m_labelSpacing = std::max(1, spacing);
    if (m_built)
        labelCategories();
}

QString CPlotwerkChartControl::seriesName(int index) const
{
    if (index < seriesLabelCount())
        return plain(m_seriesLabels[static_cast<std::size_t>(index)]);
    return {};
}

// The series and axes are made anew from the kept state whenever something they show changes.
// The axes get their labels and ranges first, so each series attached to them lays out the
// labels as they will be shown.
void CPlotwerkChartControl::rebuild()
{
    chart()->removeAllSeries();
    setUpAxes();

    const int count = m_data.seriesCount();
    switch (drawingOf(m_chartType)) {
    case Drawing::Bars:
        addBarSeries(0, count - 1);
        break;
    case Drawing::Line:
        for (int s = 0; s < count; ++s)
            addLineSeries(s, false);
        break;
    case Drawing::Area:
        for (int s = 0; s < count; ++s)
            addAreaSeries(s);
        break;
    case Drawing::Step:
        for (int s = 0; s < count; ++s)
            addLineSeries(s, true);
        break;
    case Drawing::BarsAndLines:
        addBarSeries(0, std::min(0, count - 1));
        for (int s = 1; s < count; ++s)
            addLineSeries(s, false);
        break;
    }
}

// The series drawn for series index s of the data, in the order rebuild() adds them: bar sets
// of the one bar series first, then the others. False when the series shown do not have the
// shape the data asks for (another count), which then needs a rebuild.
bool CPlotwerkChartControl::replacePoints()
{
    const QList<QAbstractSeries*> shown = chart()->series();
    const int count = m_data.seriesCount();
    const Drawing drawing = drawingOf(m_chartType);
    const int barSets = drawing == Drawing::Bars ? count : drawing == Drawing::BarsAndLines ? std::min(1, count) : 0;
    const int expected = (barSets > 0 ? 1 : 0) + count - barSets;
    if (count == 0 || shown.size() != expected)
        return false;
    int next = 0;
    if (barSets > 0) {
        auto* bars = qobject_cast<QBarSeries*>(shown.front());
        if (bars == nullptr || bars->count() != barSets)
            return false;
        for (QBarSet* set : bars->barSets()) {
            const auto& values = m_data.series(next++);
            set->remove(0, set->count());
            set->append(QList<qreal>(values.begin(), values.end()));
        }
    }
    for (qsizetype i = barSets > 0 ? 1 : 0; i < shown.size(); ++i) {
        QLineSeries* line = qobject_cast<QLineSeries*>(shown[i]);
        if (auto* area = qobject_cast<QAreaSeries*>(shown[i]))
            line = area->upperSeries();
        if (line == nullptr)
            return false;
        line->replace(linePoints(next++, drawing == Drawing::Step));
    }
    return true;
}

// A step drawing holds each value over the whole width of its category.
QList<QPointF> CPlotwerkChartControl::linePoints(int series, bool stepped) const
{
    const auto& values = m_data.series(series);
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(values.size() * (stepped ? 2 : 1)));
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (stepped) {
            points.append(QPointF(double(i) - 0.5, values[i]));
            points.append(QPointF(double(i) + 0.5, values[i]));
        } else {
            points.append(QPointF(double(i), values[i]));
        }
    }
    return points;
}

void CPlotwerkChartControl::addBarSeries(int firstSeries, int lastSeries)
{
    if (lastSeries < firstSeries)
        return;
    auto* bars = new QBarSeries;
    for (int s = firstSeries; s <= lastSeries; ++s) {
        auto* set = new QBarSet(seriesName(s));
        const auto& values = m_data.series(s);
        set->append(QList<qreal>(values.begin(), values.end()));
        bars->append(set);
    }
    addAttached(bars);
}

void CPlotwerkChartControl::addLineSeries(int series, bool stepped)
{
    auto* line = new QLineSeries;
    line->setName(seriesName(series));
    line->replace(linePoints(series, stepped));
    addAttached(line);
}

void CPlotwerkChartControl::addAttached(QAbstractSeries* series)
{
    chart()->addSeries(series);
    series->attachAxis(m_axisX);
    series->attachAxis(m_axisY);
}

void CPlotwerkChartControl::addAreaSeries(int series)
{
    auto* upper = new QLineSeries;
    upper->replace(linePoints(series, false));
    auto* area = new QAreaSeries(upper);
    upper->setParent(area); // the area only points to its line
    area->setName(seriesName(series));
    addAttached(area);
    // The theme's colour, see-through inside an opaque outline: a later area must not hide
    // an earlier one.
    QColor colour = area->color();
    QPen outline(colour);
    outline.setWidthF(2.0);
    area->setPen(outline);
    colour.setAlphaF(kAreaFillOpacity);
    area->setColor(colour);
}

// The series in the order rebuild() adds them, as bar sets or series, get their labels.
void CPlotwerkChartControl::nameSeries()
{
    if (!m_built)
        return;
    int index = 0;
    for (QAbstractSeries* s : chart()->series()) {
        if (auto* bars = qobject_cast<QBarSeries*>(s)) {
            for (QBarSet* set : bars->barSets())
                set->setLabel(seriesName(index++));
        } else {
            s->setName(seriesName(index++));
        }
    }
}

// The category labels are made anew only when they change: each label removed or added lays
// out the axis again.
void CPlotwerkChartControl::labelCategories()
{
    const auto labels = m_data.axisLabels(m_labelSpacing);
    const QStringList shown = m_axisX->categoriesLabels();
    bool same = m_axisX->startValue() == -0.5 && shown.size() == static_cast<qsizetype>(labels.size());
    for (std::size_t i = 0; same && i < labels.size(); ++i)
        same = shown[static_cast<qsizetype>(i)] == labels[i].text && m_axisX->endValue(labels[i].text) == labels[i].endValue;
    if (same)
        return;
    for (const QString& label : shown)
        m_axisX->remove(label);
    m_axisX->setStartValue(-0.5);
    for (const auto& label : labels)
        m_axisX->append(label.text, label.endValue);
}

// The axes live as long as the control; each rebuild or new data gives them the labels and
// ranges before any series is attached. Every range an axis takes lays out all series attached
// to it (the outline of each line included), so the value axis's round range is worked out
// here and set only when it differs from the one shown.
void CPlotwerkChartControl::setUpAxes()
{
    labelCategories();
    m_axisX->setRange(-0.5, std::max(1, m_data.categoryCount()) - 0.5);

    auto [low, high] = m_data.valueRange();
    if (high <= low)
        high = low + 1.0;
    if (std::isfinite(low) && std::isfinite(high)) {
        int ticks = m_axisY->tickCount();
        looseNiceNumbers(low, high, ticks);
        if (low != m_axisY->min() || high != m_axisY->max())
            m_axisY->setRange(low, high);
        if (ticks != m_axisY->tickCount())
            m_axisY->setTickCount(ticks);
    } else {
        // The axis refuses such a range and rounds the one it has.
        m_axisY->setRange(low, high);
        m_axisY->applyNiceNumbers();
    }

    m_axisX->setTitleText(plain(m_axisTitles[AxisX]));
    m_axisY->setTitleText(plain(m_axisTitles[AxisY]));
}
