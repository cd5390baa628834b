/*
 * Tests a date picked in a chart window, which OnPlotwerkCommand receives as a command code. A
 * date before the first day-file date or after Today is refused with a message box, and the
 * picking chart gets its old date back. An accepted date sets SelectedDate and
 * PreviousSelectedDate, and every other chart is either rebuilt or handed only the new date. The
 * fixture refreshes fully, then drops those blocks with take(), so each test sees only the blocks
 * its own commands hand out.
 */
#include "ChartTest.h"

#include "Plotwerk.h"

#include "platform/ScriptedMessageService.h"

using platform::DateTime;

namespace {

class PickedDate : public ChartTest {
protected:
    void SetUp() override
    {
        // Twelve inverters, Today 1 June 2008 and data from 1 January 2005: the two bounds the
        // refusal cases and TheFirstDayAndTodayAreTaken are checked against.
        open(12, 300, DateTime(2008, 6, 1, 12, 0), DateTime(2005, 1, 1));
        m_charts->SelectedDate = DateTime(2007, 3, 15);
        m_charts->RefreshCharts(true);
        // Discards the blocks of the full refresh, so later take() calls return only what a test's
        // commands produced.
        take();
    }

    // The command code of a picked date.
    static int code(const DateTime& picked) { return static_cast<int>(-PLOTWERK_DATE_EPOCH.daysTo(picked)); }
};

} // namespace

TEST_F(PickedDate, ADateOutsideTheDataIsRefusedAndTheChartGetsItsDateBack)
{
    struct Case {
        int chart;
        DateTime picked;
        const char* message;
    };
    // Two dates fall before the first day-file date, one of them far back in 1700, and two fall
    // after Today; 2008-06-02 is the first refused day after it. The cases are spread over charts
    // of different kinds.
    const Case cases[] = {
        {2, DateTime(2004, 12, 31), "Fehler!\n\nAusgewähltes Datum liegt vor Datum des ersten Tagesfiles-Datensatzes."},
        {201, DateTime(1700, 1, 2), "Fehler!\n\nAusgewähltes Datum liegt vor Datum des ersten Tagesfiles-Datensatzes."},
        {400, DateTime(2008, 6, 2), "Fehler!\n\nAusgewähltes Datum liegt nach aktuellem Datum."},
        {3, DateTime(2009, 1, 1), "Fehler!\n\nAusgewähltes Datum liegt nach aktuellem Datum."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked.toIsoString());
        // A new Guard for each case, so count() covers only the boxes of this one command.
        platform::ScriptedMessageService::Guard boxes;
        m_charts->OnPlotwerkCommand(code(c.picked), c.chart);

        ASSERT_EQ(boxes->count(), 1u);
        EXPECT_EQ(boxes->shown()[0].text, c.message);
        // A refused date leaves the selection untouched.
        EXPECT_EQ(m_charts->SelectedDate, DateTime(2007, 3, 15));
        const std::vector<HandedBlock> handed = take();
        // Exactly one block goes back, and only to the chart that sent the date: a date-only block
        // that resets its shown date to 15 March 2007.
        ASSERT_EQ(handed.size(), 1u);
        EXPECT_EQ(handed[0].number, c.chart);
        EXPECT_TRUE(handed[0].isDateOnly());
        EXPECT_EQ(handed[0].rec->codtDate, layoutor::DatedValue(2007, 3, 15));
    }
}

// Both bounds are inclusive: the first day-file date itself and Today's date are accepted without
// any message.
TEST_F(PickedDate, TheFirstDayAndTodayAreTaken)
{
    platform::ScriptedMessageService::Guard boxes;
    m_charts->OnPlotwerkCommand(code(DateTime(2005, 1, 1)), 2);
    EXPECT_EQ(m_charts->SelectedDate, DateTime(2005, 1, 1));
    m_charts->OnPlotwerkCommand(code(DateTime(2008, 6, 1)), 3);
    EXPECT_EQ(m_charts->SelectedDate, DateTime(2008, 6, 1));
    EXPECT_EQ(boxes->count(), 0u);
}

