// Date and calendar texts.
#include "CKel_Standard1.h"

#include <gtest/gtest.h>

using platform::DateTime;

namespace {

TEST(Dates, MonthNames)
{
    const char* longNames[] = {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli",
                               "August", "September", "Oktober", "November", "Dezember"};
    const char* shortNames[] = {"Jan.", "Feb.", "Mrz.", "Apr.", "Mai", "Jun.", "Jul.",
                                "Aug.", "Sept.", "Okt.", "Nov.", "Dez."};
    // Month numbers run from 1 to 12; both forms must return true and fill out.
    for (int m = 1; m <= 12; ++m) {
        std::string out;
        EXPECT_TRUE(CKel_Standard1::GetMonthName(out, m, false));
        EXPECT_EQ(out, longNames[m - 1]);
        EXPECT_TRUE(CKel_Standard1::GetMonthName(out, m, true));
        EXPECT_EQ(out, shortNames[m - 1]);
    }
    // Out-of-range months return false and leave out unchanged in both forms.
    for (int bad : {0, 13, -1}) {
        std::string out = "bleibt";
        EXPECT_FALSE(CKel_Standard1::GetMonthName(out, bad, false));
        EXPECT_FALSE(CKel_Standard1::GetMonthName(out, bad, true));
        EXPECT_EQ(out, "bleibt");
    }
}

TEST(Dates, WeekdayNames)
{
    const char* longNames[] = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag",
                               "Freitag", "Samstag"};
    const char* shortNames[] = {"So.", "Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa."};
    // Day 1 is Sunday and day 7 is Saturday.
    for (int d = 1; d <= 7; ++d) {
        std::string out;
        EXPECT_TRUE(CKel_Standard1::GetWeekdayName(out, d, false));
        EXPECT_EQ(out, longNames[d - 1]);
        EXPECT_TRUE(CKel_Standard1::GetWeekdayName(out, d, true));
        EXPECT_EQ(out, shortNames[d - 1]);
    }
    // 0 and 8 are rejected in the same way as bad months.
    for (int bad : {0, 8}) {
        std::string out = "bleibt";
        EXPECT_FALSE(CKel_Standard1::GetWeekdayName(out, bad, true));
        EXPECT_EQ(out, "bleibt");
    }
}

TEST(Dates, DaysInMonth)
{
    struct Case {
        DateTime date;
        int days;
    } cases[] = {
        {DateTime(2000, 2, 1), 29},  {DateTime(2000, 2, 29, 23, 59, 59), 29},
        {DateTime(1900, 2, 14), 28}, {DateTime(2006, 2, 1), 28},
        {DateTime(2004, 2, 1), 29},  {DateTime(2006, 4, 30), 30},
        {DateTime(2006, 6, 1), 30},  {DateTime(2006, 9, 1), 30},
        {DateTime(2006, 11, 1), 30}, {DateTime(2006, 1, 31), 31},
        {DateTime(2006, 12, 1), 31}, {DateTime(), -1},
    };
    // 2000 (divisible by 400) and 2004 give February 29 days, while 1900 and 2006 give 28. The
    // time of day plays no part, and a default-constructed DateTime gives -1.
    for (const Case& c : cases)
        EXPECT_EQ(CKel_Standard1::GetDaysInMonth(c.date), c.days) << c.date.toIsoString();
}

TEST(Dates, ShortAndLongForms)
{
    struct Case {
        DateTime date;
        const char* shortForm;
        const char* longForm;
    } cases[] = {
        {DateTime(2006, 3, 5), "05.03.2006", "So. 05.03.2006"},
        {DateTime(2006, 4, 3), "03.04.2006", "Mo. 03.04.2006"},
        {DateTime(2006, 4, 4, 13, 5, 0), "04.04.2006", "Di. 04.04.2006"},
        {DateTime(2006, 12, 31), "31.12.2006", "So. 31.12.2006"},
        {DateTime(999, 1, 1), "01.01.999", "Di. 01.01.999"},
        {DateTime(), "", ""},
    };
    // Day and month are padded to two digits but the year is not, so 999 stays 999. The long form
    // puts the short weekday name and a space in front. A default DateTime gives empty text, yet
    // both calls still return true.
    for (const Case& c : cases) {
        std::string out = "alt";
        EXPECT_TRUE(CKel_Standard1::FormatDate(c.date, out));
        EXPECT_EQ(out, c.shortForm);
        out = "alt";
        EXPECT_TRUE(CKel_Standard1::FormatDateLong(c.date, out));
        EXPECT_EQ(out, c.longForm);
    }
}

