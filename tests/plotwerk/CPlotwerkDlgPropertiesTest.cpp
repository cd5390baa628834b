// Applying records to a chart window.
#include "ChartWindowFixture.h"

#include "CKel_Edit1.h"
#include "CPlotwerkApp.h"
#include "CPlotwerkChartControl.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QLegend>
#include <QPushButton>
#include <QRadioButton>

#include <limits>

namespace {

// Adds nothing to ChartWindowFixture; every test creates its chart through createShownChart or
// createChart and checks what reached the owner through takePosted.
class ChartRecord : public ChartWindowFixture {};

// Builds a 3-row, 2-column grid and fills only column 1. Column 0 is left for the category labels
// that a record's arrValues write into it. The strings use a decimal comma: the values test
// expects "12,5" to show as the bar value 12.5 and "7,25" as 7.25.
layoutor::StringGrid grid3x2()
{
    layoutor::StringGrid grid(3, 2);
    grid.at(0, 1) = "12,5";
    grid.at(1, 1) = "30";
    grid.at(2, 1) = "7,25";
    return grid;
}

// Returns nullptr when the chart has no series, when the first series is not a QBarSeries
// (qobject_cast yields null) or when it holds no bar set. Otherwise it returns the first set of
// that first series only, so later series are never looked at.
QBarSet* firstBarSet(const CPlotwerkDlg& chart)
{
    const auto series = chart.ChartControl().chart()->series();
    if (series.isEmpty())
        return nullptr;
    auto* bars = qobject_cast<QBarSeries*>(series.front());
    return bars != nullptr && bars->count() > 0 ? bars->barSets().front() : nullptr;
}

} // namespace

TEST_F(ChartRecord, UnchangedRecordAppliesNothing)
{
    // A default-constructed record is read as "every field unchanged". Applying it returns false
    // and leaves the title and chart type 1 that chartRecord set when the window was made.
    CPlotwerkDlg* chart = createShownChart(chartRecord());
    ASSERT_NE(chart, nullptr);
    CLayoutor_PARAMETERS fresh;
    EXPECT_FALSE(Plotwerk_SetSingleWindow(chart->handle(), &fresh));
    EXPECT_EQ(chart->windowTitle(), "Dialog");
    EXPECT_EQ(chart->ChartControl().chartType(), 1);
}

TEST_F(ChartRecord, DateAloneIsNoChangeButShowsTheDate)
{
    CPlotwerkDlg* chart = createShownChart(chartRecord());
    CLayoutor_PARAMETERS rec;
    // The date is not counted as a change, so the call returns false. It is still applied
    // everywhere: the date field shows it in graph mode as a German long date on white, the picker
    // gets the day, and Params stores the whole value, time included.
    rec.codtDate = layoutor::DatedValue(2008, 6, 15, 13, 45);
    EXPECT_FALSE(Plotwerk_SetSingleWindow(chart->handle(), &rec));
    auto* field = dynamic_cast<CKel_Edit1*>(chart->Control(CPlotwerkDlg::IDC_DATE_FIELD));
    EXPECT_TRUE(field->isGraphMode());
    EXPECT_EQ(field->graphText(), "Sonntag, 15. Juni 2008");
    EXPECT_EQ(field->backgroundColour(), platform::Colour::rgb(255, 255, 255));
    EXPECT_EQ(qobject_cast<QDateEdit*>(chart->Control(CPlotwerkDlg::IDC_DATE_PICKER))->date(), QDate(2008, 6, 15));
    EXPECT_EQ(chart->Params().codtDate, rec.codtDate);
}

