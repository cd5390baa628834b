// The chart control: how chart types, the grid of texts, labels and titles reach Qt Charts.
#include "CPlotwerkChartControl.h"
#include "CPlotwerkChartData.h"

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QLegend>
#include <QLineSeries>
#include <QLocale>
#include <QValueAxis>
#include <QXYSeries>
#include <QCoreApplication>
#include <QGraphicsScene>

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

layoutor::StringGrid gridOf(const std::vector<std::vector<std::string>>& rows)
{
    // The column count is taken from the first row, so every row passed in is expected to have
    // that length.
    layoutor::StringGrid grid(rows.size(), rows.empty() ? 0 : rows.front().size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            grid.at(r, c) = rows[r][c];
    return grid;
}

int countOf(const QChart* chart, QAbstractSeries::SeriesType type)
{
    int n = 0;
    for (const QAbstractSeries* s : chart->series())
        n += s->type() == type ? 1 : 0;
    return n;
}

QCategoryAxis* categoryAxis(const QChart* chart)
{
    const auto axes = chart->axes(Qt::Horizontal);
    // Returns null when there is no horizontal axis or when the first one is not a category axis.
    return axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis*>(axes.front());
}

// The texts of the category axis without the invisible marks that keep them apart.
QStringList shownLabels(const QChart* chart)
{
    // categoriesLabels returns the texts in axis order, one per label range.
    QStringList labels = categoryAxis(chart)->categoriesLabels();
    for (QString& label : labels)
        label.remove(QChar(u'\u200B'));
    return labels;
}

} // namespace

TEST(CPlotwerkChartData, ReadsCategoriesAndValuesWithDecimalComma)
{
    const auto data = CPlotwerkChartData::fromGrid(
        gridOf({{"Jan", "1,5", "7"}, {"Feb", "2", ""}, {"Mrz", "0,25", "-3,5"}}));
    ASSERT_EQ(data.categoryCount(), 3);
    ASSERT_EQ(data.seriesCount(), 2);
    EXPECT_EQ(data.category(2), "Mrz");
    EXPECT_EQ(data.series(0), (std::vector<double>{1.5, 2.0, 0.25}));
    // An empty cell reads as 0.
    EXPECT_EQ(data.series(1), (std::vector<double>{7.0, 0.0, -3.5}));
    // valueRange spans all series together, from -3.5 in the second series to its 7.
    EXPECT_EQ(data.valueRange(), std::make_pair(-3.5, 7.0));
}

// The display runs on German systems: the process's number locale must not change what a
// cell reads as.
TEST(CPlotwerkChartData, CellsReadTheSameUnderAGermanLocale)
{
    // setlocale may reuse its returned buffer, so the old name is copied into a std::string before
    // the locale is changed.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const QLocale previousDefault;
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no German locale installed";
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto data = CPlotwerkChartData::fromGrid(gridOf({{"a", "1,5"}, {"b", "2.25"}, {"c", "-0,125"}, {"d", "3"}}));
    // Both locales are restored before the checks, so the rest of the run keeps its original
    // number format.
    std::setlocale(LC_NUMERIC, previous.c_str());
    QLocale::setDefault(previousDefault);
    // Under the German locale a comma and a point both read as the decimal separator: "1,5" gives
    // 1.5 and "2.25" gives 2.25.
    EXPECT_EQ(data.series(0), (std::vector<double>{1.5, 2.25, -0.125, 3.0}));
}

TEST(CPlotwerkChartData, EmptyGridHasNothing)
{
    const auto data = CPlotwerkChartData::fromGrid(layoutor::StringGrid());
    EXPECT_EQ(data.categoryCount(), 0);
    EXPECT_EQ(data.seriesCount(), 0);
    EXPECT_TRUE(data.axisLabels(3).empty());
}

