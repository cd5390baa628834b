/*
 * Checks that CurrencyValue::comparable turns a double into a whole number of 1/10000 that is
 * rounded half to even twice, first to four and then to three decimals, and that huge magnitudes
 * keep their sign.
 */
#include "CurrencyValue.h"

#include <gtest/gtest.h>

namespace {

struct RoundingCase {
    double value;
    std::int64_t expected; // in 1/10000
};

class CurrencyRounding : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(CurrencyRounding, RoundsHalfToEvenAtBothSteps)
{
    EXPECT_EQ(CurrencyValue::comparable(GetParam().value), GetParam().expected);
}

// Example 480.0015: 4800015 in 1/10000, then to three decimals 480001|5 goes to the even 480002,
// giving 4800020, while 480.0025 stays at the even 480002.
INSTANTIATE_TEST_SUITE_P(Values, CurrencyRounding,
    ::testing::Values(RoundingCase{480.0, 4800000},
                      RoundingCase{480.0004, 4800000},
                      RoundingCase{480.0005, 4800000},  // x5 in the fourth decimal: to even
                      RoundingCase{480.0015, 4800020},
                      RoundingCase{480.0025, 4800020},
                      RoundingCase{480.0026, 4800030},
                      RoundingCase{-0.0015, -20},
                      RoundingCase{-0.0025, -20},
                      RoundingCase{0.00005, 0},         // half of the last unit: to even (0)
                      RoundingCase{0.00015, 0},         // 2 in 1/10000, then to three decimals
                      RoundingCase{121440.0, 1214400000}));

TEST(CurrencyValue, HugeValuesSaturateInsteadOfOverflowing)
{
    EXPECT_GT(CurrencyValue::comparable(1e300), 0);
    EXPECT_LT(CurrencyValue::comparable(-1e300), 0);
}

} // namespace