TEST_F(ChartRecord, ChartTypeOutsideOneToNineBecomesOneAlsoInTheCallersRecord)
{
    CPlotwerkDlg* chart = createShownChart(chartRecord());
    // Each case gives the type written into the record, the type the control then shows, what the
    // record holds afterwards and the return value. 0, 10 and 12 become 1 in both the chart and
    // the caller's own record. 9 and 3 pass unchanged. -1 is the "unchanged" marker: it returns
    // false, the record keeps -1 and the chart still shows 3. That last case depends on running
    // after the case for 3, because the one chart is shared by all cases.
    struct Case { int given; int shown; int written; bool changed; };
    const Case cases[] = {{0, 1, 1, true}, {10, 1, 1, true}, {12, 1, 1, true}, {9, 9, 9, true}, {3, 3, 3, true}, {-1, 3, -1, false}};
    for (const Case& c : cases) {
        CLayoutor_PARAMETERS rec;
        rec.nChartType = c.given;
        EXPECT_EQ(Plotwerk_SetSingleWindow(chart->handle(), &rec), c.changed) << "type " << c.given;
        EXPECT_EQ(rec.nChartType, c.written) << "type " << c.given;
        EXPECT_EQ(chart->ChartControl().chartType(), c.shown) << "type " << c.given;
    }
}

TEST_F(ChartRecord, ValuesGoIntoColumnZeroAndTheChartShowsTheGrid)
{
    CPlotwerkDlg* chart = createShownChart(chartRecord());
    layoutor::StringGrid grid = grid3x2();
    CLayoutor_PARAMETERS rec;
    rec.nChartType = 1;
    // The labels are written into column 0 of the caller's grid, one per row, so row 0 gets "
    // 2007". The chart then takes its categories from that column with the leading space kept.
    rec.arrValues = {" 2007", " 2008", " 2009"};
    rec.nValueCount = 3;
    rec.pSafeArray = &grid;
    EXPECT_TRUE(Plotwerk_SetSingleWindow(chart->handle(), &rec));

    EXPECT_EQ(grid.at(0, 0), " 2007");
    EXPECT_EQ(grid.at(2, 0), " 2009");
    const CPlotwerkChartData& data = chart->ChartControl().chartData();
    ASSERT_EQ(data.categoryCount(), 3);
    EXPECT_EQ(data.category(1), " 2008");
    // Three rows with one value column give one bar set of three bars, each read from column 1
    // with the comma as the decimal point.
    QBarSet* set = firstBarSet(*chart);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->count(), 3);
    EXPECT_DOUBLE_EQ(set->at(0), 12.5);
    EXPECT_DOUBLE_EQ(set->at(1), 30.0);
    EXPECT_DOUBLE_EQ(set->at(2), 7.25);
    // Params keeps the caller's grid pointer itself, not a copy, so it refers to this test's local
    // grid.
    EXPECT_EQ(chart->Params().pSafeArray, &grid);
    EXPECT_EQ(chart->Params().arrValues, rec.arrValues);
}

TEST_F(ChartRecord, LabelsStayWithinTheGridAndARecordWithoutGridAppliesTheRest)
{
    CPlotwerkDlg* chart = createShownChart(chartRecord());
    // The grid has two rows but four labels are given. Only "a" and "b" land in column 0, and "c"
    // and "d" are dropped instead of being written past the last row.
    layoutor::StringGrid grid(2, 2);
    CLayoutor_PARAMETERS rec;
    rec.arrValues = {"a", "b", "c", "d"};
    rec.nValueCount = 4;
    rec.pSafeArray = &grid;
    EXPECT_TRUE(Plotwerk_SetSingleWindow(chart->handle(), &rec));
    EXPECT_EQ(grid.at(0, 0), "a");
    EXPECT_EQ(grid.at(1, 0), "b");

    // A record with labels but no grid still counts as a change. Its other fields are applied, so
    // the short name becomes the chart title, and its label list replaces the four stored before.
    CLayoutor_PARAMETERS noGrid;
    noGrid.arrValues = {"x"};
    noGrid.nValueCount = 1;
    noGrid.chKurzbezeichnung = "Ertrag";
    EXPECT_TRUE(Plotwerk_SetSingleWindow(chart->handle(), &noGrid));
    EXPECT_EQ(chart->ChartControl().chart()->title(), "Ertrag");
    EXPECT_EQ(chart->Params().arrValues, std::vector<std::string>{"x"});
}