TEST(CPlotwerkChartData, EveryNthLabelCoversItsSpanAndRepeatsStayApart)
{
    // The interval chart repeats each hour label once per storage interval.
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back({i < 8 ? " 05:00" : " 06:00", "1"});
    const auto data = CPlotwerkChartData::fromGrid(gridOf(rows));

    struct Case { int spacing; std::vector<double> ends; };
    // Category i spans i-0.5 to i+0.5. Spacing 4 groups 0–3, 4–7 and 8–9, so labels end at 3.5,
    // 7.5 and 9.5, the last group being shorter. Spacing 20 yields a single label ending at 9.5,
    // and spacing 0 behaves like spacing 1.
    for (const Case& c : {Case{4, {3.5, 7.5, 9.5}}, Case{1, {0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5}},
                          Case{20, {9.5}}, Case{0, {0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5}}}) {
        const auto labels = data.axisLabels(c.spacing);
        ASSERT_EQ(labels.size(), c.ends.size()) << "spacing " << c.spacing;
        QSet<QString> distinct;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            EXPECT_DOUBLE_EQ(labels[i].endValue, c.ends[i]) << "spacing " << c.spacing;
            distinct.insert(labels[i].text);
        }
        // Equal texts, such as the two " 05:00" groups at spacing 4, must still be distinct
        // strings so the axis keeps them as separate labels.
        EXPECT_EQ(distinct.size(), qsizetype(labels.size())) << "spacing " << c.spacing;
    }
    EXPECT_EQ(QString(data.axisLabels(4)[1].text).remove(QChar(u'\u200B')), " 05:00");
}

TEST(CPlotwerkChartControl, ChartTypesDrawTheirSeries)
{
    struct Case { int type; int bars; int lines; int areas; int pointsPerLine; };
    // Each row gives the chart type, then the bar, line and area series expected for two data
    // columns, then the points per line. Types 6 and 7 put six points on each line for three
    // categories, and types 8 and 9 combine one bar series with one line.
    const Case cases[] = {
        {1, 1, 0, 0, 0}, {3, 0, 2, 0, 3}, {2, 0, 2, 0, 3}, {5, 0, 0, 2, 0}, {4, 0, 0, 2, 0},
        {7, 0, 2, 0, 6}, {6, 0, 2, 0, 6}, {9, 1, 1, 0, 3}, {8, 1, 1, 0, 3},
    };
    for (const Case& c : cases) {
        // A fresh control for each case, so no series are left over from the previous type.
        CPlotwerkChartControl control;
        control.setChartData(gridOf({{"a", "1", "4"}, {"b", "2", "5"}, {"c", "3", "6"}}));
        control.setChartType(c.type);
        EXPECT_EQ(control.chartType(), c.type);
        const QChart* chart = control.chart();
        EXPECT_EQ(countOf(chart, QAbstractSeries::SeriesTypeBar), c.bars) << "type " << c.type;
        EXPECT_EQ(countOf(chart, QAbstractSeries::SeriesTypeLine), c.lines) << "type " << c.type;
        EXPECT_EQ(countOf(chart, QAbstractSeries::SeriesTypeArea), c.areas) << "type " << c.type;
        for (QAbstractSeries* s : chart->series()) {
            if (auto* line = qobject_cast<QLineSeries*>(s)) {
                EXPECT_EQ(line->count(), c.pointsPerLine) << "type " << c.type;
            }
        }
        EXPECT_EQ(shownLabels(chart), (QStringList{"a", "b", "c"})) << "type " << c.type;
    }
}

