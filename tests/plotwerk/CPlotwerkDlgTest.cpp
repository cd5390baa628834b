// The chart window: its layout, and the commands that the user's actions post to the owner.
#include "ChartWindowFixture.h"

#include "CKel_Edit1.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QStyle>
#include <QStyleOptionButton>
#include <QFocusEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWindow>

#include <algorithm>

namespace {

using Posted = ChartWindowFixture::Posted;

// Adds nothing to ChartWindowFixture; it only names this group of window tests.
class ChartWindow : public ChartWindowFixture {};

// Takes the record by value and returns the copy with the stored date set and flag 16, the date
// feature, switched on, so the date field and the picker exist and are shown.
CLayoutor_PARAMETERS withDate(CLayoutor_PARAMETERS rec, int year, int month, int day)
{
    rec.codtDate = layoutor::DatedValue(year, month, day);
    rec.nButtonFlags[16] = 1;
    return rec;
}

} // namespace

TEST_F(ChartWindow, ControlsFollowTheLayoutOnA1000By500Client)
{
    // On a 1000 × 500 client, the date picker and the date field share one box, so only one of
    // them is shown at a time. The previous buttons step left by 70 pixels from x 425, and the
    // next buttons step right by 70 from x 520.
    CPlotwerkDlg* chart = createShownChart(chartRecord());
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->clientRect(), QRect(0, 0, 1000, 500));

    struct Case { int id; QRect rect; };
    const Case cases[] = {
        {CPlotwerkDlg::IDC_CHART, {0, 22, 1000, 448}},     {CPlotwerkDlg::IDC_TITLE, {360, 5, 280, 22}},
        {CPlotwerkDlg::IDC_CHOICE1, {15, 475, 20, 12}},    {CPlotwerkDlg::IDC_VALUE1, {35, 472, 47, 18}},
        {CPlotwerkDlg::IDC_CHOICE2, {100, 475, 20, 12}},   {CPlotwerkDlg::IDC_VALUE2, {120, 472, 47, 18}},
        {CPlotwerkDlg::IDC_PREV1, {425, 470, 55, 22}},     {CPlotwerkDlg::IDC_PREV2, {355, 470, 55, 22}},
        {CPlotwerkDlg::IDC_PREV3, {285, 470, 55, 22}},     {CPlotwerkDlg::IDC_NEXT1, {520, 470, 55, 22}},
        {CPlotwerkDlg::IDC_NEXT2, {590, 470, 55, 22}},     {CPlotwerkDlg::IDC_NEXT3, {660, 470, 55, 22}},
        {CPlotwerkDlg::IDC_PREV4, {215, 470, 55, 22}},     {CPlotwerkDlg::IDC_NEXT4, {730, 470, 55, 22}},
        {CPlotwerkDlg::IDC_DATE_PICKER, {800, 473, 185, 15}}, {CPlotwerkDlg::IDC_DATE_FIELD, {800, 473, 185, 15}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chart->Control(c.id)->geometry(), c.rect) << "control " << c.id;
}

TEST_F(ChartWindow, BoxesFollowTheClientOrigin)
{
    // The numbers fit a box given in a -1000 to 1000 space with y pointing up, scaled onto the
    // client rect. For example, top 910 maps to 21 + 90/2000·500 = 43.5, cut to 43, and bottom
    // -880 maps to 491, giving height 448. An empty client rect gives an empty box.
    EXPECT_EQ(CPlotwerkDlg::BoxToClient(QRect(3, 21, 1000, 500), -1000, 910, 1000, -880), QRect(3, 43, 1000, 448));
    EXPECT_EQ(CPlotwerkDlg::BoxToClient(QRect(0, 0, 0, 0), -280, 980, 280, 890), QRect(0, 0, 0, 0));
}

