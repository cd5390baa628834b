#pragma once
// Numbers inside data-file fields, read and written without the process locale.
// Reading follows the C library's rules for a leading number (blanks skipped, an optional
// sign, reading stops at the first character that cannot continue it, no number gives 0)
// but works on a view of the line without copying it: the logger's day files hold
// over a million numbers.

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class FieldNumbers {
public:
    static double readDouble(std::string_view text)
    {
        const char* stop = nullptr;
        return readDoubleAt(text.data(), text.data() + text.size(), stop);
    }

    static int readInt(std::string_view text)
    {
        const char* stop = nullptr;
        return readIntAt(text.data(), text.data() + text.size(), stop);
    }

    // The leading number of [first, last); stop is set behind it (to first when none).
    static double readDoubleAt(const char* first, const char* last, const char*& stop)
    {
        const char* start = skipBlanksAndPlus(first, last);
        double value = 0.0;
        if (plainDecimal(start, last, value, stop))
            return value;
        const auto result = std::from_chars(start, last, value);
        if (result.ec != std::errc()) {
            stop = first;
            return 0.0;
        }
        stop = result.ptr;
        return value;
    }

    // A field that is exactly the logger's usual number form, "ddd.ddd", "ddd" or either with a
    // leading minus, at most eight characters behind the sign: the value, as readDoubleAt gives
    // it, and true. Looks at the eight bytes from the first digit at once, so they must lie
    // before bufferEnd; false for anything else (the caller then reads the field as usual).
    static bool readShortDecimal(const char* first, const char* last, const char* bufferEnd, double& value)
    {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        const bool negative = first != last && *first == '-';
        const char* start = negative ? first + 1 : first;
        const auto length = last - start;
        if (length < 1 || length > 8 || bufferEnd - start < 8)
            return false;
        std::uint64_t bytes = 0;
        std::memcpy(&bytes, start, sizeof bytes);
        const std::uint64_t inField = ~std::uint64_t{0} >> (8 * (8 - length));
        // Digits become 0 to 9; any other byte has a bit in its high half, then or after adding 6.
        std::uint64_t digits = (bytes ^ 0x3030303030303030u) & inField;
        const std::uint64_t notDigit = (digits | (digits + 0x0606060606060606u)) & 0xF0F0F0F0F0F0F0F0u & inField;
        auto count = length;
        int decimals = 0;
        if (notDigit != 0) {
            const int point = __builtin_ctzll(notDigit) / 8;
            const std::uint64_t pointByte = std::uint64_t{0xFF} << (8 * point);
            if (start[point] != '.' || (notDigit & ~pointByte) != 0 || length == 1)
                return false;
            // The digits behind the point move down by one byte, onto it.
            const std::uint64_t before = digits & ((std::uint64_t{1} << (8 * point)) - 1);
            const std::uint64_t behind = point == 7 ? 0 : (digits >> (8 * (point + 1))) << (8 * point);
            digits = before | behind;
            count = length - 1;
            decimals = static_cast<int>(count) - point;
        }
        // The first digit is the highest: with zeros in front, the eight bytes read as a number
        // two, four and eight digits at a time.
        digits <<= 8 * (8 - count);
        digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFu;
        digits = (digits * 100 + (digits >> 16)) & 0x0000FFFF0000FFFFu;
        digits = (digits * 10000 + (digits >> 32)) & 0xFFFFFFFFu;
        const double magnitude = static_cast<double>(digits) / PowersOfTen[decimals];
        value = negative ? -magnitude : magnitude;
        return true;
#else
        (void)first;
        (void)last;
        (void)bufferEnd;
        (void)value;
        return false;
#endif
    }

    static int readIntAt(const char* first, const char* last, const char*& stop)
    {
        const char* start = skipBlanksAndPlus(first, last);
        int value = 0;
        const auto result = std::from_chars(start, last, value);
        if (result.ec != std::errc()) {
            stop = first;
            return 0;
        }
        stop = result.ptr;
        return value;
    }

    // Appends "%.3f" of the value.
    static void appendFixed3(std::string& out, double value)
    {
        char buffer[400];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
        out.append(buffer, result.ptr);
    }

    // Appends "%d" of the value.
    static void appendInt(std::string& out, long long value)
    {
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out.append(buffer, result.ptr);
    }

    // Appends the value with at least two digits ("05", "12", "123").
    static void appendTwoDigits(std::string& out, int value)
    {
        if (value >= 0 && value < 10)
            out.push_back('0');
        appendInt(out, value);
    }

private:
    // The common "-123.456" without exponent, at most 15 digits and 22 decimals: the digits
    // as an integer divided by a power of ten are exact operands, so the one division is
    // correctly rounded and gives what from_chars gives. False leaves the rest to from_chars.
    static constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

    static bool plainDecimal(const char* position, const char* last, double& value, const char*& stop)
    {
        const bool negative = position != last && *position == '-';
        if (negative)
            ++position;
        std::uint64_t digits = 0;
        int count = 0;
        int decimals = 0;
        bool point = false;
        for (; position != last; ++position) {
            const char c = *position;
            if (c >= '0' && c <= '9') {
                digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
                ++count;
                decimals += point ? 1 : 0;
            } else if (c == '.' && !point) {
                point = true;
            } else {
                break;
            }
        }
        if (count == 0 || count > 15 || decimals > 22)
            return false;
        if (position != last && (*position == 'e' || *position == 'E'))
            return false;
        const double magnitude = static_cast<double>(digits) / PowersOfTen[decimals];
        value = negative ? -magnitude : magnitude;
        stop = position;
        return true;
    }

    static const char* skipBlanksAndPlus(const char* position, const char* last)
    {
        while (position != last && isBlank(*position))
            ++position;
        // from_chars takes a minus but no plus; a plus before a minus is no number.
        if (position != last && *position == '+' && position + 1 != last && position[1] != '-')
            ++position;
        return position;
    }

    static bool isBlank(char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    }
};
