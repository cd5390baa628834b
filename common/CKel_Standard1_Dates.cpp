// CKel_Standard1: date and calendar texts and the field reader.
#include "CKel_Standard1.h"

#include "FieldReader.h"

#include <cctype>
#include <climits>
#include <cstdio>

namespace {

// Indexed by month minus 1; "März" is stored as UTF-8 bytes.
const char* const kMonthLong[12] = {"Januar", "Februar", "M\xC3\xA4rz", "April", "Mai", "Juni",
                                    "Juli", "August", "September", "Oktober", "November",
                                    "Dezember"};
const char* const kMonthShort[12] = {"Jan.", "Feb.", "Mrz.", "Apr.", "Mai", "Jun.",
                                     "Jul.", "Aug.", "Sept.", "Okt.", "Nov.", "Dez."};
// Indexed by day minus 1 with Sunday as day 1, the numbering GetWeekdayName uses.
const char* const kWeekdayLong[7] = {"Sonntag", "Montag", "Dienstag", "Mittwoch",
                                     "Donnerstag", "Freitag", "Samstag"};
const char* const kWeekdayShort[7] = {"So.", "Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa."};

// Like atoi: leading white space skipped, an optional sign, then the leading digits; no digits
// give 0. Values beyond the int range are clamped (they fail the range checks anyway).
int readLeadingInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    // Once past INT_MAX the value is pinned at INT_MAX + 1, so further digits cannot overflow long
    // long; after the sign that becomes INT_MIN for "-" or is clamped to INT_MAX.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

bool CKel_Standard1::GetMonthName(std::string& out, int month, bool shortForm)
{
    if (month < 1 || month > 12)
        return false;
    // out is written only for a valid month, so a caller's default survives a false result.
    out = shortForm ? kMonthShort[month - 1] : kMonthLong[month - 1];
    return true;
}

bool CKel_Standard1::GetWeekdayName(std::string& out, int day, bool shortForm)
{
    if (day < 1 || day > 7)
        return false;
    out = shortForm ? kWeekdayShort[day - 1] : kWeekdayLong[day - 1];
    return true;
}

int CKel_Standard1::GetDaysInMonth(const platform::DateTime& date)
{
    if (!date.isValid())
        return -1;
    const int month = date.month();
    // A second check on the month before it is passed to daysInMonth.
    if (month < 1 || month > 12)
        return -1;
    return platform::DateTime::daysInMonth(date.year(), month);
}

bool CKel_Standard1::FormatDate(const platform::DateTime& date, std::string& out)
{
    if (!date.isValid()) {
        out.clear();
        return true;
    }
    char buffer[32];
    // The year is not padded: year 206 gives "05.03.206".
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%d", date.day(), date.month(), date.year());
    out = buffer;
    return true;
}

bool CKel_Standard1::FormatDateLong(const platform::DateTime& date, std::string& out)
{
    if (!date.isValid()) {
        out.clear();
        return true;
    }
    std::string weekday;
    // The result is not checked: a day number outside 1-7 leaves weekday empty, and out then
    // begins with the blank.
    GetWeekdayName(weekday, date.dayOfWeek(), true);
    std::string shortForm;
    FormatDate(date, shortForm);
    out = weekday + " " + shortForm;
    return true;
}

bool CKel_Standard1::ParseDate(std::string_view text, platform::DateTime& date)
{
    std::string dayText, monthText, yearText;
    // Fields split at "."; "5.3.2006\n" gives "5", "3" and "2006\n", and readLeadingInt drops the
    // line end.
    if (!GetToken(text, ".", 1, dayText) || !GetToken(text, ".", 2, monthText)
        || !GetToken(text, ".", 3, yearText))
        return false;
    const int day = readLeadingInt(dayText);
    const int month = readLeadingInt(monthText);
    const int year = readLeadingInt(yearText);
    // Rough range checks only; 31.2.2006 passes here and is refused by isValid below.
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 0)
        return false;
    // A day the month does not have, or a year outside the date type's range, gives an
    // invalid value: refused, so no caller ever stores an invalid date from a text.
    const platform::DateTime parsed(year, month, day, 0, 0, 0);
    if (!parsed.isValid())
        return false;
    date = parsed;
    return true;
}

bool CKel_Standard1::ParseDateLong(std::string_view text, platform::DateTime& date)
{
    std::string day, month, year;
    if (!GetToken(text, ".", 2, day) || !GetToken(text, ".", 3, month)
        || !GetToken(text, ".", 4, year))
        return false;
    // "So. 01.02.2006" splits into "So", " 01", "02" and "2006"; fields 2-4 rejoin as "
    // 01.02.2006", and readLeadingInt skips the leading blank.
    return ParseDate(day + "." + month + "." + year, date);
}

bool CKel_Standard1::GetToken(std::string_view text, std::string_view separator, int n,
                              std::string& out)
{
    // The rest begins behind the whole separator.
    return common_detail::readField(text, separator, n, out, 0);
}
