/*
 * Drives a chart set over one fixed project through its navigation commands. It checks three
 * things: where the selected date lands, which buttons are enabled at the ends of the date range,
 * and that commands are dropped while a job runs. Each case sets SelectedDate directly and then
 * issues OnPlotwerkCommand or RefreshCharts. It then inspects the blocks that the fixture's
 * hand-over recorded, read back through take and last.
 */
#include "ChartTest.h"

#include "sonnwacht/charts/ChartNumbers.h"

#include "Plotwerk.h"

using platform::DateTime;

namespace {

class ChartNavigation : public ChartTest {
protected:
    // Three inverters and a 300-second interval; the last two arguments fix Today and the first
    // date, which every clamp case below is measured against.
    void SetUp() override { open(3, 300, DateTime(2008, 6, 1, 12, 0), DateTime(2005, 1, 1)); }
};

// One command case: the chart number it is sent to, the Plotwerk code, the selected date before
// the command and the date expected after it.
struct Step {
    int chart;
    int code;
    DateTime from;
    DateTime to; // invalid: the code does nothing
};

} // namespace

// First date 2005-01-01, Today 2008-06-01 12:00.
TEST_F(ChartNavigation, EachCodeStepsTheSelectedDateOfItsKind)
{
    // Month steps on day and interval charts roll over instead of stopping at the month's end. 31
    // January plus one month becomes 3 March in 2007 and 2 March in leap 2008, and a month back
    // from 31 March lands the same way. The year step instead takes 29 February 2008 to 28
    // February 2007 and, like the day chart's year step, drops the time of day.
    const Step steps[] = {
        // day charts: "<" one month back, ">" one month forward
        {2, PLOTWERK_CMD_PREV1, DateTime(2007, 3, 15), DateTime(2007, 2, 15)},
        {2, PLOTWERK_CMD_NEXT1, DateTime(2007, 1, 31), DateTime(2007, 3, 3)},
        {2, PLOTWERK_CMD_NEXT1, DateTime(2008, 1, 31), DateTime(2008, 3, 2)},
        {2, PLOTWERK_CMD_PREV1, DateTime(2007, 1, 10), DateTime(2006, 12, 10)},
        {100, PLOTWERK_CMD_NEXT1, DateTime(2006, 12, 10), DateTime(2007, 1, 10)},
        {2, PLOTWERK_CMD_PREV2, DateTime(2007, 3, 15, 9, 30), DateTime(2006, 3, 15)},
        {2, PLOTWERK_CMD_PREV3, DateTime(2007, 3, 15), DateTime(2005, 1, 1)},
        {2, PLOTWERK_CMD_NEXT3, DateTime(2007, 3, 15), DateTime(2008, 6, 1)},
        // interval chart: day, month and year steps; day and month steps keep the time of day
        {400, PLOTWERK_CMD_PREV2, DateTime(2008, 3, 31), DateTime(2008, 3, 2)},
        {400, PLOTWERK_CMD_PREV2, DateTime(2007, 3, 31), DateTime(2007, 3, 3)},
        {400, PLOTWERK_CMD_PREV1, DateTime(2007, 3, 1, 13, 45), DateTime(2007, 2, 28, 13, 45)},
        {1100, PLOTWERK_CMD_NEXT2, DateTime(2007, 3, 15, 13, 45), DateTime(2007, 4, 15, 13, 45)},
        {700, PLOTWERK_CMD_PREV3, DateTime(2008, 2, 29, 8, 0), DateTime(2007, 2, 28)},
        {400, PLOTWERK_CMD_PREV4, DateTime(2007, 3, 15), DateTime(2005, 1, 1)},
        {400, PLOTWERK_CMD_NEXT4, DateTime(2007, 3, 15), DateTime(2008, 6, 1)},
        // month charts: "<" and ">" one year, "< <" to the first date, "> >" to Today's date
        {3, PLOTWERK_CMD_PREV1, DateTime(2007, 3, 15), DateTime(2006, 3, 15)},
        {200, PLOTWERK_CMD_NEXT1, DateTime(2006, 3, 15), DateTime(2007, 3, 15)},
        {3, PLOTWERK_CMD_PREV2, DateTime(2007, 3, 15), DateTime(2005, 1, 1)},
        {3, PLOTWERK_CMD_NEXT2, DateTime(2006, 3, 15), DateTime(2008, 6, 1)},
        // clamped at the first date and at Today's date
        {2, PLOTWERK_CMD_PREV1, DateTime(2005, 1, 20), DateTime(2005, 1, 1)},
        {3, PLOTWERK_CMD_PREV1, DateTime(2005, 8, 1), DateTime(2005, 1, 1)},
        {400, PLOTWERK_CMD_PREV1, DateTime(2005, 1, 1), DateTime(2005, 1, 1)},
        {2, PLOTWERK_CMD_NEXT1, DateTime(2008, 5, 20), DateTime(2008, 6, 1)},
        {3, PLOTWERK_CMD_NEXT1, DateTime(2008, 2, 1), DateTime(2008, 6, 1)},
        {400, PLOTWERK_CMD_NEXT1, DateTime(2008, 6, 1), DateTime(2008, 6, 1)},
        // codes the kind hides
        {3, PLOTWERK_CMD_PREV3, DateTime(2007, 3, 15), DateTime()},
        {3, PLOTWERK_CMD_NEXT4, DateTime(2007, 3, 15), DateTime()},
        {2, PLOTWERK_CMD_PREV4, DateTime(2007, 3, 15), DateTime()},
        {4, PLOTWERK_CMD_PREV1, DateTime(2007, 3, 15), DateTime()},
        {300, PLOTWERK_CMD_NEXT1, DateTime(2007, 3, 15), DateTime()},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("chart " + std::to_string(step.chart) + " code " + std::to_string(step.code) + " from "
                     + step.from.toIsoString());
        m_charts->SelectedDate = step.from;
        // A sentinel outside the range: only a command that takes effect overwrites it with the
        // old selected date, so the no-op cases can show that nothing happened.
        m_charts->PreviousSelectedDate = DateTime(2000, 1, 1);
        m_charts->OnPlotwerkCommand(step.code, step.chart);
        const std::vector<HandedBlock> handed = take();
        // An invalid expected date marks a code that the chart's kind hides; such a code must
        // leave both dates untouched and hand over no block.
        if (!step.to.isValid()) {
            EXPECT_EQ(m_charts->SelectedDate, step.from);
            EXPECT_EQ(m_charts->PreviousSelectedDate, DateTime(2000, 1, 1));
            EXPECT_TRUE(handed.empty());
            continue;
        }
        // Even a clamped step that leaves the date where it was, as chart 400 at the first date,
        // must record the old date and hand the chart a block.
        EXPECT_EQ(m_charts->SelectedDate, step.to) << m_charts->SelectedDate.toIsoString();
        EXPECT_EQ(m_charts->PreviousSelectedDate, step.from);
        // last picks the most recent block handed to this chart number; its date must be the
        // target's date without the time of day.
        const HandedBlock* shown = last(handed, step.chart);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->rec->codtDate, layoutor::DatedValue(step.to.date()));
    }
}

