/*
 * Checks platform::DateTime's day arithmetic, its valid range of years 100 to 9999, weekday and
 * day-of-year numbering against QDate, time-of-day fields and ordering. It also checks that
 * platform::Clock can be pinned to a fixed time and released again.
 */
#include "platform/Clock.h"
#include "platform/DateTime.h"

#include <QDate>

#include <gtest/gtest.h>

using platform::DateTime;

namespace {

// One step of the table: adding days to from gives expected.
struct AddCase {
    DateTime from;
    int days;
    DateTime expected;
};

class DateArithmetic : public ::testing::TestWithParam<AddCase> {};

TEST_P(DateArithmetic, AddsDaysAcrossEnds)
{
    const AddCase& c = GetParam();
    // Each case is checked forward, as a distance with daysTo and backward with the negated count,
    // so an error in either direction fails.
    EXPECT_EQ(c.from.addDays(c.days), c.expected) << c.from.toIsoString() << " + " << c.days;
    EXPECT_EQ(c.from.daysTo(c.expected), c.days);
    EXPECT_EQ(c.expected.addDays(-c.days), c.from);
}

// The cases cross month and year ends, 1900 (no leap day) and 2000 (a leap day), and one long jump
// of 112660 days from 1700-01-01 to 2008-06-15.
INSTANTIATE_TEST_SUITE_P(
    MonthYearCentury, DateArithmetic,
    ::testing::Values(AddCase{DateTime(2006, 1, 31), 1, DateTime(2006, 2, 1)},
                      AddCase{DateTime(2006, 2, 28), 1, DateTime(2006, 3, 1)},
                      AddCase{DateTime(2008, 2, 28), 1, DateTime(2008, 2, 29)},
                      AddCase{DateTime(2006, 12, 31), 1, DateTime(2007, 1, 1)},
                      AddCase{DateTime(1899, 12, 31), 1, DateTime(1900, 1, 1)},
                      AddCase{DateTime(1900, 2, 28), 1, DateTime(1900, 3, 1)},
                      AddCase{DateTime(2000, 2, 28), 1, DateTime(2000, 2, 29)},
                      AddCase{DateTime(1899, 12, 30), -1, DateTime(1899, 12, 29)},
                      AddCase{DateTime(1700, 1, 1), 1, DateTime(1700, 1, 2)},
                      AddCase{DateTime(1700, 1, 1), 112660, DateTime(2008, 6, 15)},
                      AddCase{DateTime(1111, 1, 1), 365, DateTime(1112, 1, 1)},
                      AddCase{DateTime(1699, 12, 31), 1, DateTime(1700, 1, 1)}));

TEST(DateTime, RejectsDaysThatDoNotExistAndYearsOutOfRange)
{
    // Rejected: a February 31, a leap day in 1900, months 13 and 0, years 99 and 10000, and hour
    // 24.
    const DateTime invalid[] = {DateTime(2006, 2, 31), DateTime(1900, 2, 29), DateTime(2006, 13, 1),
                                DateTime(2006, 0, 1),  DateTime(99, 12, 31),  DateTime(10000, 1, 1),
                                DateTime(2006, 1, 1, 24, 0, 0)};
    for (const DateTime& d : invalid)
        EXPECT_FALSE(d.isValid());
    EXPECT_TRUE(DateTime(100, 1, 1).isValid());
    EXPECT_TRUE(DateTime(9999, 12, 31).isValid());
    // Stepping past either end of the range gives an invalid date rather than wrapping.
    EXPECT_FALSE(DateTime(9999, 12, 31).addDays(1).isValid());
    EXPECT_FALSE(DateTime(100, 1, 1).addDays(-1).isValid());
}

TEST(DateTime, DayOfWeekCountsFromSunday)
{
    EXPECT_EQ(DateTime(2006, 4, 2).dayOfWeek(), 1);   // a Sunday
    EXPECT_EQ(DateTime(2006, 4, 3).dayOfWeek(), 2);   // Monday
    EXPECT_EQ(DateTime(2006, 4, 8).dayOfWeek(), 7);   // Saturday
    EXPECT_EQ(DateTime(1700, 1, 1).dayOfWeek(), 6);   // a Friday
    EXPECT_EQ(DateTime().dayOfWeek(), -1);
}

TEST(DateTime, AgreesWithQDateOverFourCenturies)
{
    // Stepping a week at a time keeps the weekday fixed but walks the day numbering across 1800
    // and 1900, which have no leap day, and 2000.
    for (DateTime d(1700, 1, 1); d.year() < 2101; d = d.addDays(7)) {
        const QDate q = d.toQDate();
        ASSERT_EQ(DateTime::fromQDate(q), d);
        // QDate counts Monday 1 to Sunday 7, so % 7 + 1 turns Sunday's 7 into 1 and Monday's 1
        // into 2.
        ASSERT_EQ(q.dayOfWeek() % 7 + 1, d.dayOfWeek());
        ASSERT_EQ(q.dayOfYear(), d.dayOfYear());
    }
}

TEST(DateTime, TimeOfDayAndOrdering)
{
    const DateTime t(2006, 3, 15, 23, 59, 30);
    EXPECT_EQ(t.hour(), 23);
    EXPECT_EQ(t.minute(), 59);
    EXPECT_EQ(t.second(), 30);
    EXPECT_EQ(t.addSeconds(30), DateTime(2006, 3, 16));
    EXPECT_EQ(t.date(), DateTime(2006, 3, 15));
    EXPECT_LT(DateTime(2006, 3, 15), t);
    // A default DateTime sorts before the earliest valid date and equals an impossible one such as
    // February 30.
    EXPECT_LT(DateTime(), DateTime(100, 1, 1));
    EXPECT_EQ(DateTime(), DateTime(2006, 2, 30));
    // Only 31 seconds pass, yet daysTo gives 1 because the calendar date changes.
    EXPECT_EQ(t.daysTo(DateTime(2006, 3, 16, 0, 0, 1)), 1);
}

TEST(Clock, CanBeFixedForTests)
{
    platform::Clock::setFixed(DateTime(2006, 12, 3, 10, 5, 0));
    EXPECT_EQ(platform::Clock::now(), DateTime(2006, 12, 3, 10, 5, 0));
    platform::Clock::clearFixed();
    EXPECT_TRUE(platform::Clock::now().isValid());
    EXPECT_GE(platform::Clock::now().year(), 2024);
}

} // namespace
