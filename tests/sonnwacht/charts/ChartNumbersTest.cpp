/*
 * Checks which chart numbers one full refresh hands over as the inverter count grows. It also
 * checks that per-inverter pages split the inverters by RowsPerChart without going past the 50
 * pages the chart objects hold. Each case reopens the project, refreshes, and reads the chart
 * numbers and per-page series back from the recorded blocks.
 */
#include "ChartTest.h"

#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

using platform::DateTime;

using ChartNumbersTest = ChartTest;

TEST_F(ChartNumbersTest, OnePageAndThreePages)
{
    struct Case {
        int inverters;
        std::set<int> numbers;
        std::vector<int> seriesOfPages; // of the per-inverter day chart
    };
    // With 25 inverters and the default 10 rows per chart, each per-inverter kind needs three
    // pages. The day, month and year kinds number them from 100, 200 and 300, the interval kinds
    // from 401, 501 and so on. A single page keeps the kind's round number.
    const Case cases[] = {
        {5, {2, 3, 4, 5, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100}, {5}},
        {25,
         {2, 3, 4, 5, 100, 101, 102, 200, 201, 202, 300, 301, 302, 401, 402, 403, 501, 502, 503, 601, 602, 603, 701,
          702, 703, 801, 802, 803, 901, 902, 903, 1001, 1002, 1003, 1101, 1102, 1103},
         {10, 10, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inverters);
        open(c.inverters, 300, DateTime(2008, 6, 1), DateTime(2008, 1, 1));
        m_charts->RefreshCharts(true);
        const std::vector<HandedBlock> handed = take();
        EXPECT_EQ(numbers(handed), c.numbers);
        for (std::size_t k = 0; k < c.seriesOfPages.size(); ++k) {
            const HandedBlock* page = last(handed, 100 + static_cast<int>(k));
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->rec->nSeriesCount, c.seriesOfPages[k]);
            // One column beyond the series, the first column being left for the labels.
            EXPECT_EQ(page->grid.columns(), static_cast<std::size_t>(c.seriesOfPages[k]) + 1);
            ASSERT_EQ(page->rec->arrLabels.size(), static_cast<std::size_t>(c.seriesOfPages[k]));
            // Page k starts at inverter 10k+1, e.g. page 2 at "WR: 21".
            EXPECT_EQ(page->rec->arrLabels.front(), "WR: " + std::to_string(10 * k + 1));
        }
    }
}

// A project file whose ChartCount does not fit its inverters or exceeds the 50 pages the objects
// hold: no page beyond 50 is touched, pages without inverters have no series.
TEST_F(ChartNumbersTest, PagesStayWithinTheObjects)
{
    open(500, 300, DateTime(2008, 6, 1), DateTime(2008, 1, 1));
    // Set after open, which writes its own RowsPerChart. At 5 rows, 500 inverters would need 100
    // pages, and ChartCount claims 100.
    SonnwachtContext::project().RowsPerChart = 5;
    SonnwachtContext::project().ChartCount = 100;
    m_charts->RefreshCharts(true);
    const std::set<int> handed = numbers(take());
    // Pages 100 to 149 and 1101 to 1150 are the 50 pages each kind holds.
    EXPECT_TRUE(handed.count(149));
    EXPECT_FALSE(handed.count(150));
    EXPECT_TRUE(handed.count(1150));
    EXPECT_FALSE(handed.count(1151));

    open(3, 300, DateTime(2008, 6, 1), DateTime(2008, 1, 1));
    // Reopening replaces the project. ChartCount 2 gives three inverters a page 301 with nothing
    // on it, expected to have no series and only its label column.
    SonnwachtContext::project().ChartCount = 2;
    m_charts->RefreshCharts(true);
    const std::vector<HandedBlock> blocks = take();
    const HandedBlock* empty = last(blocks, 301);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->rec->nSeriesCount, 0);
    EXPECT_EQ(empty->grid.columns(), 1u);
}