// At the first date the backward buttons are disabled, at Today's date the forward buttons;
// the other direction stays enabled, hidden buttons are not written.
TEST_F(ChartNavigation, ButtonsAtTheEndsOfTheRangeAreDisabled)
{
    // enabled[i] is the expected value in nButtonFlags[2*i+1], the odd slot of button i; -1 is
    // expected for the slot of a hidden button, which is not written.
    struct Case {
        int chart;
        DateTime selected;
        std::array<int, 8> enabled;
    };
    // The month chart's backward buttons are already disabled anywhere in the first date's year,
    // and its forward buttons anywhere in Today's year. Chart 1100, one day before Today's date,
    // disables only button 5.
    const Case cases[] = {
        {2, DateTime(2005, 1, 1), {0, 0, 0, 1, 1, 1, -1, -1}},
        {2, DateTime(2008, 6, 1), {1, 1, 1, 0, 0, 0, -1, -1}},
        {3, DateTime(2005, 6, 1), {0, 0, -1, 1, 1, -1, -1, -1}},
        {3, DateTime(2008, 2, 1), {1, 1, -1, 0, 0, -1, -1, -1}},
        {400, DateTime(2005, 1, 1), {0, 0, 0, 1, 1, 1, 0, 1}},
        {400, DateTime(2008, 6, 1), {1, 1, 1, 0, 0, 0, 1, 0}},
        {1100, DateTime(2008, 5, 31), {1, 1, 1, 1, 1, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("chart " + std::to_string(c.chart) + " on " + c.selected.toIsoString());
        m_charts->SelectedDate = c.selected;
        m_charts->RefreshCharts(false);
        const std::vector<HandedBlock> handed = take();
        // The flags are read from the last block this refresh handed to the chart.
        const HandedBlock* block = last(handed, c.chart);
        ASSERT_NE(block, nullptr);
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(block->rec->nButtonFlags[2 * i + 1], c.enabled[i]) << "button " << i;
    }
}

TEST_F(ChartNavigation, CommandsWaitWhileAJobRuns)
{
    bool busy = true;
    // The lambda captures busy by reference, so flipping busy later changes what the chart set
    // sees without registering the lambda again.
    m_charts->setJobRunning([&] { return busy; });
    m_charts->SelectedDate = DateTime(2007, 3, 15);
    m_charts->OnPlotwerkCommand(PLOTWERK_CMD_PREV1, 2);
    m_charts->OnPlotwerkCommand(PLOTWERK_CMD_SELECT2, 2);
    // Neither the date step nor SELECT2 acted: the date, DisplayMode 1 and the empty hand-over
    // show that both were dropped.
    EXPECT_EQ(m_charts->SelectedDate, DateTime(2007, 3, 15));
    EXPECT_EQ(m_charts->DisplayMode, 1);
    EXPECT_TRUE(take().empty());

    busy = false;
    m_charts->OnPlotwerkCommand(PLOTWERK_CMD_PREV1, 2);
    // One month back from 2007-03-15, not two: the command sent while busy was not replayed.
    EXPECT_EQ(m_charts->SelectedDate, DateTime(2007, 2, 15));
}