TEST_F(ChartWindow, EachNavigationButtonPostsItsCodeOncePerClick)
{
    // The chart record's number, 203, is the second value of every posted pair. Each button posts
    // only its own code, from 3 to 10, exactly once per click.
    CPlotwerkDlg* chart = createShownChart(chartRecord(203));
    ASSERT_NE(chart, nullptr);
    struct Case { int id; int code; const char* text; };
    const Case cases[] = {
        {2007, 3, "<"}, {2006, 4, "< <"}, {2005, 5, "< < <"}, {2008, 6, ">"},
        {2009, 7, "> >"}, {2010, 8, "> > >"}, {2017, 9, "< < < <"}, {2018, 10, "> > > >"},
    };
    for (const Case& c : cases) {
        auto* button = qobject_cast<QPushButton*>(chart->Control(c.id));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), c.text);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(takePosted(), (Posted{{c.code, 203}})) << "button " << c.id;
    }
}

TEST_F(ChartWindow, DisabledNavigationButtonPostsNothing)
{
    CLayoutor_PARAMETERS rec = chartRecord();
    // Flag 0 shows IDC_PREV1 and flag 1 at 0 disables it, so a click on it posts nothing.
    rec.nButtonFlags[0] = 1;
    rec.nButtonFlags[1] = 0;
    CPlotwerkDlg* chart = createShownChart(rec);
    QTest::mouseClick(chart->Control(CPlotwerkDlg::IDC_PREV1), Qt::LeftButton);
    EXPECT_TRUE(takePosted().empty());
}

TEST_F(ChartWindow, ChoiceButtonsPostOnEveryClickAndUncheckTheOther)
{
    CPlotwerkDlg* chart = createShownChart(chartRecord(7));
    auto* choice1 = qobject_cast<QRadioButton*>(chart->Control(CPlotwerkDlg::IDC_CHOICE1));
    auto* choice2 = qobject_cast<QRadioButton*>(chart->Control(CPlotwerkDlg::IDC_CHOICE2));
    // The radio buttons carry no text; the value fields beside them show the units.
    EXPECT_TRUE(choice1->text().isEmpty());
    EXPECT_TRUE(choice2->text().isEmpty());

    // A click posts even when the button is already checked, so two clicks give two posts.
    // Checking the second button unchecks the first, and the stored nRadioChoice follows the
    // click.
    QTest::mouseClick(choice1, Qt::LeftButton);
    QTest::mouseClick(choice1, Qt::LeftButton);
    EXPECT_TRUE(choice1->isChecked());
    EXPECT_EQ(takePosted(), (Posted{{1, 7}, {1, 7}}));

    QTest::mouseClick(choice2, Qt::LeftButton);
    QTest::mouseClick(choice2, Qt::LeftButton);
    EXPECT_TRUE(choice2->isChecked());
    EXPECT_FALSE(choice1->isChecked());
    EXPECT_EQ(takePosted(), (Posted{{2, 7}, {2, 7}}));
    EXPECT_EQ(chart->Params().nRadioChoice, 2);
}

TEST_F(ChartWindow, ClickOnAValueFieldPicksItsChoiceOnlyWhenNotPickedAndVisible)
{
    CLayoutor_PARAMETERS rec = chartRecord(5);
    rec.cstrValue1 = "kWh";
    rec.cstrValue2 = "Euro";
    rec.nRadioChoice = 2;
    CPlotwerkDlg* chart = createShownChart(rec);
    auto* choice1 = qobject_cast<QRadioButton*>(chart->Control(CPlotwerkDlg::IDC_CHOICE1));
    const QPoint onValue1 = chart->Control(CPlotwerkDlg::IDC_VALUE1)->geometry().center();

    // Choice 2 is picked, so a click on value field 1 checks choice 1 and posts (1, 5). A second
    // click on the now picked field posts nothing.
    QTest::mouseClick(chart, Qt::LeftButton, {}, onValue1);
    EXPECT_TRUE(choice1->isChecked());
    EXPECT_EQ(takePosted(), (Posted{{1, 5}}));

    QTest::mouseClick(chart, Qt::LeftButton, {}, onValue1);
    EXPECT_TRUE(takePosted().empty());

    CLayoutor_PARAMETERS hide;
    hide.nValue2Visible = 0;
    // Once value 2 is hidden, a click where it was neither changes the choice nor posts.
    Plotwerk_SetSingleWindow(chart->handle(), &hide);
    QTest::mouseClick(chart, Qt::LeftButton, {}, chart->Control(CPlotwerkDlg::IDC_VALUE2)->geometry().center());
    EXPECT_TRUE(choice1->isChecked());
    EXPECT_TRUE(takePosted().empty());
}

