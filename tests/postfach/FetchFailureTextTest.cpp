// The lines of a fetch program's error output as the user reads them: no character that does not
// show, or shows as a blank, keeps a password readable when a server puts it between the
// password's letters, and no control byte makes the bytes around it whole again.
#include "FetchFailureText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using postfach::FetchFailureText;

namespace {

const std::string kPassword = "pw12";

// The password with the separator between two of its letters, and between each two.
std::vector<std::string> separated(const std::string& separator)
{
    return {"pw" + separator + "12", "p" + separator + "w" + separator + "1" + separator + "2"};
}

} // namespace

TEST(FetchFailureText, NoCharacterBetweenItsLettersKeepsThePasswordReadable)
{
    const struct {
        const char* what;
        std::string separator; // UTF-8
    } cases[] = {
        {"soft hyphen U+00AD", "\xC2\xAD"},
        {"combining grapheme joiner U+034F", "\xCD\x8F"},
        {"Hangul choseong filler U+115F", "\xE1\x85\x9F"},
        {"Hangul jungseong filler U+1160", "\xE1\x85\xA0"},
        {"Khmer vowel inherent U+17B4", "\xE1\x9E\xB4"},
        {"Khmer vowel inherent U+17B5", "\xE1\x9E\xB5"},
        {"Mongolian free variation selector U+180B", "\xE1\xA0\x8B"},
        {"Mongolian free variation selector U+180F", "\xE1\xA0\x8F"},
        {"Hangul filler U+3164", "\xE3\x85\xA4"},
        {"halfwidth Hangul filler U+FFA0", "\xEF\xBE\xA0"},
        {"variation selector U+FE00", "\xEF\xB8\x80"},
        {"variation selector U+FE0F", "\xEF\xB8\x8F"},
        {"variation selector U+E0100", "\xF3\xA0\x84\x80"},
        {"variation selector U+E01EF", "\xF3\xA0\x87\xAF"},
        {"tag U+E0001", "\xF3\xA0\x80\x81"},
        {"tag space U+E0020", "\xF3\xA0\x80\xA0"},
        {"cancel tag U+E007F", "\xF3\xA0\x81\xBF"},
        {"unassigned ignorable U+E0FFF", "\xF3\xA0\xBF\xBF"},
        {"unassigned ignorable U+FFF0", "\xEF\xBF\xB0"},
        {"musical symbol begin beam U+1D173", "\xF0\x9D\x85\xB3"},
        {"musical symbol end phrase U+1D17A", "\xF0\x9D\x85\xBA"},
        {"shorthand format letter overlap U+1BCA0", "\xF0\x9B\xB2\xA0"},
        {"shorthand format up step U+1BCA3", "\xF0\x9B\xB2\xA3"},
        {"Arabic letter mark U+061C", "\xD8\x9C"},
        {"combining acute accent U+0301 (Mn)", "\xCC\x81"},
        {"combining enclosing circle U+20DD (Me)", "\xE2\x83\x9D"},
        {"Devanagari sign visarga U+0903 (Mc)", "\xE0\xA4\x83"},
        {"no-break space U+00A0", "\xC2\xA0"},
        {"Ogham space mark U+1680", "\xE1\x9A\x80"},
        {"em space U+2003", "\xE2\x80\x83"},
        {"narrow no-break space U+202F", "\xE2\x80\xAF"},
        {"medium mathematical space U+205F", "\xE2\x81\x9F"},
        {"ideographic space U+3000", "\xE3\x80\x80"},
        {"paragraph separator U+2029", "\xE2\x80\xA9"},
        // Format characters that are not default-ignorable; Qt draws U+FFF9-FFFB with no width.
        {"interlinear annotation anchor U+FFF9 (Cf)", "\xEF\xBF\xB9"},
        {"interlinear annotation separator U+FFFA (Cf)", "\xEF\xBF\xBA"},
        {"interlinear annotation terminator U+FFFB (Cf)", "\xEF\xBF\xBB"},
        {"Arabic number sign U+0600 (Cf)", "\xD8\x80"},
        {"Arabic end of ayah U+06DD (Cf)", "\xDB\x9D"},
        {"Syriac abbreviation mark U+070F (Cf)", "\xDC\x8F"},
        {"Arabic pound mark above U+0890 (Cf)", "\xE0\xA2\x90"},
        {"Arabic disputed end of ayah U+08E2 (Cf)", "\xE0\xA3\xA2"},
        {"Kaithi number sign U+110BD (Cf)", "\xF0\x91\x82\xBD"},
        {"Egyptian hieroglyph vertical joiner U+13430 (Cf)", "\xF0\x93\x90\xB0"},
        // Drawn blank by their definition.
        {"braille pattern blank U+2800", "\xE2\xA0\x80"},
        {"musical symbol null notehead U+1D159", "\xF0\x9D\x85\x99"},
        {"object replacement character U+FFFC", "\xEF\xBF\xBC"},
        // Drawn as the font decides.
        {"private use U+E000", "\xEE\x80\x80"},
        {"private use U+F0000", "\xF3\xB0\x80\x80"},
        {"unassigned U+0378", "\xCD\xB8"},
        {"noncharacter U+FFFF", "\xEF\xBF\xBF"},
    };
    for (const auto& c : cases) {
        for (const std::string& echoed : separated(c.separator)) {
            EXPECT_EQ(FetchFailureText::lastLines("login with " + echoed + " refused\n", kPassword),
                      "login with *** refused\n")
                << c.what;
        }
    }
}

