/*
 * Tests how CErtragFile::UpdateDayValues stores each inverter's day yield with running month and
 * year sums, and how it updates the all-time and month totals in the result file. Each test opens
 * a fresh two-inverter project with a fixed today, enters days, then reads back the stored values
 * per date and the result totals. The cases cover month and year starts, a day inserted between
 * others or entered again, where a carried amount stops (month end, year end, after today), and a
 * missing result file.
 */
#include "DataTestProject.h"

#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CResultDataFile.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "platform/ScriptedMessageService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using platform::DateTime;

// The two inverters' values stored for one date: the day's own yield, and the running sums since
// the start of its month and of its year.
struct Stored {
    double day[2];
    double month[2];
    double year[2];
};

class DayEntryTest : public ::testing::Test {
protected:
    void open(const DateTime& today, double allTime = 0.0)
    {
        m_project.reset(); // its end resets the context: before the next project opens
        // Two inverters with a 300 s interval. The constructor writes a zeroed result file, which
        // the next line replaces with the given all-time total.
        m_project = std::make_unique<DataTestProject>(2, 300, today);
        m_project->writeResult(allTime, 0.0);
    }

    bool enter(const DateTime& date, double first, double second)
    {
        // Only the day values are set; the month and year sums are left for UpdateDayValues to
        // derive from the files.
        CErtragValues values;
        values.DayValues[0] = first;
        values.DayValues[1] = second;
        return CErtragFile::UpdateDayValues(date, &values);
    }

    static Stored stored(const DateTime& date)
    {
        CErtragValues values;
        // EXPECT rather than ASSERT, because ASSERT_* can only be used in functions returning
        // void. A failed read still returns whatever the record holds.
        EXPECT_TRUE(CErtragFile::Read(date, &values)) << date.toIsoString();
        return {{values.DayValues[0], values.DayValues[1]},
                {values.MonthValues[0], values.MonthValues[1]},
                {values.YearValues[0], values.YearValues[1]}};
    }

    static void expectStored(const DateTime& date, const Stored& expected)
    {
        const Stored actual = stored(date);
        for (int i = 0; i < 2; ++i) {
            EXPECT_DOUBLE_EQ(actual.day[i], expected.day[i]) << date.toIsoString() << " inverter " << i;
            EXPECT_DOUBLE_EQ(actual.month[i], expected.month[i]) << date.toIsoString() << " inverter " << i;
            EXPECT_DOUBLE_EQ(actual.year[i], expected.year[i]) << date.toIsoString() << " inverter " << i;
        }
    }

    static void expectResult(double allTime, double monthToDate)
    {
        CErtragValues result;
        // ASSERT stops the comparison when the result file could not be read.
        ASSERT_TRUE(CResultDataFile::Read(&result));
        EXPECT_DOUBLE_EQ(result.ThirdTotal, allTime);
        EXPECT_DOUBLE_EQ(result.MonthTotal, monthToDate);
    }

    std::unique_ptr<DataTestProject> m_project;
};

} // namespace

TEST_F(DayEntryTest, TheFirstDayStartsMonthAndYear)
{
    open(DateTime(2006, 3, 31), 5000.0);
    CErtragValues values;
    values.DayValues[0] = 1000.0004;
    values.DayValues[1] = 500.0;
    ASSERT_TRUE(CErtragFile::UpdateDayValues(DateTime(2006, 3, 15), &values));
    // The record holds what was stored.
    EXPECT_DOUBLE_EQ(values.DayValues[0], 1000.0);
    // ThirdTotal is the sum of both stored day values, 1000 + 500.
    EXPECT_DOUBLE_EQ(values.ThirdTotal, 1500.0);
    EXPECT_DOUBLE_EQ(values.YearTotal, 1500.0);
    expectStored(DateTime(2006, 3, 15), {{1000, 500}, {1000, 500}, {1000, 500}});
    // The all-time total is 5000 + 1500, and the month total is March's 1500.
    expectResult(6500.0, 1500.0);
}