TEST_F(ChartRecord, RadioChoiceAloneChecksWithoutPosting)
{
    CPlotwerkDlg* chart = createShownChart(chartRecord());
    auto* choice1 = qobject_cast<QRadioButton*>(chart->Control(CPlotwerkDlg::IDC_CHOICE1));
    auto* choice2 = qobject_cast<QRadioButton*>(chart->Control(CPlotwerkDlg::IDC_CHOICE2));
    struct Case { int choice; bool first; };
    // Choice 2 checks the second button, and 1 checks the first. Any other value, such as 5, also
    // checks the first. The cases alternate, so each one really flips the buttons. Setting the
    // choice through a record posts nothing to the owner, which the empty queue at the end
    // confirms.
    for (const Case& c : {Case{2, false}, Case{1, true}, Case{2, false}, Case{5, true}}) {
        CLayoutor_PARAMETERS rec;
        rec.nRadioChoice = c.choice;
        EXPECT_TRUE(Plotwerk_SetSingleWindow(chart->handle(), &rec));
        EXPECT_EQ(choice1->isChecked(), c.first) << "choice " << c.choice;
        EXPECT_EQ(choice2->isChecked(), !c.first) << "choice " << c.choice;
    }
    EXPECT_TRUE(takePosted().empty());
}

TEST_F(ChartRecord, ButtonFlagsHideAndDisableAndTheDateFeatureHidesDateControls)
{
    CPlotwerkDlg* chart = createShownChart(chartRecord());
    CLayoutor_PARAMETERS rec;
    // Clearing flags 0 to 15 hides and disables all eight navigation buttons. Flag 16 keeps its
    // default here, so the date field stays visible.
    for (int i = 0; i < 16; ++i)
        rec.nButtonFlags[i] = 0;
    EXPECT_TRUE(Plotwerk_SetSingleWindow(chart->handle(), &rec));
    for (int id : {2007, 2006, 2005, 2008, 2009, 2010, 2017, 2018}) {
        EXPECT_TRUE(chart->Control(id)->isHidden()) << id;
        EXPECT_FALSE(chart->Control(id)->isEnabled()) << id;
    }
    EXPECT_FALSE(chart->Control(CPlotwerkDlg::IDC_DATE_FIELD)->isHidden());

    CLayoutor_PARAMETERS dateOff;
    // Setting only flag 16 to 0 switches the date feature off, which hides both the date field and
    // the picker.
    dateOff.nButtonFlags[16] = 0;
    EXPECT_TRUE(Plotwerk_SetSingleWindow(chart->handle(), &dateOff));
    EXPECT_TRUE(chart->Control(CPlotwerkDlg::IDC_DATE_FIELD)->isHidden());
    EXPECT_TRUE(chart->Control(CPlotwerkDlg::IDC_DATE_PICKER)->isHidden());

    CLayoutor_PARAMETERS oneBack;
    // The flags come in pairs, as 6 and 7 for IDC_NEXT1 here, and 14 and 15 named visible and
    // enabled in the skip test. Flags left at their default change nothing, so IDC_PREV1 stays
    // hidden from the first record.
    oneBack.nButtonFlags[6] = 1;
    oneBack.nButtonFlags[7] = 1;
    EXPECT_TRUE(Plotwerk_SetSingleWindow(chart->handle(), &oneBack));
    EXPECT_FALSE(chart->Control(CPlotwerkDlg::IDC_NEXT1)->isHidden());
    EXPECT_TRUE(chart->Control(CPlotwerkDlg::IDC_NEXT1)->isEnabled());
    EXPECT_TRUE(chart->Control(CPlotwerkDlg::IDC_PREV1)->isHidden());
}

TEST_F(ChartRecord, ThreeLabelsNameTheSeriesInOrder)
{
    CPlotwerkDlg* chart = createShownChart(chartRecord());
    CLayoutor_PARAMETERS rec;
    // The series labels are numbered from 1 in the control: seriesLabel(1) is the first entry of
    // arrLabels.
    rec.arrLabels = {"WR: 1", "WR: 2", "WR: 3"};
    EXPECT_TRUE(Plotwerk_SetSingleWindow(chart->handle(), &rec));
    const CPlotwerkChartControl& control = chart->ChartControl();
    ASSERT_EQ(control.seriesLabelCount(), 3);
    EXPECT_EQ(control.seriesLabel(1), "WR: 1");
    EXPECT_EQ(control.seriesLabel(2), "WR: 2");
    EXPECT_EQ(control.seriesLabel(3), "WR: 3");
}

