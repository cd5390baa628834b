// The data files' fields are read by position with fast readers of our own; they must give
// what the field reader and the C library's number reading give.
#include "DataLineCursor.h"
#include "FieldNumbers.h"
#include "LineFields.h"

#include "CTokenizer.h"

#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <string>

namespace {

const char* const Lines[] = {"a;b;c", "a;;b", "a;b;", "", ";", ";;", "x", " 1 ; 2 ;3 ", "10:05:00;300;1;;;;;;;;12.500"};

} // namespace

TEST(LineFields, CountFieldsLikeTheFieldReader)
{
    for (const char* line : Lines) {
        for (const bool lineEnd : {true, false}) {
            const std::string text = std::string(line) + (lineEnd ? "\n" : "");
            const LineFields fields(line, lineEnd, ';');
            for (int n = 1; n <= 11; ++n) {
                std::string expected;
                const bool present = CTokenizer::GetToken(text, ";", n, expected);
                ASSERT_EQ(fields.has(n), present) << '"' << line << "\" end " << lineEnd << " field " << n;
                if (present) {
                    EXPECT_EQ(fields.field(n), expected) << '"' << line << "\" field " << n;
                }
            }
        }
    }
}

TEST(DataLineCursor, WalksTheSameFieldsAsLineFields)
{
    for (const char* line : Lines) {
        for (const bool lineEnd : {true, false}) {
            const LineFields fields(line, lineEnd, ';');
            DataLineCursor cursor(line, lineEnd);
            for (int n = 1; n <= 11; ++n) {
                ASSERT_EQ(cursor.hasField(), fields.has(n)) << '"' << line << "\" end " << lineEnd << " field " << n;
                if (!fields.has(n))
                    break;
                if (n % 2 == 1)
                    EXPECT_EQ(cursor.takeText(), fields.field(n));
                else
                    EXPECT_EQ(cursor.takeDouble(), FieldNumbers::readDouble(fields.field(n)));
            }
        }
    }
}

TEST(FieldNumbers, ReadLeadingNumbersTheCWay)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {{"12.500", 12.5}, {" 7", 7.0},      {"+3.25", 3.25}, {"-0.125", -0.125}, {"", 0.0},
                 {"abc", 0.0},     {"-", 0.0},       {".5", 0.5},     {"5.", 5.0},        {"1.2.3", 1.2},
                 {"1e3", 1000.0},  {"2.5E-1", 0.25}, {"12.5 Wh", 12.5}, {"+-1", 0.0},     {"\t4", 4.0}};
    for (const auto& c : cases)
        EXPECT_EQ(FieldNumbers::readDouble(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(FieldNumbers::readInt(" 300;"), 300);
    EXPECT_EQ(FieldNumbers::readInt("x"), 0);
    EXPECT_EQ(FieldNumbers::readInt("-12"), -12);
}

TEST(FieldNumbers, PlainDecimalsReadExactlyAsFromChars)
{
    std::mt19937_64 random(4711);
    std::uniform_int_distribution<long long> digits(0, 999'999'999'999'999LL);
    std::uniform_int_distribution<int> decimals(0, 15);
    for (int i = 0; i < 200000; ++i) {
        std::string text = std::to_string(digits(random));
        const int places = decimals(random);
        if (places > 0 && static_cast<std::size_t>(places) < text.size())
            text.insert(text.size() - static_cast<std::size_t>(places), ".");
        if (i % 3 == 0)
            text.insert(0, "-");
        double expected = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_EQ(FieldNumbers::readDouble(text), expected) << text;
    }
}

TEST(FieldNumbers, WriteThreeDecimalsWithAPoint)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {// as "%.3f": the exact binary value rounded half to even
                 {12.5, "12.500"}, {0.0005, "0.001"}, {-3.0, "-3.000"}, {1234567.8915, "1234567.891"}, {0.0625, "0.062"}};
    for (const auto& c : cases) {
        std::string text;
        FieldNumbers::appendFixed3(text, c.value);
        EXPECT_EQ(text, c.text);
    }
}
