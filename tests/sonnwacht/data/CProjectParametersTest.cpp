#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/DataLimits.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

TEST(CProjectParameters, FreshRecordHasTheDefaults)
{
    platform::Clock::setFixed(platform::DateTime(2007, 5, 6, 7, 8, 9));
    const CProjectParameters record;
    platform::Clock::clearFixed();
    EXPECT_EQ(record.ProjectName, "\"N E U E R    P R O J E K T N A M E\"");
    EXPECT_EQ(record.ProjectFileName, "Projekt4711.xmk");
    ASSERT_EQ(record.WrAddresses.size(), static_cast<std::size_t>(MAX_WR_NUMBER));
    for (const std::string& address : record.WrAddresses)
        EXPECT_EQ(address, "-1");
    EXPECT_EQ(record.WrNumber, 1);
    EXPECT_EQ(record.RowsPerChart, 10);
    EXPECT_EQ(record.Intervall, 300);
    EXPECT_DOUBLE_EQ(record.Verguetung, 0.1);
    EXPECT_EQ(record.DateFirstTagesfiles, platform::DateTime(2007, 5, 6, 7, 8, 9));
    EXPECT_EQ(record.DatumLetzteZaehlerAnpassung, platform::DateTime(2007, 5, 6, 7, 8, 9));
    EXPECT_EQ(record.SonnlogURL, record.IP_Sonnlog + "/html/viewWRStatus.html");
    EXPECT_FALSE(record.PermanentInternet);
}

TEST(CProjectParameters, SetPathsDerivesPathsAndChartPages)
{
    struct Case {
        int wrNumber;
        int rowsPerChart;
        bool result;
        int chartCount;
    };
    const Case cases[] = {
        {15, 10, true, 2}, {20, 10, true, 2}, {21, 10, true, 3}, {0, 10, true, 0},
        {500, 10, true, 50}, {15, 0, false, 7}, // 7: the value the record had before
    };
    SonnwachtContext::setDataFolder("/daten/Sonnwacht/Data");
    for (const Case& c : cases) {
        CProjectParameters record;
        record.ProjectName = "Dach Süd";
        record.WrNumber = c.wrNumber;
        record.RowsPerChart = c.rowsPerChart;
        record.ChartCount = 7;
        EXPECT_EQ(record.SetPaths(), c.result) << c.wrNumber << "/" << c.rowsPerChart;
        EXPECT_EQ(record.ChartCount, c.chartCount) << c.wrNumber << "/" << c.rowsPerChart;
        EXPECT_EQ(record.ProjectFileName, "Dach Süd.xmk");
        EXPECT_EQ(record.ProjectPath, "/daten/Sonnwacht/Data/Projekte/Dach Süd/");
        EXPECT_EQ(record.ProgramPath, "/daten/Sonnwacht/Data/Programm/");
    }
}

TEST(CProjectParameters, CopyTakesEveryMemberAndTheWholeAddressList)
{
    CProjectParameters source;
    source.ProjectName = "Scheune";
    source.WrNumber = 3;
    source.ChartCount = 4;
    source.WrAddresses[499] = "77";
    source.MailSubject = "Betreff";
    source.DateFirstErtragfiles = platform::DateTime(2006, 1, 2);
    CProjectParameters destination;
    destination.WrAddresses.assign(3, "x");

    EXPECT_TRUE(CProjectParameters::Copy(&destination, &source));
    EXPECT_EQ(destination.WrAddresses, source.WrAddresses);
    EXPECT_EQ(destination.ProjectName, "Scheune");
    EXPECT_EQ(destination.WrNumber, 3);
    EXPECT_EQ(destination.ChartCount, 4);
    EXPECT_EQ(destination.MailSubject, "Betreff");
    EXPECT_EQ(destination.DateFirstErtragfiles, platform::DateTime(2006, 1, 2));
}

TEST(SonnwachtContext, TodayIsTakenFromTheClock)
{
    platform::Clock::setFixed(platform::DateTime(2006, 3, 31, 12, 0, 0));
    SonnwachtContext::takeToday();
    platform::Clock::setFixed(platform::DateTime(2030, 1, 1));
    // Today stays the start time until it is taken again.
    EXPECT_EQ(SonnwachtContext::today(), platform::DateTime(2006, 3, 31, 12, 0, 0));
    SonnwachtContext::takeToday();
    EXPECT_EQ(SonnwachtContext::today(), platform::DateTime(2030, 1, 1));
    platform::Clock::clearFixed();
}

TEST(SonnwachtContext, DataFolderLosesItsTrailingSlash)
{
    SonnwachtContext::setDataFolder("/a/Data/");
    EXPECT_EQ(SonnwachtContext::dataFolder(), "/a/Data");
}
