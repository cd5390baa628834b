#include "platform/Numbers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace platform {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view skipBlanks(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return text.substr(i);
}

// The longest prefix of text that reads as a decimal floating-point number, as strtod in the
// "C" locale would take it (sign, digits, one point, exponent only when digits follow).
std::size_t numberPrefix(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
                ++j;
            i = j;
        }
    }
    return i;
}

// For a number out of the range of double (as numberPrefix takes it): true when it is too large,
// false when it is too small, judged by the decimal exponent of its first non-zero digit.
bool beyondLargest(std::string_view number)
{
    constexpr long kExponentLimit = 1L << 40; // far beyond any double, far below overflow
    long order = 0;
    bool seenDigit = false;
    bool afterPoint = false;
    std::size_t i = number.front() == '-' || number.front() == '+' ? 1 : 0;
    for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
        if (number[i] == '.') {
            afterPoint = true;
        } else if (seenDigit) {
            order += afterPoint ? 0 : 1;
        } else if (number[i] != '0') {
            seenDigit = true;
            order -= afterPoint ? 1 : 0;
        } else if (afterPoint) {
            --order;
        }
    }
    long exponent = 0;
    if (i < number.size()) {
        const bool negative = i + 1 < number.size() && number[i + 1] == '-';
        for (++i; i < number.size(); ++i) {
            if (number[i] >= '0' && number[i] <= '9')
                exponent = std::min(exponent * 10 + (number[i] - '0'), kExponentLimit);
        }
        if (negative)
            exponent = -exponent;
    }
    return order + exponent > 0;
}

} // namespace

std::string Numbers::format(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, 17);
    // The largest double has 309 integer digits; infinities and NaN come out as "inf"/"nan".
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return "0";
    return std::string(buffer, result.ptr);
}

std::string Numbers::formatInt(long long value)
{
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

double Numbers::parseDouble(std::string_view text)
{
    double value = 0.0;
    readDouble(text, value);
    return value;
}

bool Numbers::readDouble(std::string_view text, double& value)
{
    value = 0.0;
    text = skipBlanks(text);
    const std::size_t len = numberPrefix(text);
    if (len == 0)
        return false;
    std::string_view number = text.substr(0, len);
    if (number.front() == '+')
        number.remove_prefix(1);
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars tells an overflow and an underflow alike and leaves the value; as strtod, an
    // overflow gives the signed infinity and an underflow the signed zero (a value that still
    // fits as a denormal is read as such, without an error).
    if (result.ec == std::errc::result_out_of_range) {
        const double magnitude = beyondLargest(number) ? HUGE_VAL : 0.0;
        value = number.front() == '-' ? -magnitude : magnitude;
    }
    return true;
}

long Numbers::parseInt(std::string_view text)
{
    // As strtol reads the leading part of a text: one optional sign, then digits.
    text = skipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The magnitude may reach one beyond the largest long, the lowest long's.
    const unsigned long limit = negative ? static_cast<unsigned long>(std::numeric_limits<long>::max()) + 1UL
                                         : static_cast<unsigned long>(std::numeric_limits<long>::max());
    unsigned long magnitude = 0;
    bool clamped = false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        const auto digit = static_cast<unsigned long>(c - '0');
        if (clamped || magnitude > (limit - digit) / 10) {
            clamped = true;
            continue;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (clamped)
        return negative ? std::numeric_limits<long>::min() : std::numeric_limits<long>::max();
    if (!negative)
        return static_cast<long>(magnitude);
    return magnitude == limit ? std::numeric_limits<long>::min() : -static_cast<long>(magnitude);
}

std::string Numbers::toDisplay(std::string text)
{
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

std::string Numbers::formatDisplay(double value, int decimals)
{
    return toDisplay(format(value, decimals));
}

double Numbers::parseTyped(std::string_view text)
{
    std::string copy(text);
    std::replace(copy.begin(), copy.end(), ',', '.');
    return parseDouble(copy);
}

} // namespace platform
