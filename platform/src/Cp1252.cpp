/*
 * Converts between Windows-1252 bytes and UTF-8. Bytes below 0x80 stay as they are, bytes 0xA0 to
 * 0xFF equal their own code points, and bytes 0x80 to 0x9F go through kHigh in both directions.
 * fromUtf8 passes bytes that do not decode through unchanged and writes '?' for a code point that
 * has no byte.
 */
#include "platform/Cp1252.h"

#include "platform/Utf8.h"

#include <array>
#include <cstdint>

namespace platform {
namespace {

// Code points of the bytes 0x80..0x9F; 0 marks the five bytes Windows-1252 leaves undefined,
// which are passed through as the C1 control of the same number.
constexpr std::array<std::uint16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes one code point as 1 to 4 UTF-8 bytes: the lead byte marks the length and each following
// byte carries six bits, so 0xE9 becomes 0xC3 0xA9.
void appendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string Cp1252::toUtf8(std::string_view cp1252)
{
    std::string out;
    // Leaves room for about one multi-byte character in eight before the string must grow.
    out.reserve(cp1252.size() + cp1252.size() / 8);
    for (char c : cp1252) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else if (b < 0xA0)
            appendUtf8(out, kHigh[b - 0x80] ? kHigh[b - 0x80] : b);
        else
            appendUtf8(out, b);
    }
    return out;
}

int Cp1252::encodeChar(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    // Searches the 32 high bytes in order; an undefined slot matches only the C1 control of its
    // own number, so such bytes come back unchanged after toUtf8.
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == cp || (kHigh[i] == 0 && cp == 0x80u + i))
            return 0x80 + i;
    }
    return -1;
}

std::string Cp1252::fromUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += utf8[i++];
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = Utf8::decode(utf8, i, cp);
        if (len == 0) {
            out += utf8[i++];  // not UTF-8: keep the byte as it is
            continue;
        }
        const int byte = encodeChar(cp);
        out += byte < 0 ? '?' : static_cast<char>(byte);
        i += len;
    }
    return out;
}

} // namespace platform
