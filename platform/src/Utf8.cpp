/*
 * Checks UTF-8 by decoding one code point at a time: decode returns the byte length of the
 * sequence at i, or 0 for anything malformed, and isValid steps through the text by those lengths,
 * failing at the first 0.
 */
#include "platform/Utf8.h"

namespace platform {

std::size_t Utf8::decode(std::string_view text, std::size_t i, char32_t& cp)
{
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t len = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        // Continuation bytes 0x80 to 0xBF, the overlong leads 0xC0 and 0xC1 and leads above 0xF4
        // cannot start a sequence.
        return 0;
    }
    if (i + len > text.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong 3- and 4-byte forms, values past 0x10FFFF and surrogates; for example E0 80
    // 80 decodes to 0, which is below 0x800.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))
        || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

bool Utf8::isValid(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t len = decode(text, i, cp);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

} // namespace platform