// A control byte inside the bytes of an invisible character: removing it must not join the
// bytes around it into that character.
TEST(FetchFailureText, AControlByteInsideACharacterDoesNotRebuildItWhenRemoved)
{
    const struct {
        const char* what;
        std::string line;
        std::string rebuilt; // what must not appear
    } cases[] = {
        {"zero-width space", "pw\xE2\x80\x01\x8B" "12", "\xE2\x80\x8B"},
        {"zero-width space, the control byte after its first byte", "pw\xE2\x01\x80\x8B" "12", "\xE2\x80\x8B"},
        {"right-to-left override", "pw\xE2\x80\x01\xAE" "12", "\xE2\x80\xAE"},
        {"C1 control sequence introducer", "pw\xC2\x01\x9B" "12", "\xC2\x9B"},
        {"line separator", "pw\xE2\x80\x01\xA8" "12", "\xE2\x80\xA8"},
    };
    for (const auto& c : cases) {
        const std::string shown = FetchFailureText::lastLines("login with " + c.line + " refused\n", kPassword);
        EXPECT_EQ(shown, "login with *** refused\n") << c.what;
        EXPECT_EQ(shown.find(c.rebuilt), std::string::npos) << c.what;
    }
}

// What a line shows where no password stands in it.
TEST(FetchFailureText, ALineShowsItsVisibleCharactersWithEverySpaceABlank)
{
    const struct {
        const char* what;
        std::string line;
        std::string shown;
    } cases[] = {
        {"spaces of every width", "Fehler\xC2\xA0" "bei\xE2\x80\x83Zeile\xE3\x80\x80" "3", "Fehler bei Zeile 3"},
        {"a byte that is no character", "Antwort \xFF vom Server", "Antwort \xEF\xBF\xBD vom Server"},
        {"a combining mark", "Caf" "e\xCC\x81", "Cafe"},
        {"a format character", "Nummer \xD8\x80" "42", "Nummer 42"},
        {"a character drawn blank", "Fehler\xE2\xA0\x80" "3", "Fehler 3"},
        {"a private-use character", "Antwort \xEE\x80\x80", "Antwort \xEF\xBF\xBD"},
        {"blanks and invisible characters at both ends", "\xE2\x80\x8B\xC2\xA0 Zeile \xE2\x80\xA9\xC2\xAD", "Zeile"},
        {"the password's letters with another between them",
         "pw\xC2\xAD" "13 und p-w12", "pw13 und p-w12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FetchFailureText::withoutPasswords(c.line, kPassword), c.shown) << c.what;
}
