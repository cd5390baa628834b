#include "ChartTest.h"

#include "sonnwacht/charts/CChart_PlantPerDay.h"

#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/CErtragValues.h"

#include "Plotwerk.h"

using platform::DateTime;

namespace {

class DisplayMode : public ChartTest {
protected:
    void SetUp() override
    {
        open(12, 300, DateTime(2008, 6, 1, 12, 0), DateTime(2007, 1, 1));
        CErtragValues values;
        values.DayValues[0] = 2000.0;
        values.DayValues[11] = 500.0;
        ASSERT_TRUE(CErtragFile::UpdateDayValues(DateTime(2008, 3, 5), &values));
        m_charts->SelectedDate = DateTime(2008, 3, 15);
        m_charts->RefreshCharts(true);
        take();
    }
};

} // namespace

// Every chart of every kind is handed its money block; the seven measurement series of the
// interval chart stay as they are.
TEST_F(DisplayMode, MoneyShowsEveryChartInMoneyWithoutReadingAFile)
{
    const std::size_t readsBefore = m_charts->fileReads();
    m_charts->OnPlotwerkCommand(PLOTWERK_CMD_SELECT2, 2);
    EXPECT_EQ(m_charts->fileReads(), readsBefore);
    EXPECT_EQ(m_charts->DisplayMode, 2);

    const std::vector<HandedBlock> handed = take();
    EXPECT_EQ(numbers(handed), (std::set<int>{2, 3, 4, 5, 100, 101, 200, 201, 300, 301, 1101, 1102}));
    for (const HandedBlock& block : handed) {
        SCOPED_TRACE(block.number);
        EXPECT_EQ(block.rec->nRadioChoice, 2);
        EXPECT_EQ(block.rec->cstrAxisTitleY, "[ EUR ]");
    }
    // Plant day chart, 5 March 2008: 2,5 kWh at the tariff 0,1.
    const HandedBlock* day = last(handed, 2);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->cell(4, 1), "0,250");
    EXPECT_EQ(day->rec->cstrTitle, "Gesamtertrag - Monat: 0,25 Euro");

    // The same choice again changes nothing.
    m_charts->OnPlotwerkCommand(PLOTWERK_CMD_SELECT2, 3);
    EXPECT_TRUE(take().empty());

    m_charts->OnPlotwerkCommand(PLOTWERK_CMD_SELECT1, 1101);
    EXPECT_EQ(m_charts->fileReads(), readsBefore);
    const std::vector<HandedBlock> back = take();
    EXPECT_EQ(back.size(), handed.size());
    for (const HandedBlock& block : back)
        EXPECT_EQ(block.rec->nRadioChoice, 1) << block.number;
    EXPECT_EQ(last(back, 2)->cell(4, 1), "2,500");
}

// One file, 5 March 2008; first date 2007-01-01, Today 2008-06-01, March 2008 selected.
TEST_F(DisplayMode, ARefreshReadsEachFileOnce)
{
    const std::size_t before = m_charts->fileReads();
    m_charts->RefreshCharts(true);
    // Day charts: the 31 days of March. Month charts: January, February, April, May and June in
    // full (31 + 29 + 30 + 31 + 30), March already read, July on not searched. Year charts: 2007
    // walked back in full (365), 2008 found from what the month charts read. The interval chart:
    // its logger file.
    EXPECT_EQ(m_charts->fileReads() - before, 31u + 151u + 365u + 1u);

    // Without reset the year charts keep their values.
    const std::size_t second = m_charts->fileReads();
    m_charts->RefreshCharts(false);
    EXPECT_EQ(m_charts->fileReads() - second, 31u + 151u + 1u);
}
