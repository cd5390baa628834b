/*
 * Keeps a date as a count of days from 0001-01-01 on the proleptic Gregorian calendar, plus a time
 * as seconds into the day, for years 100 to 9999 only. The constructors and fromDayNumber check
 * that range, and the arithmetic goes back through fromDayNumber, so a result outside it comes out
 * invalid. Year, month and day are recomputed from the day count on each call, and conversions
 * from Qt pass through the same checks.
 */
#include "platform/DateTime.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstdio>

namespace platform {
namespace {

constexpr int kMinYear = 100;
constexpr int kMaxYear = 9999;
constexpr int kSecondsPerDay = 86400;

// Days from 0001-01-01 for a proleptic Gregorian date (civil-date arithmetic on 400-year eras).
std::int64_t daysFromCivil(int y, int m, int d)
{
    // Counts years from March, so January and February belong to the year before and the leap day
    // falls at the end of a year.
    y -= m <= 2;
    // Floor division for negative years, where C++ division would round toward zero.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = static_cast<int>(y - era * 400);
    // Day of the year counted from March 1: (153 * month + 2) / 5 gives the days before each
    // month, so May (index 2) gives 61.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 days lie between 0000-03-01 and 1970-01-01; 719162 between 0001-01-01 and 1970-01-01.
    return era * 146097 + doe - 719468 + 719162;
}

void civilFromDays(std::int64_t dayNumber, int& y, int& m, int& d)
{
    const std::int64_t z = dayNumber - 719162 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = static_cast<int>(z - era * 146097);
    // The year within the 400-year era, 0 to 399, after taking out the leap days; the last day of
    // an era (doe 146096) still gives 399.
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // Undoes the March-based year for January and February.
    y = static_cast<int>(yoe + era * 400) + (m <= 2);
}

// Bounds for fromDayNumber, so addDays and addSeconds that leave years 100 to 9999 give an invalid
// value.
const std::int64_t kMinDay = daysFromCivil(kMinYear, 1, 1);
const std::int64_t kMaxDay = daysFromCivil(kMaxYear, 12, 31);

} // namespace

bool DateTime::isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::daysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second)
{
    // Any field out of range, including February 29 of a non-leap year or second 60, returns
    // without setting m_valid.
    if (year < kMinYear || year > kMaxYear || month < 1 || month > 12 || day < 1
        || day > daysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59
        || second < 0 || second > 59)
        return;
    m_valid = true;
    m_day = daysFromCivil(year, month, day);
    m_second = hour * 3600 + minute * 60 + second;
}

DateTime DateTime::fromDayNumber(std::int64_t dayNumber, int secondOfDay)
{
    DateTime result;
    if (dayNumber < kMinDay || dayNumber > kMaxDay || secondOfDay < 0 || secondOfDay >= kSecondsPerDay)
        return result;
    result.m_valid = true;
    result.m_day = dayNumber;
    result.m_second = secondOfDay;
    return result;
}

DateTime DateTime::fromQDate(const QDate& date)
{
    if (!date.isValid())
        return {};
    return DateTime(date.year(), date.month(), date.day());
}

DateTime DateTime::fromQDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return {};
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    // Milliseconds are dropped, and a year outside 100 to 9999 gives an invalid value.
    return DateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

int DateTime::year() const
{
    if (!m_valid)
        return -1;
    int y, m, d;
    civilFromDays(m_day, y, m, d);
    return y;
}

int DateTime::month() const
{
    if (!m_valid)
        return -1;
    int y, m, d;
    civilFromDays(m_day, y, m, d);
    return m;
}

int DateTime::day() const
{
    if (!m_valid)
        return -1;
    int y, m, d;
    civilFromDays(m_day, y, m, d);
    return d;
}

int DateTime::dayOfWeek() const
{
    if (!m_valid)
        return -1;
    // 0001-01-01 was a Monday (2 in the Sunday-first count).
    return static_cast<int>((m_day + 1) % 7) + 1;
}

int DateTime::dayOfYear() const
{
    if (!m_valid)
        return -1;
    return static_cast<int>(m_day - daysFromCivil(year(), 1, 1)) + 1;
}

DateTime DateTime::date() const
{
    return m_valid ? fromDayNumber(m_day, 0) : DateTime();
}

DateTime DateTime::addDays(std::int64_t days) const
{
    return m_valid ? fromDayNumber(m_day + days, m_second) : DateTime();
}

DateTime DateTime::addSeconds(std::int64_t seconds) const
{
    if (!m_valid)
        return {};
    std::int64_t total = m_second + seconds;
    std::int64_t dayShift = total / kSecondsPerDay;
    total %= kSecondsPerDay;
    // For negative seconds, starting from second 100 and adding -200 gives -100 with a day shift
    // of 0 (division truncates); this step turns that into second 86300 of the day before.
    if (total < 0) {
        total += kSecondsPerDay;
        --dayShift;
    }
    return fromDayNumber(m_day + dayShift, static_cast<int>(total));
}

std::int64_t DateTime::daysTo(const DateTime& other) const
{
    // Gives zero when either side is invalid, the same as for two equal dates.
    return m_valid && other.m_valid ? other.m_day - m_day : 0;
}

QDate DateTime::toQDate() const
{
    if (!m_valid)
        return {};
    int y, m, d;
    civilFromDays(m_day, y, m, d);
    return QDate(y, m, d);
}

QDateTime DateTime::toQDateTime() const
{
    if (!m_valid)
        return {};
    return QDateTime(toQDate(), QTime(hour(), minute(), second()));
}

std::string DateTime::toIsoString() const
{
    if (!m_valid)
        return "invalid";
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year(), month(), day(), hour(),
                  minute(), second());
    return text;
}

bool operator==(const DateTime& a, const DateTime& b)
{
    // Two invalid values compare equal; an invalid and a valid one do not.
    if (!a.m_valid || !b.m_valid)
        return a.m_valid == b.m_valid;
    return a.m_day == b.m_day && a.m_second == b.m_second;
}

std::strong_ordering operator<=>(const DateTime& a, const DateTime& b)
{
    // An invalid value orders before every valid one.
    if (!a.m_valid || !b.m_valid)
        return a.m_valid <=> b.m_valid;
    if (auto c = a.m_day <=> b.m_day; c != 0)
        return c;
    return a.m_second <=> b.m_second;
}

} // namespace platform