// Which charts are rebuilt (a full block) and which only get the new date, by the chart that
// took the picked date. Twelve inverters: two pages per per-inverter kind.
TEST_F(PickedDate, TheOtherChartsFollowByPeriod)
{
    struct Case {
        const char* what;
        int chart;
        DateTime picked;
        std::set<int> dateOnly;
        std::set<int> rebuilt;
    };
    // The eight interval kinds on two pages each appear in every rebuilt set, whichever chart took
    // the date.
    const std::set<int> interval = {401, 402, 501, 502, 601, 602, 701, 702, 801, 802, 901, 902, 1001, 1002, 1101, 1102};
    // Takes the set by value, so each case extends its own copy with the interval numbers.
    auto with = [&](std::set<int> numbers) {
        numbers.insert(interval.begin(), interval.end());
        return numbers;
    };
    // A chart whose period still holds the picked date gets only the date. Day charts are rebuilt
    // when the month changes and month charts when the year changes. For example, 2007-05-20 from
    // chart 2 rebuilds 2, 100 and 101 and only re-dates 3, 200 and 201; with 2006 both groups are
    // rebuilt.
    const Case cases[] = {
        {"plant day chart, same month", 2, DateTime(2007, 3, 20), {2, 100, 101, 3, 200, 201}, with({})},
        {"plant day chart, other month", 2, DateTime(2007, 5, 20), {3, 200, 201}, with({2, 100, 101})},
        {"plant day chart, other year", 2, DateTime(2006, 5, 20), {}, with({2, 100, 101, 3, 200, 201})},
        {"inverter day chart, same month", 101, DateTime(2007, 3, 2), {100, 101, 2, 3, 200, 201}, with({})},
        {"inverter day chart, other month", 100, DateTime(2007, 4, 2), {3, 200, 201}, with({100, 101, 2})},
        {"plant month chart, same year", 3, DateTime(2007, 11, 2), {3, 200, 201}, with({2, 100, 101})},
        {"plant month chart, same month", 3, DateTime(2007, 3, 2), {3, 200, 201, 2, 100, 101}, with({})},
        {"inverter month chart, other year", 200, DateTime(2006, 3, 2), {}, with({200, 201, 3, 2, 100, 101})},
        {"interval chart, same month", 1101, DateTime(2007, 3, 2), {3, 200, 201, 2, 100, 101}, with({})},
        {"interval chart, other year", 401, DateTime(2006, 3, 2), {}, with({3, 200, 201, 2, 100, 101})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset before each case so that PreviousSelectedDate is always 15 March 2007, whatever
        // the case before selected.
        m_charts->SelectedDate = DateTime(2007, 3, 15);
        m_charts->OnPlotwerkCommand(code(c.picked), c.chart);
        EXPECT_EQ(m_charts->SelectedDate, c.picked);
        EXPECT_EQ(m_charts->PreviousSelectedDate, DateTime(2007, 3, 15));

        std::set<int> dateOnly;
        std::set<int> rebuilt;
        for (const HandedBlock& block : take()) {
            (block.isDateOnly() ? dateOnly : rebuilt).insert(block.number);
            EXPECT_EQ(block.rec->codtDate, layoutor::DatedValue(c.picked)) << block.number;
        }
        EXPECT_EQ(dateOnly, c.dateOnly);
        EXPECT_EQ(rebuilt, c.rebuilt);
    }
}

// A chart that got only the new date keeps it: choosing kWh or money afterwards re-shows every
// chart from its kept blocks, and each carries the picked date, not the one it was built with.
TEST_F(PickedDate, ChartsThatGotOnlyTheNewDateKeepItWhenTheDisplayModeChanges)
{
    const struct {
        const char* what;
        int chart;
        DateTime picked;
    } cases[] = {
        {"plant day chart, same month", 2, DateTime(2007, 3, 20)},
        {"inverter day chart, same month", 101, DateTime(2007, 3, 2)},
        {"plant month chart, same year", 3, DateTime(2007, 11, 2)},
        {"inverter month chart, same month", 201, DateTime(2007, 3, 28)},
        {"interval chart, same month", 401, DateTime(2007, 3, 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from blocks built in kWh mode for 15 March 2007. The refresh without
        // reset keeps the year charts' values.
        m_charts->SelectedDate = DateTime(2007, 3, 15);
        m_charts->DisplayMode = 1;
        m_charts->RefreshCharts(false);
        m_charts->OnPlotwerkCommand(code(c.picked), c.chart);
        // Drops the blocks of the refresh and the pick; only the blocks from the mode changes are
        // checked.
        take();
        for (const int mode : {PLOTWERK_CMD_SELECT2, PLOTWERK_CMD_SELECT1}) {
            // The second argument is the chart that sends the choice; the choice re-shows every
            // chart from its kept blocks.
            m_charts->OnPlotwerkCommand(mode, 2);
            const std::vector<HandedBlock> handed = take();
            // These include charts that were only re-dated by the pick. For the plant month case,
            // the day charts got just the new date, yet they must show 2007-11-02 in both modes.
            for (const int number : {2, 100, 101, 3, 200, 201, 1101}) {
                const HandedBlock* block = last(handed, number);
                ASSERT_NE(block, nullptr) << number;
                EXPECT_EQ(block->rec->codtDate, layoutor::DatedValue(c.picked)) << "chart " << number << ", mode " << mode;
            }
        }
    }
}
