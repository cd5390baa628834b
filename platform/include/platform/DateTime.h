#pragma once
// A naive local date and time with a valid/invalid status, years 100 to 9999.
// Days are counted on the proleptic Gregorian calendar; no time zone is involved.

#include <compare>
#include <cstdint>
#include <string>

class QDate;
class QDateTime;

namespace platform {

class DateTime {
public:
    // An invalid date-time.
    DateTime() = default;
    // Invalid when the parts do not give an existing day and time in years 100..9999.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    static DateTime fromQDate(const QDate& date);
    static DateTime fromQDateTime(const QDateTime& dateTime);
    // Days since 1-1-1 of the proleptic Gregorian calendar plus seconds of that day.
    static DateTime fromDayNumber(std::int64_t dayNumber, int secondOfDay = 0);

    bool isValid() const { return m_valid; }
    int year() const;
    int month() const;
    int day() const;
    int hour() const { return m_valid ? m_second / 3600 : -1; }
    int minute() const { return m_valid ? (m_second / 60) % 60 : -1; }
    int second() const { return m_valid ? m_second % 60 : -1; }
    // 1 = Sunday ... 7 = Saturday; -1 for an invalid date.
    int dayOfWeek() const;
    int dayOfYear() const;

    // Midnight of the same day.
    DateTime date() const;
    // Invalid when the result leaves the years 100..9999 or this is invalid.
    DateTime addDays(std::int64_t days) const;
    DateTime addSeconds(std::int64_t seconds) const;
    // Whole days from this date to other (times of day ignored); 0 when either is invalid.
    std::int64_t daysTo(const DateTime& other) const;

    std::int64_t dayNumber() const { return m_day; }
    int secondOfDay() const { return m_second; }

    QDate toQDate() const;
    QDateTime toQDateTime() const;
    // "YYYY-MM-DD hh:mm:ss", for traces and test messages; "invalid" when invalid.
    std::string toIsoString() const;

    // Invalid date-times sort before valid ones and equal each other.
    friend bool operator==(const DateTime& a, const DateTime& b);
    friend std::strong_ordering operator<=>(const DateTime& a, const DateTime& b);

    static bool isLeapYear(int year);
    static int daysInMonth(int year, int month);

private:
    bool m_valid = false;
    std::int64_t m_day = 0;
    int m_second = 0;
};

} // namespace platform