TEST_F(ChartRecord, FieldTextsAreShownInGraphModeOnWhite)
{
    CPlotwerkDlg* chart = createShownChart(chartRecord());
    CLayoutor_PARAMETERS rec;
    // The title and value texts are shown in graph mode on white. Setting nValue2Visible to 0
    // hides both the second value field and its radio button IDC_CHOICE2. nTitleVisible 1 keeps
    // the title shown.
    rec.cstrTitle = "Summe: 1.234,500 kWh";
    rec.cstrValue1 = "kWh";
    rec.nValue2Visible = 0;
    rec.nTitleVisible = 1;
    EXPECT_TRUE(Plotwerk_SetSingleWindow(chart->handle(), &rec));
    auto* title = dynamic_cast<CKel_Edit1*>(chart->Control(CPlotwerkDlg::IDC_TITLE));
    auto* value1 = dynamic_cast<CKel_Edit1*>(chart->Control(CPlotwerkDlg::IDC_VALUE1));
    EXPECT_TRUE(title->isGraphMode());
    EXPECT_EQ(title->graphText(), "Summe: 1.234,500 kWh");
    EXPECT_EQ(title->backgroundColour(), platform::Colour::rgb(255, 255, 255));
    EXPECT_EQ(value1->graphText(), "kWh");
    EXPECT_TRUE(chart->Control(CPlotwerkDlg::IDC_VALUE2)->isHidden());
    EXPECT_TRUE(chart->Control(CPlotwerkDlg::IDC_CHOICE2)->isHidden());
    EXPECT_EQ(chart->Params().cstrTitle, rec.cstrTitle);
}

TEST_F(ChartRecord, HiddenChartIsNotPlacedAgain)
{
    // The chart is made hidden. While it stays hidden, a placement record (arrangement 4, element
    // 4) leaves its geometry unchanged.
    CLayoutor_PARAMETERS hidden = chartRecord();
    hidden.nVisible = 0;
    CPlotwerkDlg* chart = createShownChart(hidden);
    ASSERT_FALSE(chart->isVisible());
    const QRect before = chart->geometry();

    CLayoutor_PARAMETERS move;
    move.nArrangement = 4;
    move.nGraficElementNo = 4;
    Plotwerk_SetSingleWindow(chart->handle(), &move);
    EXPECT_EQ(chart->geometry(), before);

    CLayoutor_PARAMETERS show;
    show.nVisible = 1;
    Plotwerk_SetSingleWindow(chart->handle(), &show);
    // Once a later record shows the chart, it is placed and measures 500 × 250 on screen.
    EXPECT_EQ(chart->screenGeometry().size(), QSize(500, 250));
}

TEST_F(ChartRecord, BoardChangeShowsOnlyChartsWhoseOwnVisibleIsOne)
{
    CLayoutor_PARAMETERS hidden = chartRecord();
    hidden.nVisible = 0;
    CPlotwerkDlg* chart = createShownChart(hidden);
    CLayoutor_PARAMETERS shown;
    shown.nVisible = 1;
    // The board-change call returns true, but a chart whose own stored nVisible is 0 stays hidden
    // even though the record passed in says 1.
    EXPECT_TRUE(Plotwerk_OnActiveBoardChanged(platform::WindowHandle::of(&host()), &shown));
    EXPECT_FALSE(chart->isVisible());
}