TEST_F(DayEntryTest, MonthAndYearStartAgainWhereTheyBegin)
{
    const struct {
        const char* name;
        DateTime earlier;
        DateTime date;
        Stored expected;
    } cases[] = {
        {"2 January after 31 December", DateTime(2006, 12, 31), DateTime(2007, 1, 2), {{10, 20}, {10, 20}, {10, 20}}},
        {"1 March after 28 February", DateTime(2007, 2, 28), DateTime(2007, 3, 1), {{10, 20}, {10, 20}, {110, 220}}},
        {"next day of the month", DateTime(2007, 3, 1), DateTime(2007, 3, 2), {{10, 20}, {110, 220}, {110, 220}}},
    };
    // Each case opens a new project, so one case's earlier day never reaches the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(DateTime(2007, 12, 31));
        ASSERT_TRUE(enter(c.earlier, 100, 200));
        ASSERT_TRUE(enter(c.date, 10, 20));
        expectStored(c.date, c.expected);
        // The all-time total is 100 + 200 + 10 + 20 = 330 in every case. The month total follows
        // the entered day's month sums, for example 30 for 2 January even though today is in
        // December.
        expectResult(330.0, c.expected.month[0] + c.expected.month[1]);
    }
}

TEST_F(DayEntryTest, ADayBetweenTwoFilesContinuesTheEarlierAndCarriesIntoTheLater)
{
    open(DateTime(2006, 3, 31));
    ASSERT_TRUE(enter(DateTime(2006, 2, 27), 1, 2));
    ASSERT_TRUE(enter(DateTime(2006, 3, 10), 100, 200));
    ASSERT_TRUE(enter(DateTime(2006, 3, 20), 1000, 2000));
    // On 20 March the month sums are 100 + 1000 and 200 + 2000; the year sums also include 27
    // February, giving 1101 and 2202.
    expectStored(DateTime(2006, 3, 20), {{1000, 2000}, {1100, 2200}, {1101, 2202}});
    expectResult(3303.0, 3300.0);

    // The inserted day takes its sums from 10 March and adds 10 and 20 to every later March day.
    ASSERT_TRUE(enter(DateTime(2006, 3, 15), 10, 20));
    expectStored(DateTime(2006, 3, 15), {{10, 20}, {110, 220}, {111, 222}});
    expectStored(DateTime(2006, 3, 20), {{1000, 2000}, {1110, 2220}, {1111, 2222}});
    expectStored(DateTime(2006, 2, 27), {{1, 2}, {1, 2}, {1, 2}});
    // 3303 + 30 = 3333, and the month total is now 15 March's 110 + 220.
    expectResult(3333.0, 330.0);
}

TEST_F(DayEntryTest, EnteringADayAgainCarriesOnlyTheChange)
{
    open(DateTime(2006, 3, 31));
    ASSERT_TRUE(enter(DateTime(2006, 3, 10), 1000, 0));
    ASSERT_TRUE(enter(DateTime(2006, 3, 11), 50, 0));
    ASSERT_TRUE(enter(DateTime(2006, 4, 2), 7, 0)); // after today: untouched
    expectResult(1057.0, 7.0);

    // Only the change, 1200 − 1000 = 200, is carried. So 11 March becomes 1250, while 2 April,
    // which is after today, keeps its year sum of 1057.
    ASSERT_TRUE(enter(DateTime(2006, 3, 10), 1200, 0));
    expectStored(DateTime(2006, 3, 10), {{1200, 0}, {1200, 0}, {1200, 0}});
    expectStored(DateTime(2006, 3, 11), {{50, 0}, {1250, 0}, {1250, 0}});
    expectStored(DateTime(2006, 4, 2), {{7, 0}, {7, 0}, {1057, 0}});
    expectResult(1257.0, 1200.0);
}

