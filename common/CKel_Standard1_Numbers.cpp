// CKel_Standard1: number texts.
#include "CKel_Standard1.h"

// Writes value as text exactly width characters wide, with zeros between the sign and the digits.
// For example, -42 with width 5 gives digits "42" and length 3, so out becomes "-0042". A negative
// width, or a text longer than width, returns false and leaves out empty.
bool CKel_Standard1::NumberToPaddedText(std::int64_t value, int width, std::string& out)
{
    out.clear();
    std::string digits = std::to_string(value);
    const bool negative = value < 0;
    // Dropping the sign from the text, rather than negating value, also works for the smallest
    // int64 value, which has no positive counterpart.
    if (negative)
        digits.erase(0, 1);
    const std::size_t length = digits.size() + (negative ? 1 : 0);
    if (width < 0 || length > static_cast<std::size_t>(width))
        return false;
    // A character, not a C string: GCC 12 takes assigning the literal for an overlapping copy
    // (-Wrestrict).
    if (negative)
        out.push_back('-');
    out.append(static_cast<std::size_t>(width) - length, '0');
    out += digits;
    return true;
}

std::uint64_t CKel_Standard1::HexTextToNumber(std::string_view text)
{
    std::uint64_t value = 0;
    // At most 16 hex digits are read, and reading stops at the first other character. "1fZ" gives
    // 31, and empty text gives 0.
    for (std::size_t i = 0; i < text.size() && i < 16; ++i) {
        const char c = text[i];
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

void CKel_Standard1::NumberToHexText(std::string& out, std::int64_t value)
{
    static const char kDigits[] = "0123456789ABCDEF";
    out.clear();
    // Zero and negative values leave out empty, and 255 gives "FF".
    for (auto rest = static_cast<std::uint64_t>(value > 0 ? value : 0); rest != 0; rest >>= 4)
        out.insert(out.begin(), kDigits[rest & 0xF]);
}