TEST_F(ChartRecord, BarChartScreenshotShowsTitleAxesAndLegend)
{
    CPlotwerkDlg* chart = createShownChart(chartRecord());
    // Four rows by three columns: column 0 receives the four month names from arrValues. Columns 1
    // and 2 become the two series, which arrLabels names "WR: 11" and "WR: 12".
    layoutor::StringGrid grid(4, 3);
    const char* values[4][2] = {{"120,5", "80"}, {"340", "260,25"}, {"410,75", "390"}, {"200", "150"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c)
            grid.at(r, c + 1) = values[r][c];
    CLayoutor_PARAMETERS rec;
    rec.chKurzbezeichnung = "Ertrag pro Monat";
    rec.nChartType = 1;
    rec.arrValues = {"Januar", "Februar", "März", "April"};
    rec.nValueCount = 4;
    rec.pSafeArray = &grid;
    rec.nChartOption = 1;
    rec.arrLabels = {"WR: 11", "WR: 12"};
    rec.cstrAxisTitleX = "Monat";
    rec.cstrAxisTitleY = "Ertrag [kWh]";
    rec.cstrTitle = "Summe: 2.001,500 kWh";
    rec.cstrValue1 = "kWh";
    rec.cstrValue2 = "Euro";
    rec.nRadioChoice = 1;
    rec.codtDate = layoutor::DatedValue(2008, 6, 15);
    // fill(1) sets every flag, so all navigation buttons and the date feature are shown and
    // enabled.
    rec.nButtonFlags.fill(1);
    ASSERT_TRUE(Plotwerk_SetSingleWindow(chart->handle(), &rec));
    // As the event loop would: the items of the series replaced meanwhile go first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();

    // The image is written to the build directory so it can be looked at. The test only asserts
    // that saving worked.
    const QImage image = chart->grab().toImage();
    const QString path = QDir(QStringLiteral(SW_BUILD_DIR)).filePath(QStringLiteral("plotwerk_bar_chart.png"));
    ASSERT_TRUE(image.save(path));

    // Bars in the chart's two series colours fill part of the plot area.
    const QColor first = firstBarSet(*chart)->color();
    // Pixels are compared by exact colour, so antialiased bar edges do not count. Only the solid
    // fill of the first series' bars adds to the total.
    int firstSeriesPixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            firstSeriesPixels += image.pixelColor(x, y) == first ? 1 : 0;
    EXPECT_GT(firstSeriesPixels, 2000);
    EXPECT_TRUE(chart->ChartControl().chart()->legend()->isVisible());
    // The title field sits white above the chart.
    EXPECT_EQ(image.pixelColor(362, 7), QColor(Qt::white));
}

// Each field at the edge of its "unchanged" range is skipped; one step inside it is applied
// and counts as a change.
TEST_F(ChartRecord, EachFieldIsSkippedWhenUnchangedAndCountsWhenApplied)
{
    using Set = void (*)(CLayoutor_PARAMETERS&, bool apply);
    // For every field, set writes its "unchanged" marker when apply is false and a value just
    // inside the applied range when it is true. For example, nVisible is skipped at -1 and applied
    // at 1, and the string fields are skipped when they hold "PROPERTIES" or "STYLES".
    struct Case { const char* field; Set set; };
    const Case cases[] = {
        {"chName", [](CLayoutor_PARAMETERS& r, bool a) { r.chName = a ? "Anlage" : "PROPERTIES"; }},
        {"chKurzbezeichnung", [](CLayoutor_PARAMETERS& r, bool a) { r.chKurzbezeichnung = a ? "Ertrag" : "PROPERTIES"; }},
        {"nArrangement", [](CLayoutor_PARAMETERS& r, bool a) { r.nArrangement = a ? 1 : 0; }},
        {"nGraficElementNo", [](CLayoutor_PARAMETERS& r, bool a) { r.nGraficElementNo = a ? 1 : 0; }},
        {"nVisible", [](CLayoutor_PARAMETERS& r, bool a) { r.nVisible = a ? 1 : -1; }},
        {"nTitle", [](CLayoutor_PARAMETERS& r, bool a) { r.nTitle = a ? 0 : -1; }},
        {"nSysMenue", [](CLayoutor_PARAMETERS& r, bool a) { r.nSysMenue = a ? 0 : -1; }},
        {"nChartVisible", [](CLayoutor_PARAMETERS& r, bool a) { r.nChartVisible = a ? 1 : -1; }},
        {"nChartType", [](CLayoutor_PARAMETERS& r, bool a) { r.nChartType = a ? 3 : -1; }},
        {"nChartOption", [](CLayoutor_PARAMETERS& r, bool a) { r.nChartOption = a ? 0 : -1; }},
        {"arrLabels", [](CLayoutor_PARAMETERS& r, bool a) { r.arrLabels = a ? std::vector<std::string>{"WR: 1"} : std::vector<std::string>{}; }},
        {"cstrAxisTitleX", [](CLayoutor_PARAMETERS& r, bool a) { r.cstrAxisTitleX = a ? "" : "STYLES"; }},
        {"cstrAxisTitleY", [](CLayoutor_PARAMETERS& r, bool a) { r.cstrAxisTitleY = a ? "kWh" : "STYLES"; }},
        {"nLabelSpacing", [](CLayoutor_PARAMETERS& r, bool a) { r.nLabelSpacing = a ? 1 : 0; }},
        {"nTitleVisible", [](CLayoutor_PARAMETERS& r, bool a) { r.nTitleVisible = a ? 0 : -1; }},
        {"cstrTitle", [](CLayoutor_PARAMETERS& r, bool a) { r.cstrTitle = a ? "" : "STYLES"; }},
        {"nValue1Visible", [](CLayoutor_PARAMETERS& r, bool a) { r.nValue1Visible = a ? 0 : -1; }},
        {"cstrValue1", [](CLayoutor_PARAMETERS& r, bool a) { r.cstrValue1 = a ? "kWh" : "STYLES"; }},
        {"nValue2Visible", [](CLayoutor_PARAMETERS& r, bool a) { r.nValue2Visible = a ? 0 : -1; }},
        {"cstrValue2", [](CLayoutor_PARAMETERS& r, bool a) { r.cstrValue2 = a ? "Euro" : "STYLES"; }},
        {"nRadioChoice", [](CLayoutor_PARAMETERS& r, bool a) { r.nRadioChoice = a ? 0 : -1; }},
        {"nButtonFlags visible", [](CLayoutor_PARAMETERS& r, bool a) { r.nButtonFlags[14] = a ? 0 : -1; }},
        {"nButtonFlags enabled", [](CLayoutor_PARAMETERS& r, bool a) { r.nButtonFlags[15] = a ? 0 : -1; }},
        {"date feature", [](CLayoutor_PARAMETERS& r, bool a) { r.nButtonFlags[16] = a ? 0 : -1; }},
    };
    // A single chart takes all cases in turn, so each applied value stays on it. Every skipped
    // record must still return false after the changes made before it.
    CPlotwerkDlg* chart = createShownChart(chartRecord());
    for (const Case& c : cases) {
        CLayoutor_PARAMETERS skipped;
        c.set(skipped, false);
        EXPECT_FALSE(Plotwerk_SetSingleWindow(chart->handle(), &skipped)) << c.field;
        CLayoutor_PARAMETERS applied;
        c.set(applied, true);
        EXPECT_TRUE(Plotwerk_SetSingleWindow(chart->handle(), &applied)) << c.field;
    }
    // arrValues and pSafeArray have no skip marker in the table. Each is applied alone, and even
    // one label, or a grid of one row and two columns, counts as a change.
    CLayoutor_PARAMETERS values;
    values.arrValues = {"a"};
    values.nValueCount = 1;
    EXPECT_TRUE(Plotwerk_SetSingleWindow(chart->handle(), &values)) << "arrValues";
    layoutor::StringGrid grid(1, 2);
    CLayoutor_PARAMETERS array;
    array.pSafeArray = &grid;
    EXPECT_TRUE(Plotwerk_SetSingleWindow(chart->handle(), &array)) << "pSafeArray";
    // Stripping the frame alone is no change.
    CLayoutor_PARAMETERS frame;
    frame.nFrame = 0;
    EXPECT_FALSE(Plotwerk_SetSingleWindow(chart->handle(), &frame));
    frame.nFrame = 1;
    EXPECT_TRUE(Plotwerk_SetSingleWindow(chart->handle(), &frame));
}

// The grid comes from the caller: grids without rows or columns and label lists longer than
// the grid must neither crash nor write outside it.
TEST_F(ChartRecord, OddGridsAreShownWithoutWritingOutsideThem)
{
    CPlotwerkDlg* chart = createShownChart(chartRecord());
    // Each case gives the grid size and the category and series counts the chart must end with. A
    // 0 × 3 grid gives no category but 2 series, one per column after the label column. 3 × 0
    // gives nothing, and 2 × 1 gives 2 categories and no series. 1 × 4 gives a single category,
    // although three labels are offered, and 3 series.
    struct Case { std::size_t rows; std::size_t columns; int categories; int series; };
    const Case cases[] = {{0, 0, 0, 0}, {0, 3, 0, 2}, {3, 0, 0, 0}, {2, 1, 2, 0}, {1, 4, 1, 3}};
    for (const Case& c : cases) {
        for (int type = 1; type <= 9; ++type) {
            layoutor::StringGrid grid(c.rows, c.columns);
            CLayoutor_PARAMETERS rec;
            rec.nChartType = type;
            rec.arrValues = {"a", "b", "c"};
            rec.nValueCount = 3;
            rec.pSafeArray = &grid;
            // The largest int as label spacing is combined with every odd grid and all nine chart
            // types. grab() makes the chart paint each result, not only build its data.
            rec.nLabelSpacing = std::numeric_limits<int>::max();
            EXPECT_TRUE(Plotwerk_SetSingleWindow(chart->handle(), &rec));
            // The grid keeps its size: labels beyond its rows are dropped, never added by growing
            // it.
            EXPECT_EQ(grid.rows(), c.rows);
            EXPECT_EQ(grid.columns(), c.columns);
            const CPlotwerkChartData& data = chart->ChartControl().chartData();
            EXPECT_EQ(data.categoryCount(), c.categories) << c.rows << " x " << c.columns << " type " << type;
            EXPECT_EQ(data.seriesCount(), c.series) << c.rows << " x " << c.columns << " type " << type;
            chart->grab();
        }
    }
}

// A chart destroyed while a finished edit's notification and a close are still queued for it.
TEST_F(ChartRecord, DestroyedChartDropsWhatWasQueuedForIt)
{
    CLayoutor_PARAMETERS rec = chartRecord();
    rec.cstrTitle = "Ertrag";
    CPlotwerkDlg* chart = createShownChart(rec);
    auto* title = dynamic_cast<CKel_Edit1*>(chart->Control(CPlotwerkDlg::IDC_TITLE));
    // Switching the title into edit mode and back to graph mode arms the notification. The grab
    // paints it, which posts to the chart, and a close is then queued on the same handle.
    title->SET_EDIT_EDITMODE();
    ASSERT_TRUE(title->isEditMode());
    title->SET_EDIT_GRAPHMODE(1);
    title->grab(); // the paint that ends edit mode posts the notification to the chart
    const platform::WindowHandle handle = chart->handle();
    ASSERT_TRUE(platform::postMessage(handle, platform::WM_CLOSE));

    // The destroy call returns true at once. The deferred delete and the queued events are then
    // run, after which the handle must be dead and nothing may have reached the owner.
    EXPECT_TRUE(Plotwerk_DestroySingleWindow(handle, 0));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(handle.isAlive());
    EXPECT_TRUE(takePosted().empty());
    CLayoutor_PARAMETERS later = chartRecord();
    // A record sent to the dead handle finds no chart and returns false.
    EXPECT_FALSE(Plotwerk_SetSingleWindow(handle, &later));
}

// Before the manager's window tree exists its element list holds null handles: a single or
// child export given one must leave every chart alone.
TEST_F(ChartRecord, NullWindowOrParentTouchesNoChart)
{
    CPlotwerkDlg* first = createChart(chartRecord(2));
    CPlotwerkDlg* second = createChart(chartRecord(3));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    CLayoutor_PARAMETERS change;
    change.cstrTitle = "Geändert";
    // A null handle, and the host window's handle, which is no chart, both make every set and
    // destroy call return false without touching either chart.
    EXPECT_FALSE(Plotwerk_SetSingleWindow({}, &change));
    EXPECT_FALSE(Plotwerk_SetAllChildWindows({}, &change));
    EXPECT_FALSE(Plotwerk_SetSingleWindow(platform::WindowHandle::of(&host()), &change));
    EXPECT_FALSE(Plotwerk_DestroySingleWindow({}, 0));
    EXPECT_FALSE(Plotwerk_DestroyAllChildWindows({}, 0));
    EXPECT_FALSE(Plotwerk_DestroySingleWindow(platform::WindowHandle::of(&host()), 0));
    QCoreApplication::processEvents();
    for (CPlotwerkDlg* chart : {first, second}) {
        ASSERT_TRUE(thePlotwerkApp().Find(chart->handle()) != nullptr);
        EXPECT_NE(chart->Params().cstrTitle, "Geändert");
    }
    // Both charts must survive those calls. Destroying one of them by its real handle then leaves
    // exactly one in the application's list.
    EXPECT_TRUE(Plotwerk_DestroySingleWindow(first->handle(), 0));
    EXPECT_EQ(thePlotwerkApp().List().size(), 1);
}

// Three areas, each higher than the one before: where all three lie on top of each other the
// chart must look different from where only the last one lies, or the earlier areas are lost.
TEST_F(ChartRecord, AreaChartKeepsEverySeriesVisible)
{
    // Each type gets a fresh chart, and all windows are destroyed at the end of the pass.
    for (const int type : {4, 5}) {
        CPlotwerkDlg* chart = createShownChart(chartRecord());
        layoutor::StringGrid grid(4, 4);
        // Taking x as the category index from 0, halfway between rows 1 and 2 the three series lie
        // at (18+9)/2 = 13.5, (26+14)/2 = 20 and (30+24)/2 = 27. So at x 1.5, y 5 is under all
        // three, y 15 under the last two and y 25 under the third only.
        const char* values[4][3] = {{"12", "20", "28"}, {"18", "26", "30"}, {"9", "14", "24"}, {"15", "22", "27"}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                grid.at(r, c + 1) = values[r][c];
        CLayoutor_PARAMETERS rec;
        rec.chKurzbezeichnung = "Ertrag pro Tag";
        rec.nChartType = type;
        rec.arrValues = {"1.", "2.", "3.", "4."};
        rec.nValueCount = 4;
        rec.pSafeArray = &grid;
        rec.nChartOption = 1;
        rec.arrLabels = {"WR: 1", "WR: 2", "WR: 3"};
        rec.cstrAxisTitleX = "Tag";
        rec.cstrAxisTitleY = "Ertrag [kWh]";
        rec.cstrTitle = "Summe: 245,000 kWh";
        rec.cstrValue1 = "kWh";
        rec.cstrValue2 = "Euro";
        rec.nRadioChoice = 1;
        rec.codtDate = layoutor::DatedValue(2008, 6, 15);
        rec.nButtonFlags.fill(1);
        ASSERT_TRUE(Plotwerk_SetSingleWindow(chart->handle(), &rec));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();

        CPlotwerkChartControl& control = chart->ChartControl();
        const auto series = control.chart()->series();
        ASSERT_EQ(series.size(), 3);
        const QImage image = control.grab().toImage();
        // A value point is mapped through the first series' axes to a chart position, then to the
        // scene and then to view coordinates. That gives the pixel to read in the grabbed image of
        // the control.
        const auto pixelAt = [&](double x, double y) {
            const QPointF inChart = control.chart()->mapToPosition(QPointF(x, y), series.front());
            const QPoint inView = control.mapFromScene(control.chart()->mapToScene(inChart));
            return image.pixelColor(inView);
        };
        // Under all three areas, under the second and third, under the third only.
        const QColor allThree = pixelAt(1.5, 5.0);
        const QColor twoOfThem = pixelAt(1.5, 15.0);
        const QColor lastOnly = pixelAt(1.5, 25.0);
        EXPECT_NE(allThree, lastOnly) << "type " << type;
        EXPECT_NE(twoOfThem, lastOnly) << "type " << type;
        EXPECT_NE(allThree, twoOfThem) << "type " << type;
        EXPECT_NE(lastOnly, QColor(Qt::white)) << "type " << type;
        if (type == 4) {
            ASSERT_TRUE(chart->grab().toImage().save(
                QDir(QStringLiteral(SW_BUILD_DIR)).filePath(QStringLiteral("plotwerk_area_chart.png"))));
        }
        Plotwerk_DestroyAllWindows(0);
        QCoreApplication::processEvents();
    }
}
