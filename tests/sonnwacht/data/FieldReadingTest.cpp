// The data files' fields are read by position with fast readers of our own; they must give
// what the field reader and the C library's number reading give.
#include "DataLineCursor.h"
#include "FieldNumbers.h"
#include "LineFields.h"

#include "CTokenizer.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>

namespace {

// The lines cover empty fields at the start, middle and end, an empty line, lines of separators
// only, spaces around numbers, and number forms such as "1e3", ".5", "5." and "35.125x".
const char* const Lines[] = {"a;b;c", "a;;b", "a;b;", "", ";", ";;", "x", " 1 ; 2 ;3 ", "10:05:00;300;1;;;;;;;;12.500",
                             // long enough for the separators to be searched 16 bytes at a time
                             "10:05:00;300;1;400.123;2.345;812.456;230.123;3.456;790.123;35.125;12.345",
                             "10:05:00;300;17;-400.123; 2.345;+812.456;1e3;.5;5.;35.125x;-0.000;",
                             "1;2;3;4;5;6;7;8;9;10;11;12;13;14;15", "abcdefghijklmnopqrstuvwxyz;0123456789abcdef;;x",
                             ";;;;;;;;;;;;;;;;;;;;"};

// The line as it lies in a file: followed by its line end and further bytes, which a reader
// may look at in blocks but must not take into a field.
std::string inBuffer(const std::string& line, bool lineEnd)
{
    // The tail starts with digits and separators, so a reader that runs past the line end would
    // pick up "7" or further fields and fail the comparison, rather than read bytes that happen to
    // be harmless.
    return line + (lineEnd ? "\r\n" : "") + "7;8;9.999;10;11;12;13;14;15;16;17;18";
}

} // namespace

TEST(LineFields, CountFieldsLikeTheFieldReader)
{
    for (const char* line : Lines) {
        for (const bool lineEnd : {true, false}) {
            // The reference tokenizer gets the line end as a real "\n" in its text, while
            // LineFields gets only the flag, so both ways of marking the end are checked against
            // each other.
            const std::string text = std::string(line) + (lineEnd ? "\n" : "");
            const LineFields fields(line, lineEnd, ';');
            // Fields up to 11 go past the field count of most lines, so fields that are absent are
            // checked as well as those that are present.
            for (int n = 1; n <= 11; ++n) {
                std::string expected;
                const bool present = CTokenizer::GetToken(text, ";", n, expected);
                // ASSERT stops the test on a count mismatch, so field(n) is never read for a field
                // that LineFields says is absent.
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
                // After the first absent field the cursor has nothing left to take, so the walk
                // ends there.
                if (!fields.has(n))
                    break;
                // Odd fields are taken as text and even ones as doubles, so both take paths must
                // move the cursor one field on. For "a;b;c": "a" as text, "b" as double compared
                // with readDouble("b"), then "c" as text.
                if (n % 2 == 1)
                    EXPECT_EQ(cursor.takeText(), fields.field(n));
                else
                    EXPECT_EQ(cursor.takeDouble(), FieldNumbers::readDouble(fields.field(n)));
            }
        }
    }
}

TEST(DataLineCursor, ReadsTheSameFieldsWithinALargerBuffer)
{
    for (const char* line : Lines) {
        for (const bool lineEnd : {true, false}) {
            const std::string buffer = inBuffer(line, lineEnd);
            // The view points into the buffer, so the line's own bytes are followed by the line
            // end and the tail, not by a terminating zero.
            const std::string_view text(buffer.data(), std::string_view(line).size());
            const LineFields fields(line, lineEnd, ';');
            for (int kind = 0; kind < 4; ++kind) {
                // The end pointer is the buffer's end, not the line's, so the cursor may read
                // blocks beyond the line but must still stop each field at the line end.
                DataLineCursor cursor(text, lineEnd, buffer.data() + buffer.size());
                for (int n = 1; n <= 11; ++n) {
                    ASSERT_EQ(cursor.hasField(), fields.has(n)) << '"' << line << "\" end " << lineEnd << " field " << n;
                    if (!fields.has(n))
                        break;
                    const std::string_view field = fields.field(n);
                    // (n + kind) % 4 rotates the reads, so over the four kinds each field position
                    // is taken as text, double, int and skipped. For example, field 1 is a double
                    // with kind 0 and text with kind 3.
                    switch ((n + kind) % 4) {
                    case 0: EXPECT_EQ(cursor.takeText(), field); break;
                    case 1:
                        EXPECT_EQ(cursor.takeDouble(), FieldNumbers::readDouble(field)) << '"' << field << '"';
                        break;
                    case 2: EXPECT_EQ(cursor.takeInt(), FieldNumbers::readInt(field)) << '"' << field << '"'; break;
                    // Skip gives no value; the next hasField check shows whether it left the
                    // cursor on the right field.
                    default: cursor.skip(); break;
                    }
                }
            }
        }
    }
}

