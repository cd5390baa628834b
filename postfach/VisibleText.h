#pragma once
// One line of another program's output as a message shows it. The bytes are read as UTF-8 first
// (a byte that is no part of a whole character becomes U+FFFD), so that removing a character can
// never join the bytes around it into a new one. Then, in one pass over the characters, every
// control character (C0, DEL, C1), every format character (general category Cf: zero-width and
// joining characters, bidi controls, the soft hyphen, tags, the interlinear annotation marks
// U+FFF9-FFFB, the Arabic number signs U+0600-0605, the Egyptian hieroglyph format controls, ...),
// every other default-ignorable character (fillers, variation selectors) and every combining mark
// is removed. A tab, every space, the line and paragraph separators and the characters Unicode
// defines as drawn blank (U+2800 braille pattern blank, U+1D159 musical symbol null notehead,
// U+FFFC object replacement, which Qt draws as nothing) become a blank. An unassigned or
// private-use character, whose drawing only the font decides (a blank glyph is possible), becomes
// U+FFFD. So nothing can hide between other characters, reorder the line or start a new one, and
// every character left draws ink. Blanks at both ends are cut.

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
    static bool isReplaced(char32_t c);
};

} // namespace postfach
