#pragma once
// One line of another program's output as a message shows it. The bytes are read as UTF-8 first
// (a byte that is no part of a whole character becomes U+FFFD), so that removing a character can
// never join the bytes around it into a new one. Then, in one pass over the characters, every
// control character (C0, DEL, C1), every default-ignorable character (zero-width and joining
// characters, bidi controls, the soft hyphen, fillers, variation selectors, tags) and every
// combining mark is removed, and a tab, every space and the line and paragraph separators become
// a blank: nothing can hide between other characters, reorder the line or start a new one.
// Blanks at both ends are cut.

#include <string>
#include <string_view>

namespace postfach {

class VisibleText {
public:
    static std::string line(std::string_view bytes);

    static constexpr const char* kReplacement = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

private:
    static bool isDefaultIgnorable(char32_t c);
    static bool isRemoved(char32_t c);
    static bool isBlank(char32_t c);
};

} // namespace postfach
