// Job 5 for the largest display: 50 chart pages (500 inverters at 10 per chart).
#include "UserInterfaceDesignFixture.h"

using UserInterfaceDesignTest = UserInterfaceDesignFixture;

TEST_F(UserInterfaceDesignTest, FiftyChartPagesLayOutWithoutMessages)
{
    ASSERT_TRUE(runJob(50));
    EXPECT_TRUE(m_result);
    EXPECT_TRUE(m_reopened);
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    const std::vector<std::string> t = tree();
    // 15 pages on the root and boards, 3 x 101 per-inverter elements, "Tageswerte" with 8 x 101.
    EXPECT_EQ(t.size(), 1135u);
    expectLaidOut(50, t);
}