TEST_F(ChartWindow, PickedDatesPostMinusTheDaysSince1700)
{
    struct Case { QDate picked; platform::WParam posted; };
    // Worked values: 2 January 1700 lies one day after 1 January 1700, so it posts -1. 1 January
    // 1701 lies 365 days after it, because 1700 is no leap year in QDate's Gregorian calendar, so
    // it posts -365.
    const Case cases[] = {
        {QDate(2008, 6, 15), -112660}, {QDate(1700, 1, 2), -1}, {QDate(1701, 1, 1), -365},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh chart whose stored date is 29 February 2000, so the picked date
        // always differs from it. The chart is destroyed before the next case.
        CPlotwerkDlg* chart = createShownChart(withDate(chartRecord(11), 2000, 2, 29));
        auto* picker = qobject_cast<QDateEdit*>(chart->Control(CPlotwerkDlg::IDC_DATE_PICKER));
        picker->setDate(c.picked);
        chart->OnDateCloseUp();
        EXPECT_EQ(takePosted(), (Posted{{c.posted, 11}})) << c.picked.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(chart->Params().codtDate, layoutor::DatedValue(c.picked.year(), c.picked.month(), c.picked.day()));
        // The date already shown posts nothing.
        chart->OnDateCloseUp();
        EXPECT_TRUE(takePosted().empty());
        Plotwerk_DestroyAllWindows(0);
    }
}

// The epoch itself would post 0, which is no date: the picker's first day is 2 January 1700.
TEST_F(ChartWindow, ThePickerOffersNoDayBeforeTheDayAfterTheEpoch)
{
    CPlotwerkDlg* chart = createShownChart(withDate(chartRecord(11), 2000, 2, 29));
    auto* picker = qobject_cast<QDateEdit*>(chart->Control(CPlotwerkDlg::IDC_DATE_PICKER));
    EXPECT_EQ(picker->minimumDate(), QDate(1700, 1, 2));
    // Setting 1 January 1700 leaves the picker on its minimum of 2 January, so -1 is posted.
    picker->setDate(QDate(1700, 1, 1));
    chart->OnDateCloseUp();
    EXPECT_EQ(takePosted(), (Posted{{-1, 11}}));
}

TEST_F(ChartWindow, DateCloseUpShowsThePickedDateInTheField)
{
    CPlotwerkDlg* chart = createShownChart(withDate(chartRecord(), 2008, 6, 1));
    auto* picker = qobject_cast<QDateEdit*>(chart->Control(CPlotwerkDlg::IDC_DATE_PICKER));
    auto* field = dynamic_cast<CKel_Edit1*>(chart->Control(CPlotwerkDlg::IDC_DATE_FIELD));
    EXPECT_EQ(field->graphText(), "Sonntag, 1. Juni 2008");
    picker->setDate(QDate(2008, 6, 15));
    chart->OnDateCloseUp();
    EXPECT_EQ(field->graphText(), "Sonntag, 15. Juni 2008");
    EXPECT_FALSE(field->isHidden());
    EXPECT_TRUE(picker->isHidden());
}

TEST_F(ChartWindow, ChartWithoutStoredDatePostsNoDate)
{
    // The date feature is on but the record leaves codtDate at its default, so closing the picker
    // posts nothing.
    CLayoutor_PARAMETERS rec = chartRecord();
    rec.nButtonFlags[16] = 1;
    CPlotwerkDlg* chart = createShownChart(rec);
    qobject_cast<QDateEdit*>(chart->Control(CPlotwerkDlg::IDC_DATE_PICKER))->setDate(QDate(2008, 6, 15));
    chart->OnDateCloseUp();
    EXPECT_TRUE(takePosted().empty());
}

