#include "platform/Numbers.h"

#include <clocale>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

using platform::Numbers;

namespace {

// Switches the C locale to German for one test; Qt does the same to a German user.
class GermanLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
        ASSERT_EQ(*std::localeconv()->decimal_point, ',');
    }
    void TearDown() override { std::setlocale(LC_ALL, m_previous.c_str()); }

    std::string m_previous;
};

TEST_F(GermanLocale, FileNumbersKeepThePoint)
{
    EXPECT_EQ(Numbers::format(12.5, 3), "12.500");
    EXPECT_EQ(Numbers::format(0.12345, 5), "0.12345");
    EXPECT_EQ(Numbers::format(1234.5, 2), "1234.50");
    EXPECT_EQ(Numbers::formatInt(-42), "-42");
    EXPECT_DOUBLE_EQ(Numbers::parseDouble("12.5"), 12.5);
    EXPECT_EQ(Numbers::formatDisplay(12.5, 3), "12,500");
    EXPECT_DOUBLE_EQ(Numbers::parseTyped("12,5"), 12.5);
}

TEST(Numbers, FormatsLikePrintf)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {{0.0, 3, "0.000"},  {2.0005, 3, "2.001"}, {-1.5, 2, "-1.50"},
                 {1e6, 2, "1000000.00"}, {0.125, 2, "0.12"}, {7.0, 0, "7"}, {-0.0004, 3, "-0.000"}};
    for (const Case& c : cases) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.*f", c.decimals, c.value);
        EXPECT_EQ(Numbers::format(c.value, c.decimals), expected);
        EXPECT_EQ(Numbers::format(c.value, c.decimals), c.text);
    }
}

TEST(Numbers, HugeValuesAreWrittenInFull)
{
    const std::string text = Numbers::format(1e300, 2);
    EXPECT_EQ(text.size(), 301u + 3u);
    EXPECT_EQ(text.substr(0, 2), "10");
    EXPECT_EQ(text.substr(text.size() - 3), ".00");
    EXPECT_DOUBLE_EQ(Numbers::parseDouble(text), 1e300);
}

TEST(Numbers, ReadsTheLeadingNumberLikeTheCLibrary)
{
    struct Case {
        const char* text;
        double value;
        long integer;
    } cases[] = {
        {"  42", 42, 42},        {"12.5kWh", 12.5, 12}, {"-3.25", -3.25, -3}, {"+7", 7, 7},
        {"abc", 0, 0},           {"", 0, 0},           {".5", 0.5, 0},      {"1e3x", 1000, 1},
        {"1e", 1, 1},            {"12,5", 12, 12},     {"\t9\r\n", 9, 9},   {"0012", 12, 12},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(Numbers::parseDouble(c.text), c.value) << c.text;
        EXPECT_EQ(Numbers::parseInt(c.text), c.integer) << c.text;
    }
}

// readDouble reads as parseDouble does and tells whether any digit was read at all.
TEST(Numbers, ReadDoubleTellsATextWithoutANumber)
{
    const struct {
        const char* text;
        bool read;
        double value;
    } cases[] = {
        {"4711.0 Wh", true, 4711}, {"12,5", true, 12},   {".5", true, 0.5},     {"-0", true, -0.0},
        {" +7x", true, 7},         {"1e999", true, HUGE_VAL},                     {"", false, 0},
        {"   ", false, 0},         {"--", false, 0},     {"-", false, 0},       {".", false, 0},
        {"+.e5", false, 0},        {"e5", false, 0},     {"nan", false, 0},     {"inf", false, 0},
        {"\xD9\xA1\xD9\xA2", false, 0} /* Arabic-Indic 12 */, {"\xEF\xBC\x95", false, 0} /* fullwidth 5 */,
        // Beyond the range of double: an overflow is the signed infinity, an underflow the signed
        // zero, as strtod gives them; a denormal stays as it is.
        {"-1e999", true, -HUGE_VAL},  {"1e-400", true, 0},  {"-1e-400", true, -0.0},  {"0.000001e-320", true, 0},
        {"1234e-330", true, 0},       {"0.01e311", true, HUGE_VAL},                  {"1e-99999999999999999999", true, 0},
        {"100000e-330", true, std::strtod("100000e-330", nullptr)},                  {"4e-320", true, 4e-320},
        {"2e-324", true, 0},          {"3e-324", true, std::numeric_limits<double>::denorm_min()},
    };
    for (const auto& c : cases) {
        double value = -1;
        EXPECT_EQ(Numbers::readDouble(c.text, value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(Numbers::parseDouble(c.text), c.value) << c.text;
        EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
        if (c.read && std::string(c.text).find(',') == std::string::npos) { // strtod's mark is the locale's
            EXPECT_EQ(value, std::strtod(c.text, nullptr)) << c.text << " as the C library reads it";
        }
    }
    double value = 0;
    ASSERT_TRUE(Numbers::readDouble("-0", value));
    EXPECT_TRUE(std::signbit(value)) << "as the C library reads it";
}

// A number beyond the range of double is judged by the place of its first non-zero digit: zeros
// before it, on either side of the point, do not count as digits, every digit after it before the
// point does, none after the point does; an exponent beyond any long is clamped, not wrapped
// around (2^64 - 1 would wrap to -1).
TEST(Numbers, OutOfRangeIsJudgedByThePlaceOfTheFirstDigit)
{
    const std::string zeros(1000, '0');
    const struct {
        std::string text;
        double value;
    } cases[] = {
        {zeros + "1e-400", 0},
        {"0." + zeros + "1e500", 0},
        {"-0." + zeros + "1e1500", -HUGE_VAL},
        {"1." + std::string(1000, '5') + "e-400", 0},
        {"1" + zeros + "e-600", HUGE_VAL},
        {"1e18446744073709551615", HUGE_VAL},
        {"1e-18446744073709551615", 0},
    };
    for (const auto& c : cases) {
        const std::string shown =
            c.text.size() > 40 ? c.text.substr(0, 20) + "..." + c.text.substr(c.text.size() - 20) : c.text;
        double value = -1;
        EXPECT_TRUE(Numbers::readDouble(c.text, value)) << shown;
        EXPECT_EQ(value, c.value) << shown;
        EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << shown;
        EXPECT_EQ(value, std::strtod(c.text.c_str(), nullptr)) << shown << " as the C library reads it";
    }
}

// One optional sign, then digits; a second sign ends the number before it starts, and a
// value beyond the range of long is clamped, as strtol does.
TEST(Numbers, IntegersTakeOneSignAndClampOutOfRange)
{
    constexpr long lowest = std::numeric_limits<long>::min();
    constexpr long highest = std::numeric_limits<long>::max();
    struct Case {
        const char* text;
        long integer;
    } cases[] = {
        {"--5", 0},
        {"+-5", 0},
        {"-+5", 0},
        {"- 5", 0},
        {"--9223372036854775808", 0},
        {"-9223372036854775808", lowest},
        {"-9223372036854775809", lowest},
        {"-99999999999999999999999", lowest},
        {"9223372036854775807", highest},
        {"9223372036854775808", highest},
        {"+99999999999999999999999;", highest},
        {"-0", 0},
        {"-12-3", -12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Numbers::parseInt(c.text), c.integer) << c.text;
}

TEST(Numbers, TypedInputAcceptsACommaAndDisplayShowsOne)
{
    EXPECT_DOUBLE_EQ(Numbers::parseTyped("0,4711"), 0.4711);
    EXPECT_DOUBLE_EQ(Numbers::parseTyped("3.5"), 3.5);
    EXPECT_EQ(Numbers::toDisplay("1234.567"), "1234,567");
}

} // namespace
