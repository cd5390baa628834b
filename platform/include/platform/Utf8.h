#pragma once
// Walking UTF-8 text one code point at a time.

#include <cstddef>
#include <string_view>

namespace platform {

class Utf8 {
public:
    // Decodes the sequence starting at text[i] into cp and returns its length; 0 when the
    // bytes there are not well-formed UTF-8 (overlong forms and surrogates included).
    static std::size_t decode(std::string_view text, std::size_t i, char32_t& cp);
    static bool isValid(std::string_view text);
};

} // namespace platform