// A calendar per chart window made up front was much of a project's start: it is made when the
// picker is pressed, in German, and its closing still ends the date choice.
TEST_F(ChartWindow, TheCalendarIsMadeWhenThePickerIsPressed)
{
    CPlotwerkDlg* chart = createShownChart(withDate(chartRecord(12), 2008, 6, 1));
    auto* picker = qobject_cast<QDateEdit*>(chart->Control(CPlotwerkDlg::IDC_DATE_PICKER));
    // Before any press the picker owns no calendar.
    EXPECT_EQ(picker->findChild<QCalendarWidget*>(), nullptr);

    // Hovering first swaps the field for the picker. The press and release go near the right edge,
    // where the picker's arrow is, and that creates the calendar.
    QTest::mouseMove(chart, chart->Control(CPlotwerkDlg::IDC_DATE_FIELD)->geometry().center());
    QCoreApplication::processEvents();
    ASSERT_FALSE(picker->isHidden());
    const QPoint arrow(picker->width() - 4, picker->height() / 2);
    QTest::mousePress(picker, Qt::LeftButton, {}, arrow);
    QTest::mouseRelease(picker, Qt::LeftButton, {}, arrow);
    auto* calendar = picker->findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->locale(), QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(calendar->minimumDate(), QDate(1700, 1, 2));

    // Showing the calendar's popup and hiding it again after a date change ends the date choice
    // and posts the new date.
    calendar->window()->show();
    picker->setDate(QDate(2008, 6, 15));
    calendar->window()->hide();
    EXPECT_EQ(takePosted(), (Posted{{-112660, 12}}));
    EXPECT_FALSE(chart->IsDateChoice());
    // The pointer leaves, so the next window's hover starts from elsewhere.
    QTest::mouseMove(chart, QPoint(100, 200));
}

TEST_F(ChartWindow, ClickOutsideThePickerEndsTheDateChoice)
{
    CPlotwerkDlg* chart = createShownChart(withDate(chartRecord(12), 2008, 6, 1));
    auto* picker = qobject_cast<QDateEdit*>(chart->Control(CPlotwerkDlg::IDC_DATE_PICKER));
    picker->setDate(QDate(2008, 6, 15));
    // A click on the chart far from the picker ends the date choice and posts the changed date.
    QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(500, 200));
    EXPECT_EQ(takePosted(), (Posted{{-112660, 12}}));
}

TEST_F(ChartWindow, HoverSwapsTheDateFieldForThePicker)
{
    CPlotwerkDlg* chart = createShownChart(withDate(chartRecord(), 2008, 6, 1));
    QWidget* field = chart->Control(CPlotwerkDlg::IDC_DATE_FIELD);
    QWidget* picker = chart->Control(CPlotwerkDlg::IDC_DATE_PICKER);
    ASSERT_FALSE(field->isHidden());

    // The pointer over the field's box hides the field and shows the picker. Moving away swaps
    // them back once the queued events have run.
    QTest::mouseMove(chart, field->geometry().center());
    QCoreApplication::processEvents();
    EXPECT_TRUE(field->isHidden());
    EXPECT_FALSE(picker->isHidden());

    QTest::mouseMove(chart, QPoint(100, 200));
    QCoreApplication::processEvents();
    EXPECT_FALSE(field->isHidden());
    EXPECT_TRUE(picker->isHidden());
}

TEST_F(ChartWindow, PickerInUseStaysUntilTheDateChoiceEnds)
{
    CPlotwerkDlg* chart = createShownChart(withDate(chartRecord(), 2008, 6, 1));
    QWidget* field = chart->Control(CPlotwerkDlg::IDC_DATE_FIELD);
    QWidget* picker = chart->Control(CPlotwerkDlg::IDC_DATE_PICKER);
    QTest::mouseMove(chart, field->geometry().center());
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    // Focus reaching the picker starts a date choice. While that choice lasts, the pointer leaving
    // does not hide the picker.
    QCoreApplication::sendEvent(picker, &focusIn);
    EXPECT_TRUE(chart->IsDateChoice());

    QTest::mouseMove(chart, QPoint(100, 200));
    EXPECT_FALSE(picker->isHidden());

    // Closing the picker ends the choice and shows the field again. Nothing is posted, because the
    // date did not change.
    chart->OnDateCloseUp();
    EXPECT_FALSE(chart->IsDateChoice());
    EXPECT_FALSE(field->isHidden());
    EXPECT_TRUE(picker->isHidden());
    EXPECT_TRUE(takePosted().empty());
}