TEST(CPlotwerkChartControl, BarChartShowsGridValuesAndSeriesLabels)
{
    CPlotwerkChartControl control;
    control.setChartType(1);
    control.setChartData(gridOf({{"Jan", "1,5", "3"}, {"Feb", "2", "0"}, {"Mrz", "0,25", "1"}}));
    control.setSeriesLabelCount(2);
    control.setSeriesLabel(1, "WR: 1");
    control.setSeriesLabel(2, "WR: <2>");
    // Only labels up to the label count are used. Index 3 is beyond it and is dropped, so
    // seriesLabel(3) returns an empty string.
    control.setSeriesLabel(3, "ignored");

    ASSERT_EQ(control.chart()->series().size(), 1);
    auto* bars = qobject_cast<QBarSeries*>(control.chart()->series().front());
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 2);
    const QBarSet* first = bars->barSets()[0];
    EXPECT_EQ(first->label(), "WR: 1");
    // The bar set shows the label with its angle brackets escaped, while seriesLabel still returns
    // the raw text.
    EXPECT_EQ(bars->barSets()[1]->label(), "WR: &lt;2&gt;");
    ASSERT_EQ(first->count(), 3);
    EXPECT_DOUBLE_EQ(first->at(0), 1.5);
    EXPECT_DOUBLE_EQ(first->at(1), 2.0);
    EXPECT_DOUBLE_EQ(first->at(2), 0.25);
    EXPECT_EQ(control.seriesLabel(2), "WR: <2>");
    EXPECT_EQ(control.seriesLabel(3), "");

    auto* y = qobject_cast<QValueAxis*>(control.chart()->axes(Qt::Vertical).front());
    ASSERT_NE(y, nullptr);
    // The vertical axis must cover 0 up to the largest value, 3, at least.
    EXPECT_LE(y->min(), 0.0);
    EXPECT_GE(y->max(), 3.0);
}

// Labels given after the data name the series already drawn, in series order, whatever
// the drawing; data given after the labels keeps them.
TEST(CPlotwerkChartControl, SeriesLabelsNameTheDrawnSeriesInOrder)
{
    const auto names = [](const QChart* chart) {
        QStringList list;
        for (QAbstractSeries* s : chart->series()) {
            if (auto* bars = qobject_cast<QBarSeries*>(s)) {
                for (const QBarSet* set : bars->barSets())
                    list << set->label();
            } else {
                list << s->name();
            }
        }
        return list;
    };
    for (int type : {1, 3, 5, 7, 9}) {
        CPlotwerkChartControl control;
        control.setChartType(type);
        // Three series over two categories, then labels 1 to 3 are set after the data.
        control.setChartData(gridOf({{"a", "1", "2", "3"}, {"b", "4", "5", "6"}}));
        control.setSeriesLabelCount(3);
        for (int i = 1; i <= 3; ++i)
            control.setSeriesLabel(i, "WR: " + std::to_string(i));
        EXPECT_EQ(names(control.chart()), (QStringList{"WR: 1", "WR: 2", "WR: 3"})) << "type " << type;
        // New data with the same three series keeps the labels already given.
        control.setChartData(gridOf({{"a", "7", "8", "9"}}));
        EXPECT_EQ(names(control.chart()), (QStringList{"WR: 1", "WR: 2", "WR: 3"})) << "type " << type;
        // Lowering the count to 1 empties the names of series 2 and 3 rather than removing those
        // series.
        control.setSeriesLabelCount(1);
        EXPECT_EQ(names(control.chart()), (QStringList{"WR: 1", "", ""})) << "type " << type;
    }
}