TEST(FieldNumbers, ShortDecimalsReadExactlyAsFromChars)
{
    // Numbers whose nearest double is easily missed, the longest forms, and forms the short
    // reading must leave to the usual one (which gives the same value in any case).
    const char* const texts[] = {"0.1",      "0.3",       "1.005",     "2.675",     "9999.999", "0.000",
                                 "-0.000",   "12345678",  "99999999",  "1234567.",  ".1234567", "-.5",
                                 "-5.",      "0",         "9",         "4503.599",  "0.001",    "1.1",
                                 "3.3",      "-1234.567", "8.0000001", "0.9999999", "1.2.3",    "12a",
                                 ".",        "-",         "+1",        " 1",        "1e3",      "123456789",
                                 "1.234567", "-9999999",  "00000.01",  "7.",        "-0",       "-99999.99",
                                 "1:2",      "12/4",      "\xb0" "1",  "1\xb0",     ".."};
    for (const char* text : texts) {
        // Digits follow the separator, so a reader that went past last would change the value
        // instead of going unnoticed.
        const std::string buffer = std::string(text) + ";0123456789";
        const char* first = buffer.data();
        const char* last = first + std::string_view(text).size();
        double value = 0.0;
        double expected = 0.0;
        // The result of from_chars is ignored; where it reads nothing, expected stays 0.0.
        std::from_chars(first, last, expected);
        // A false return means the text is left to the usual reading, and only the readDouble
        // check below applies to it.
        if (FieldNumbers::readShortDecimal(first, last, buffer.data() + buffer.size(), value)) {
            EXPECT_EQ(value, expected) << '"' << text << '"';
            // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign is compared on its own, for
            // example for "-0.000".
            EXPECT_EQ(std::signbit(value), std::signbit(expected)) << '"' << text << '"';
        }
        // The same text is given once as a C string and once as a std::string; both forms must
        // read alike.
        EXPECT_EQ(FieldNumbers::readDouble(text), FieldNumbers::readDouble(std::string(text))) << text;
    }
    const std::string usual = "400.123;";
    double value = 0.0;
    // "400.123" is seven bytes, and the buffer end at +8 leaves eight bytes from the '4'. The next
    // call ends the buffer at +7, one byte short.
    EXPECT_TRUE(FieldNumbers::readShortDecimal(usual.data(), usual.data() + 7, usual.data() + usual.size(), value));
    EXPECT_EQ(value, 400.123);
    // Eight bytes from the first digit must lie in the buffer.
    EXPECT_FALSE(FieldNumbers::readShortDecimal(usual.data(), usual.data() + 7, usual.data() + 7, value));
}

TEST(FieldNumbers, ShortDecimalsOfEveryShapeReadAsFromChars)
{
    std::mt19937_64 random(815);
    std::uniform_int_distribution<int> length(1, 8);
    std::uniform_int_distribution<int> digit(0, 9);
    int taken = 0;
    for (int i = 0; i < 300000; ++i) {
        const int n = length(random);
        std::string text;
        for (int k = 0; k < n; ++k)
            text.push_back(static_cast<char>('0' + digit(random)));
        // There are n + 2 outcomes. Values 0..n put the point before that index, so point n gives
        // "123." for n = 3, and n + 1 leaves the text without a point.
        const int point = static_cast<int>(random() % static_cast<unsigned>(n + 2));
        if (point <= n)
            text.insert(static_cast<std::size_t>(point), 1, '.');
        if (i % 4 == 0)
            text.insert(0, 1, '-');
        // Eight digits after the separator give every text the eight readable bytes that the short
        // reading needs.
        const std::string buffer = text + ";12345678";
        double expected = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        double value = 0.0;
        if (FieldNumbers::readShortDecimal(buffer.data(), buffer.data() + text.size(), buffer.data() + buffer.size(),
                                           value)) {
            ++taken;
            ASSERT_EQ(value, expected) << text;
        }
    }
    // Every text of at most eight characters behind the sign is read the short way.
    EXPECT_GT(taken, 250000);
}

TEST(FieldNumbers, ReadLeadingNumbersTheCWay)
{
    // The cases follow C reading: leading blanks and tabs are skipped, reading stops at the first
    // byte that does not fit, and text with no number gives 0.
    const struct {
        const char* text;
        double value;
    } cases[] = {{"12.500", 12.5}, {" 7", 7.0},      {"+3.25", 3.25}, {"-0.125", -0.125}, {"", 0.0},
                 {"abc", 0.0},     {"-", 0.0},       {".5", 0.5},     {"5.", 5.0},        {"1.2.3", 1.2},
                 {"1e3", 1000.0},  {"2.5E-1", 0.25}, {"12.5 Wh", 12.5}, {"+-1", 0.0},     {"\t4", 4.0}};
    for (const auto& c : cases)
        EXPECT_EQ(FieldNumbers::readDouble(c.text), c.value) << '"' << c.text << '"';
    // readInt stops at the separator, so " 300;" gives 300.
    EXPECT_EQ(FieldNumbers::readInt(" 300;"), 300);
    EXPECT_EQ(FieldNumbers::readInt("x"), 0);
    EXPECT_EQ(FieldNumbers::readInt("-12"), -12);
}

TEST(FieldNumbers, PlainDecimalsReadExactlyAsFromChars)
{
    std::mt19937_64 random(4711);
    // At most 15 digits stay below 2^53, so each integer is exact in a double before the point is
    // placed.
    std::uniform_int_distribution<long long> digits(0, 999'999'999'999'999LL);
    std::uniform_int_distribution<int> decimals(0, 15);
    for (int i = 0; i < 200000; ++i) {
        std::string text = std::to_string(digits(random));
        const int places = decimals(random);
        // The point goes in only when fewer places than digits are asked for, so a digit always
        // stands before it. For example, "12345" with 2 places becomes "123.45", and with 5 places
        // it keeps no point.
        if (places > 0 && static_cast<std::size_t>(places) < text.size())
            text.insert(text.size() - static_cast<std::size_t>(places), 1, '.');
        if (i % 3 == 0)
            text.insert(0, 1, '-');
        double expected = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        // ASSERT ends the test at the first mismatch instead of reporting it up to 200000 times.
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
    // 0.0625 is exact in binary, so its tie goes to the even 2 and gives "0.062". 0.0005 lies
    // slightly above the half, so it gives "0.001".
    for (const auto& c : cases) {
        std::string text;
        FieldNumbers::appendFixed3(text, c.value);
        EXPECT_EQ(text, c.text);
    }
}
