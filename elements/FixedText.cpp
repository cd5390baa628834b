#include "FixedText.h"

namespace layoutor {

std::size_t utf8PrefixLength(std::string_view text, std::size_t maxBytes)
{
    // Stop at an embedded terminator, as a C text would.
    const std::size_t terminator = text.find('\0');
    if (terminator != std::string_view::npos)
        text = text.substr(0, terminator);
    if (text.size() <= maxBytes)
        return text.size();
    std::size_t length = maxBytes;
    // Step back over continuation bytes (10xxxxxx) so that no character is cut in half.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return length;
}

} // namespace layoutor