TEST(Dates, ParseDate)
{
    const DateTime before(1999, 9, 9, 9, 9, 9);
    // Spaces before the numbers and anything after the year are accepted. The day is checked
    // against the month, so 31.2.2006 and 29.2.1900 fail, and a two-digit year is not widened.
    struct Case {
        const char* text;
        bool ok;
        DateTime expected;
    } cases[] = {
        {"1.2.2006", true, DateTime(2006, 2, 1)},
        {"01.02.2006", true, DateTime(2006, 2, 1)},
        {" 5. 3. 2006", true, DateTime(2006, 3, 5)},
        {"05.03.2006\n", true, DateTime(2006, 3, 5)},
        {"05.03.2006 trailing", true, DateTime(2006, 3, 5)},
        {"29.2.2000", true, DateTime(2000, 2, 29)},
        {"31.12.9999", true, DateTime(9999, 12, 31)},
        {"32.1.2006", false, before},
        {"0.1.2006", false, before},
        {"1.13.2006", false, before},
        {"1.0.2006", false, before},
        {"1.2", false, before},
        {"1.2.", false, before},
        {"", false, before},
        {"1.2.-5", false, before},
        {"31.2.2006", false, before},  // a day February does not have
        {"29.2.1900", false, before},
        {"1.2.06", false, before},     // the year 6 lies outside the date type's range
        {"1.1.10000", false, before},
        {"a.b.c", false, before},
    };
    // Each round starts from a fixed date, so every rejected text can be seen to leave it
    // untouched.
    for (const Case& c : cases) {
        DateTime date = before;
        EXPECT_EQ(CKel_Standard1::ParseDate(c.text, date), c.ok) << c.text;
        EXPECT_EQ(date, c.expected) << c.text;
    }
}

TEST(Dates, ParseDateLong)
{
    DateTime date(1999, 9, 9);
    // The weekday prefix is required but not compared with the date: 1 February 2006 was a
    // Wednesday, yet "So." is accepted.
    EXPECT_TRUE(CKel_Standard1::ParseDateLong("So. 01.02.2006", date));
    EXPECT_EQ(date, DateTime(2006, 2, 1));
    EXPECT_TRUE(CKel_Standard1::ParseDateLong("Mo. 03.04.2006\n", date));
    EXPECT_EQ(date, DateTime(2006, 4, 3));
    // A prefix without a date, a date without a prefix, a day February lacks, or an empty text
    // each give false, and the date keeps its value.
    for (const char* bad : {"So. 01.02", "01.02.2006", "So. 31.02.2006", ""}) {
        DateTime unchanged(1999, 9, 9);
        EXPECT_FALSE(CKel_Standard1::ParseDateLong(bad, unchanged)) << bad;
        EXPECT_EQ(unchanged, DateTime(1999, 9, 9)) << bad;
    }
}

TEST(Dates, FormatAndParseRoundTrip)
{
    // Covers every day of 2000, a leap year, so 29 February is included; each long text must parse
    // back to the same date.
    for (DateTime d(2000, 1, 1); d < DateTime(2001, 1, 1); d = d.addDays(1)) {
        std::string text;
        CKel_Standard1::FormatDateLong(d, text);
        DateTime back;
        ASSERT_TRUE(CKel_Standard1::ParseDateLong(text, back)) << text;
        EXPECT_EQ(back, d);
    }
}

} // namespace