TEST_F(DayEntryTest, FilesOfLaterYearsKeepTheirContent)
{
    open(DateTime(2007, 3, 31));
    ASSERT_TRUE(enter(DateTime(2007, 3, 5), 40, 50));
    const std::string later = CErtragFile::PathOf(DateTime(2007, 3, 5));
    const std::string before = DataTestProject::readFile(later);
    // Year sums start again in 2007, so the 2006 entry carries nothing into this file and its
    // bytes must stay equal.
    ASSERT_TRUE(enter(DateTime(2006, 3, 5), 1, 2));
    EXPECT_EQ(DataTestProject::readFile(later), before);
    expectStored(DateTime(2007, 3, 5), {{40, 50}, {40, 50}, {40, 50}});
}

TEST_F(DayEntryTest, ALaterYearsFileIsStillRewrittenForTheProjectsInverters)
{
    // A file written for one inverter gets the second inverter's entry when it is carried.
    open(DateTime(2007, 3, 31));
    SonnwachtContext::project().WrNumber = 1;
    ASSERT_TRUE(enter(DateTime(2007, 3, 5), 40, 0));
    SonnwachtContext::project().WrNumber = 2;
    // Entering 2006 rewrites the 2007 file with both inverters, and the second inverter's entry
    // there holds 0.000.
    ASSERT_TRUE(enter(DateTime(2006, 3, 5), 1, 2));
    EXPECT_NE(DataTestProject::readFile(CErtragFile::PathOf(DateTime(2007, 3, 5))).find("2: 0.000; "),
              std::string::npos);
}

TEST_F(DayEntryTest, WithoutPlantTotalFileNothingIsWritten)
{
    open(DateTime(2006, 3, 31));
    std::filesystem::remove(CResultDataFile::Path());
    // The guard collects the message boxes shown while it lives, so the error text can be checked.
    platform::ScriptedMessageService::Guard boxes;
    EXPECT_FALSE(enter(DateTime(2006, 3, 15), 10, 20));
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->shown()[0].text, "Fehler beim Öffnen der ResultData-Datei!");
    EXPECT_FALSE(std::filesystem::exists(CErtragFile::PathOf(DateTime(2006, 3, 15))));
    // Not even the year folder exists, so the result file is checked before anything is created.
    EXPECT_FALSE(std::filesystem::exists(m_project->projectPath() + "Ertrag/2006"));
}

TEST_F(DayEntryTest, TheCarriedAmountReachesMonthValuesOnlyWithinTheMonthAndYearValuesOnlyWithinTheYear)
{
    open(DateTime(2007, 2, 28));
    ASSERT_TRUE(enter(DateTime(2006, 3, 10), 100, 0));
    ASSERT_TRUE(enter(DateTime(2006, 3, 20), 10, 0));
    ASSERT_TRUE(enter(DateTime(2006, 4, 5), 1, 0));
    ASSERT_TRUE(enter(DateTime(2007, 1, 3), 5, 0));

    // A new day carries its values, a day entered again its change (+200 Wh).
    ASSERT_TRUE(enter(DateTime(2006, 3, 15), 50, 0));
    // 10 March goes from 100 to 300. 15 March's 50 and this +200 reach 20 March's month sum (360)
    // but 5 April only in its year sum (361), and 3 January 2007 not at all.
    ASSERT_TRUE(enter(DateTime(2006, 3, 10), 300, 0));

    expectStored(DateTime(2006, 3, 10), {{300, 0}, {300, 0}, {300, 0}});
    expectStored(DateTime(2006, 3, 15), {{50, 0}, {350, 0}, {350, 0}});
    expectStored(DateTime(2006, 3, 20), {{10, 0}, {360, 0}, {360, 0}});
    expectStored(DateTime(2006, 4, 5), {{1, 0}, {1, 0}, {361, 0}});
    expectStored(DateTime(2007, 1, 3), {{5, 0}, {5, 0}, {5, 0}});
    // The all-time total is 300 + 50 + 10 + 1 + 5 = 366, and the month total is 10 March's 300.
    expectResult(366.0, 300.0);
}