// Clicks go through the window system to whatever lies under the pointer: the value fields in
// graph mode and the chart control must let them through to the window.
TEST_F(ChartWindow, ClicksOnAValueFieldAndOnTheChartReachTheWindow)
{
    CLayoutor_PARAMETERS rec = withDate(chartRecord(8), 2008, 6, 1);
    rec.cstrValue1 = "kWh";
    rec.nRadioChoice = 2;
    CPlotwerkDlg* chart = createShownChart(rec);
    QWidget* top = chart->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    const auto clickOn = [&](int id) {
        const QPoint point = chart->mapTo(top, chart->Control(id)->geometry().center());
        // The click is sent to the top-level QWindow, so the window system's hit test, not the
        // test, chooses the widget under the point.
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, point);
    };

    clickOn(CPlotwerkDlg::IDC_VALUE1);
    // Choice 2 was picked, so a click on value field 1 picks choice 1 and posts (1, 8).
    EXPECT_EQ(takePosted(), (Posted{{1, 8}}));

    qobject_cast<QDateEdit*>(chart->Control(CPlotwerkDlg::IDC_DATE_PICKER))->setDate(QDate(2008, 6, 15));
    // With the picker's date changed, a click on the chart ends the date choice and posts that
    // date.
    clickOn(CPlotwerkDlg::IDC_CHART);
    EXPECT_EQ(takePosted(), (Posted{{-112660, 8}}));
}

namespace {

// The room the button's style leaves for its label.
QRect labelRoom(const QPushButton& button)
{
    // Asks the button's own style for the rectangle its contents may fill, given the button's
    // current text and state.
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
}

} // namespace

// In charts a half and a quarter of the board wide, every navigation label still fits whole
// into its button, so "< < < <" and "< <" never both show as "< <".
TEST_F(ChartWindow, NavigationLabelsStayWholeInSmallCharts)
{
    // Arrangements 2, 4 and 8 make the chart smaller. Every label must fit its button both in
    // width and in height.
    for (const int arrangement : {2, 4, 8}) {
        CLayoutor_PARAMETERS rec = chartRecord();
        rec.nArrangement = arrangement;
        CPlotwerkDlg* chart = createShownChart(rec);
        ASSERT_NE(chart, nullptr);
        for (const int id : {2005, 2006, 2007, 2008, 2009, 2010, 2017, 2018}) {
            auto* button = qobject_cast<QPushButton*>(chart->Control(id));
            ASSERT_NE(button, nullptr);
            const QFontMetrics metrics(button->font());
            const QRect room = labelRoom(*button);
            EXPECT_LE(metrics.horizontalAdvance(button->text()), room.width())
                << "arrangement " << arrangement << " button " << button->text().toStdString();
            EXPECT_LE(metrics.height(), std::max(room.height(), 1))
                << "arrangement " << arrangement << " button " << button->text().toStdString();
        }
        // Only the half-width chart is filled with values and saved as an image to look at.
        if (arrangement == 2) {
            // As a half-width yield chart shows it.
            layoutor::StringGrid grid(3, 2);
            grid.at(0, 1) = "12,5";
            grid.at(1, 1) = "30";
            grid.at(2, 1) = "7,25";
            CLayoutor_PARAMETERS values;
            values.nChartType = 1;
            values.arrValues = {"1.", "2.", "3."};
            values.nValueCount = 3;
            values.pSafeArray = &grid;
            values.arrLabels = {"Anlage"};
            values.cstrTitle = "Summe: 49,750 kWh";
            values.cstrValue1 = "kWh";
            values.cstrValue2 = "Euro";
            values.nButtonFlags.fill(1);
            ASSERT_TRUE(Plotwerk_SetSingleWindow(chart->handle(), &values));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            const QImage image = chart->grab().toImage();
            ASSERT_TRUE(image.save(QDir(QStringLiteral(SW_BUILD_DIR)).filePath(QStringLiteral("plotwerk_half_width_buttons.png"))));
        }
        // All windows are destroyed so that each arrangement starts without any chart.
        Plotwerk_DestroyAllWindows(0);
        QCoreApplication::processEvents();
    }
}