TEST(CPlotwerkChartControl, TextsArePlainAndInputIsOff)
{
    CPlotwerkChartControl control;
    control.setTitleText("Ertrag <b>2008</b> & mehr");
    control.setAxisTitle(CPlotwerkChartControl::AxisX, "Monat");
    control.setAxisTitle(CPlotwerkChartControl::AxisY, "kWh <x>");
    control.setShowLegend(true);
    control.setChartData(gridOf({{"a<b", "1"}}));

    // Titles, axis titles and category texts are shown as plain text, so <, > and & are escaped
    // before they reach the chart.
    EXPECT_EQ(control.chart()->title(), "Ertrag &lt;b&gt;2008&lt;/b&gt; &amp; mehr");
    EXPECT_EQ(control.chart()->axes(Qt::Horizontal).front()->titleText(), "Monat");
    EXPECT_EQ(control.chart()->axes(Qt::Vertical).front()->titleText(), "kWh &lt;x&gt;");
    EXPECT_EQ(shownLabels(control.chart()), QStringList{"a&lt;b"});
    EXPECT_TRUE(control.chart()->legend()->isVisible());
    // Animation is off, and the control neither reacts to input nor takes mouse events.
    EXPECT_EQ(control.chart()->animationOptions(), QChart::NoAnimation);
    EXPECT_FALSE(control.isInteractive());
    EXPECT_TRUE(control.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(CPlotwerkChartControl, LabelSpacingShowsEveryNthLabel)
{
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 24; ++i)
        rows.push_back({i < 12 ? " 05:00" : " 06:00", "1,0"});
    CPlotwerkChartControl control;
    control.setChartType(3);
    control.setChartData(gridOf(rows));
    // All 24 categories stay on the axis whatever the label spacing, and spacing only decides
    // which labels are shown.
    EXPECT_EQ(categoryAxis(control.chart())->count(), 24);
    control.setLabelSpacing(12);
    // With spacing 12, each half-day group of identical hours shows one label.
    EXPECT_EQ(shownLabels(control.chart()), (QStringList{" 05:00", " 06:00"}));
}

// The values every series shows, in series order (bar sets first), as points of (x, y).
std::vector<std::vector<double>> shownValues(const QChart* chart)
{
    // Bar sets each give one list of values. For an area series, the heights come from its upper
    // line.
    std::vector<std::vector<double>> values;
    for (QAbstractSeries* s : chart->series()) {
        if (auto* bars = qobject_cast<QBarSeries*>(s)) {
            for (QBarSet* set : bars->barSets()) {
                values.emplace_back();
                for (int i = 0; i < set->count(); ++i)
                    values.back().push_back(set->at(i));
            }
            continue;
        }
        auto* line = qobject_cast<QXYSeries*>(s);
        if (auto* area = qobject_cast<QAreaSeries*>(s))
            line = area->upperSeries();
        values.emplace_back();
        for (const QPointF& p : line->points())
            values.back().push_back(p.y());
    }
    return values;
}

// New numbers of the same shape change the points of the series shown, which stay attached;
// another number of series makes them anew.
TEST(CPlotwerkChartControl, NewNumbersForTheSameSeriesReplaceThePoints)
{
    for (int type : {1, 3, 5, 7, 9}) {
        CPlotwerkChartControl control;
        control.setChartType(type);
        control.setChartData(gridOf({{"a", "1", "4"}, {"b", "2", "5"}, {"c", "3", "6"}}));
        // The series pointers are kept so that new data of the same shape can be checked to update
        // these objects in place.
        const QList<QAbstractSeries*> before = control.chart()->series();
        // Same two series but four categories, so the series are kept and refilled, and the axis
        // grows to four labels.
        control.setChartData(gridOf({{"a", "7", "1"}, {"b", "8", "2"}, {"c", "90", "3"}, {"d", "1", "1"}}));
        EXPECT_EQ(control.chart()->series(), before) << "type " << type;
        // Type 7 draws every value twice, so 7, 8, 90, 1 become 7, 7, 8, 8, 90, 90, 1, 1.
        const bool stepped = type == 7;
        const std::vector<std::vector<double>> expected =
            stepped ? std::vector<std::vector<double>>{{7, 7, 8, 8, 90, 90, 1, 1}, {1, 1, 2, 2, 3, 3, 1, 1}}
                    : std::vector<std::vector<double>>{{7, 8, 90, 1}, {1, 2, 3, 1}};
        EXPECT_EQ(shownValues(control.chart()), expected) << "type " << type;
        EXPECT_EQ(shownLabels(control.chart()), (QStringList{"a", "b", "c", "d"})) << "type " << type;
        EXPECT_GE(qobject_cast<QValueAxis*>(control.chart()->axes(Qt::Vertical).front())->max(), 90.0);
        for (QAbstractSeries* s : control.chart()->series())
            EXPECT_EQ(s->attachedAxes().size(), 2) << "type " << type;

        // A different series count, three instead of two, rebuilds the series.
        control.setChartData(gridOf({{"a", "1", "2", "3"}}));
        EXPECT_EQ(shownValues(control.chart()).size(), 3u) << "type " << type;
    }
}

// The value axis gets the round range and tick count Qt Charts' own rounding gives: a second
// axis given each record's range and rounded the same way (from the tick count the record
// before left) is the reference. The range is set in one step, and the same numbers again,
// once the tick count has settled, change no range: every range change lays out all series.
// Line, area and step charts: a bar series sets the axis to its own data range on its own.
TEST(CPlotwerkChartControl, ValueAxisTakesTheRoundRangeInOneStep)
{
    const std::vector<std::vector<std::vector<std::string>>> records = {
        {{"a", "1", "4"}, {"b", "2", "5"}},
        {{"a", "0,3"}, {"b", "0,1"}},
        {{"a", "-12,5", "7"}, {"b", "1234,567", "0"}},
        {{"a", "0"}, {"b", "0"}},
        {{"a", "99999,999"}, {"b", "0,000001"}},
        {{"a", "-0,3"}, {"b", "-0,6"}},
        {{"a", "1"}, {"b", "2"}, {"c", "3"}},
    };
    for (int type : {3, 5, 7}) {
        CPlotwerkChartControl control;
        control.setChartType(type);
        control.resize(400, 300);
        control.show();
        auto* y = qobject_cast<QValueAxis*>(control.chart()->axes(Qt::Vertical).front());
        ASSERT_NE(y, nullptr);
        // The control's first range: no data, 0 to 1.
        QValueAxis reference;
        // The reference starts from the control's range before any data, 0 to 1, so each record is
        // rounded from the tick count the record before left.
        reference.setRange(0.0, 1.0);
        reference.applyNiceNumbers();
        int rangeChanges = 0;
        QObject::connect(y, &QValueAxis::rangeChanged, [&] { ++rangeChanges; });
        for (const auto& record : records) {
            const layoutor::StringGrid grid = gridOf(record);
            const auto [low, high] = CPlotwerkChartData::fromGrid(grid).valueRange();
            // Each record is set three times. From the second round on, once the tick count has
            // stopped changing, the same data must cause no range change at all.
            for (int round = 0; round < 3; ++round) {
                // Flat data is widened to a span of 1. The all-zero record gives 0 to 1 before
                // rounding.
                reference.setRange(low, high > low ? high : low + 1.0);
                reference.applyNiceNumbers();
                const int ticksBefore = y->tickCount();
                rangeChanges = 0;
                control.setChartData(grid);
                const std::string what = "type " + std::to_string(type) + " " + record[0][1] + " round " + std::to_string(round);
                EXPECT_EQ(y->min(), reference.min()) << what;
                EXPECT_EQ(y->max(), reference.max()) << what;
                EXPECT_EQ(y->tickCount(), reference.tickCount()) << what;
                EXPECT_LE(rangeChanges, 1) << what;
                if (round > 0 && ticksBefore == y->tickCount()) {
                    EXPECT_EQ(rangeChanges, 0) << what;
                }
            }
        }
    }
}

// Qt Charts releases the items of removed series when the event loop deletes them later.
TEST(CPlotwerkChartControl, RebuildingLeavesNoStaleItemsInTheScene)
{
    // Sending the pending DeferredDelete events runs the deleteLater calls Qt Charts queued for
    // removed series, so the item count reflects only live items.
    const auto settle = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    CPlotwerkChartControl control;
    control.resize(400, 300);
    control.show();
    control.setChartData(gridOf({{"a", "1"}, {"b", "2"}}));
    settle();
    // This baseline is the item count after one build, once deferred deletions have run.
    const auto itemsOnce = control.scene()->items().size();
    // Each type switch rebuilds the series, and setting then clearing the Y title changes the
    // axis, so stale items would make the scene grow.
    for (int type : {3, 5, 1}) {
        control.setChartType(type);
        control.setAxisTitle(CPlotwerkChartControl::AxisY, "kWh");
        control.setAxisTitle(CPlotwerkChartControl::AxisY, "");
        settle();
    }
    EXPECT_EQ(control.scene()->items().size(), itemsOnce);
    // After all the rebuilds the chart still has exactly one horizontal and one vertical axis.
    EXPECT_EQ(control.chart()->axes().size(), 2);
}
