// The two field readers.
#include "CKel_Standard1.h"
#include "CTokenizer.h"

#include <gtest/gtest.h>

namespace {

struct Row {
    const char* text;
    const char* separator;
    int n;
    bool result;
    const char* out; // expected out; the initial out is "<alt>"
};

// Every documented row; both readers agree on one-character separators.
const Row kRows[] = {
    {"a;b;c\n", ";", 1, true, "a"},
    {"a;b;c\n", ";", 2, true, "b"},
    {"a;b;c\n", ";", 3, true, "c"},        // the last field loses its line end
    {"a;b;c\n", ";", 4, false, "c"},       // missing field: false, out holds the last field
    {"a;;b", ";", 2, true, ""},            // empty middle field
    {"a;;b", ";", 3, true, "b"},
    {"a;b;", ";", 3, false, "b"},          // empty last field: false
    {"a;b;\n", ";", 3, true, ""},          // last field that is only the line end
    {"a;b", ";", 0, true, "<alt>"},        // n <= 0: true, out unchanged
    {"a;b", ";", -3, true, "<alt>"},
    {"", ";", 1, false, "<alt>"},          // no field at all
    {"abc", ";", 1, true, "abc"},
    {"a\nb\n;c", ";", 1, true, "a\nb\n"},  // line feeds stay inside a field ended by a separator
    {"x;a\nb\n", ";", 2, true, "ab"},      // ... and go from the last field
    {"a;b", "", 1, false, "<alt>"},        // empty separator: false
    {"1.2.2006", ".", 3, true, "2006"},
    {";", ";", 1, true, ""},
    {";", ";", 2, false, ""},
};

TEST(FieldReaders, EveryDocumentedRow)
{
    for (const Row& row : kRows) {
        std::string out = "<alt>";
        EXPECT_EQ(CTokenizer::GetToken(row.text, row.separator, row.n, out), row.result)
            << "CTokenizer " << row.text << " n=" << row.n;
        EXPECT_EQ(out, row.out) << "CTokenizer " << row.text << " n=" << row.n;
        out = "<alt>";
        EXPECT_EQ(CKel_Standard1::GetToken(row.text, row.separator, row.n, out), row.result)
            << "CKel_Standard1 " << row.text << " n=" << row.n;
        EXPECT_EQ(out, row.out) << "CKel_Standard1 " << row.text << " n=" << row.n;
    }
}

TEST(FieldReaders, LongSeparatorDiffersBetweenTheTwo)
{
    std::string out;
    EXPECT_TRUE(CKel_Standard1::GetToken("x::y", "::", 2, out));
    EXPECT_EQ(out, "y");
    EXPECT_TRUE(CTokenizer::GetToken("x::y", "::", 2, out));
    EXPECT_EQ(out, ":y");
    EXPECT_TRUE(CKel_Standard1::GetToken("x::y", "::", 1, out));
    EXPECT_EQ(out, "x");
    EXPECT_TRUE(CKel_Standard1::GetToken("a<->b<->c", "<->", 3, out));
    EXPECT_EQ(out, "c");
}

TEST(FieldReaders, FieldsOfAnyLength)
{
    const std::string big(5000, 'x');
    const std::string text = "kurz;" + big + ";" + big + "y\n";
    std::string out;
    EXPECT_TRUE(CTokenizer::GetToken(text, ";", 2, out));
    EXPECT_EQ(out, big);
    EXPECT_TRUE(CKel_Standard1::GetToken(text, ";", 3, out));
    EXPECT_EQ(out, big + "y");
    const std::string huge(100000, 'z');
    EXPECT_TRUE(CTokenizer::GetToken(huge, ";", 1, out));
    EXPECT_EQ(out.size(), huge.size());
}

TEST(FieldReaders, TextMayBeTheOutputItself)
{
    std::string line = "a;bb;ccc";
    EXPECT_TRUE(CTokenizer::GetToken(line, ";", 2, line));
    EXPECT_EQ(line, "bb");
    line = "x::yy";
    EXPECT_TRUE(CKel_Standard1::GetToken(line, "::", 2, line));
    EXPECT_EQ(line, "yy");
}

} // namespace
