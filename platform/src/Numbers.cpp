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
    if (result.ec == std::errc::result_out_of_range)
        value = number.front() == '-' ? -HUGE_VAL : HUGE_VAL;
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
