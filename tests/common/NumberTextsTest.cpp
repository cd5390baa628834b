// Number texts and the two sorts of string lists.
#include "CKel_Standard1.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(NumberTexts, PaddedText)
{
    // One row per call: the value, the requested width, whether the call succeeds, and the text
    // expected in out afterwards.
    struct Case {
        std::int64_t value;
        int width;
        bool ok;
        const char* text;
    };
    // The width counts every character, the sign included: 123456 has 6 digits and fails at width
    // 5, -12345 needs 6 characters and fails too, while -5 fits into 4 as "-005". Width 0 fails
    // even for the value 0, and every failure leaves out empty.
    const Case cases[] = {
        {42, 5, true, "00042"},
        {123456, 5, false, ""},
        {12345, 5, true, "12345"},
        {0, 1, true, "0"},
        {0, 0, false, ""},
        // The whole 64-bit value, not its lower 32 bits ("-1294967296").
        {3000000000LL, 12, true, "003000000000"},
        {LLONG_MIN, 20, true, "-9223372036854775808"},
        // The sign stands before the zeros.
        {-5, 4, true, "-005"},
        {-12345, 5, false, ""},
    };
    for (const Case& c : cases) {
        // Starts non-empty so each row shows the call overwrites out, also with an empty text when
        // it fails.
        std::string out = "alt";
        EXPECT_EQ(CKel_Standard1::NumberToPaddedText(c.value, c.width, out), c.ok) << c.value;
        EXPECT_EQ(out, c.text) << c.value << " width " << c.width;
    }
}

TEST(NumberTexts, HexadecimalBothWays)
{
    // Reading stops at the first character that is no hex digit and ignores case: "1aF" is 1*256 +
    // 10*16 + 15 = 431, "12G4" reads only "12" (18), "ff ff" reads only the first "ff" (255), and
    // a text with no leading digit gives 0.
    const std::pair<const char*, std::uint64_t> read[] = {
        {"1aF", 431}, {"12G4", 18}, {"", 0}, {"xyz", 0}, {"ff ff", 255},
        {"FFFFFFFFFFFFFFFF", ULLONG_MAX},
        // Only 16 digits count.
        {"123456789ABCDEF01", 0x123456789ABCDEF0ULL},
    };
    for (const auto& [text, value] : read)
        EXPECT_EQ(CKel_Standard1::HexTextToNumber(text), value) << text;

    // Written in upper case with no leading zeros, so 0 writes an empty text and out is replaced,
    // not appended to.
    const std::pair<std::int64_t, const char*> written[] = {
        {255, "FF"}, {16, "10"}, {0, ""}, {LLONG_MAX, "7FFFFFFFFFFFFFFF"}, {0xABC, "ABC"},
    };
    for (const auto& [value, text] : written) {
        std::string out = "alt";
        CKel_Standard1::NumberToHexText(out, value);
        EXPECT_EQ(out, text) << value;
    }
}

// Sorts a copy with the chosen sort, checks that the sort reports success and returns the result
// for comparison.
std::vector<std::string> sorted(std::vector<std::string> list, bool natural)
{
    EXPECT_TRUE(natural ? CKel_Standard1::SortStringsNatural(list) : CKel_Standard1::SortStrings(list));
    return list;
}

using List = std::vector<std::string>;

TEST(Sorting, AlphabeticalIgnoringCaseAndStable)
{
    // Case is ignored and entries that compare equal keep their input order, so "apple" stays
    // before "Apple" when given first. An umlaut sorts next to its base letter, so "Äpfel" follows
    // "apfel" and "Öl" follows "Ofen".
    const std::pair<List, List> cases[] = {
        {{"banana", "Apple", "cherry", "apple"}, {"Apple", "apple", "banana", "cherry"}},
        {{"apple", "Apple"}, {"apple", "Apple"}},
        {{"Zebra", "Äpfel", "apfel", "Ofen", "Öl"}, {"apfel", "Äpfel", "Ofen", "Öl", "Zebra"}},
        // Digits compare as characters here.
        {{"item10", "item2"}, {"item10", "item2"}},
        {{}, {}},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(sorted(input, false), expected);
}

TEST(Sorting, NaturalComparesNumbersByValue)
{
    // Runs of digits compare by their numeric value: 2 < 10, so "item2" precedes "item10". In the
    // version case "9" < "10" places both "v1.9" texts before "v1.10", and the shorter "v1.9"
    // comes first.
    const std::pair<List, List> cases[] = {
        {{"item10", "item2", "Item1"}, {"Item1", "item2", "item10"}},
        // A text before its continuations with a number.
        {{"item2", "item"}, {"item", "item2"}},
        // Equal values keep their order.
        {{"a01", "a1"}, {"a01", "a1"}},
        {{"a1", "a01"}, {"a1", "a01"}},
        {{"v1.10", "v1.9", "v1.9.1"}, {"v1.9", "v1.9.1", "v1.10"}},
        // Runs longer than 20 digits still compare by value.
        {{"x100000000000000000000", "x99999999999999999999"},
         {"x99999999999999999999", "x100000000000000000000"}},
        {{"b", "Ä2", "a10"}, {"Ä2", "a10", "b"}},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(sorted(input, true), expected);
}

} // namespace
