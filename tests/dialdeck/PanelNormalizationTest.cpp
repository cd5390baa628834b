/*
 * Checks PanelNormalization's conversion between a shown value in [minimum, maximum] and a normed
 * value, in both directions. Each Conversion row drives one parameterised test both ways, so each
 * row must be an exact round trip. By the rows, mode 1 maps the range onto 0 to 1, mode 2 onto -1
 * to 0, and mode 3 onto -1 to 1. Other tests cover which modes count as converting, and the modes
 * and ranges for which both directions return no value.
 */
#include "PanelNormalization.h"

#include <gtest/gtest.h>

#include <ostream>

using dialdeck::PanelNormalization;

namespace {

// One row: mode, range, and a shown value with the normed value it must match.
struct Conversion {
    int mode;
    double minimum;
    double maximum;
    double shown;
    double normed;
};

// Found through argument-dependent lookup, this lets gtest print a row readably in failure
// messages.
void PrintTo(const Conversion& c, std::ostream* os)
{
    *os << "mode " << c.mode << " [" << c.minimum << ", " << c.maximum << "]: " << c.shown
        << " <-> " << c.normed;
}

class NormalizationBothWays : public ::testing::TestWithParam<Conversion> {};

} // namespace

TEST_P(NormalizationBothWays, ShownAndNormedMatch)
{
    const Conversion c = GetParam();
    const auto normed = PanelNormalization::normalize(c.mode, c.minimum, c.maximum, c.shown);
    const auto shown = PanelNormalization::denormalize(c.mode, c.minimum, c.maximum, c.normed);
    // Asserting first stops the test before an empty optional would be dereferenced.
    ASSERT_TRUE(normed.has_value());
    ASSERT_TRUE(shown.has_value());
    EXPECT_DOUBLE_EQ(*normed, c.normed);
    EXPECT_DOUBLE_EQ(*shown, c.shown);
}

// Worked: mode 1 on 10 to 20 gives (12.5 - 10) / 10 = 0.25; mode 2 on 0 to 10 gives 5 / 10 - 1 =
// -0.5.
INSTANTIATE_TEST_SUITE_P(Modes, NormalizationBothWays,
    ::testing::Values(
        Conversion{1, 0, 200, 50, 0.25},     // a pushed 0.25 shows 50
        Conversion{1, 0, 200, 150, 0.75},    // the user's 150 hands back 0.75
        Conversion{1, 0, 200, 0, 0.0},
        Conversion{1, 0, 200, 200, 1.0},
        Conversion{2, 0, 10, 5, -0.5},       // 5 hands back -0.5
        Conversion{2, 0, 10, 0, -1.0},       // a pushed -1 shows 0
        Conversion{2, 0, 10, 10, 0.0},
        Conversion{3, -50, 50, 0, 0.0},      // 0 hands back 0
        Conversion{3, -50, 50, 50, 1.0},     // a pushed 1 shows 50
        Conversion{3, -50, 50, -50, -1.0},
        Conversion{1, 10, 20, 12.5, 0.25}));

TEST(PanelNormalization, ModesBelowOneDoNotConvert)
{
    // Modes of zero or below leave values unconverted.
    for (int mode : {0, -1, -7})
        EXPECT_FALSE(PanelNormalization::converts(mode)) << mode;
    for (int mode : {1, 2, 3, 4})
        EXPECT_TRUE(PanelNormalization::converts(mode)) << mode;
}

TEST(PanelNormalization, RefusesUnknownModesAndUnusableRanges)
{
    // Mode 4 is reported as converting by converts(), yet both directions give no value for it
    // here.
    struct Refused { int mode; double minimum; double maximum; };
    // Refused ranges include a minimum above the maximum and an empty range from 7 to 7.
    for (const Refused r : {Refused{4, 0, 10}, Refused{9, 0, 10}, Refused{0, 0, 10},
                            Refused{1, 10, 5}, Refused{3, 10, 5}, Refused{1, 7, 7}}) {
        EXPECT_FALSE(PanelNormalization::normalize(r.mode, r.minimum, r.maximum, 6).has_value())
            << r.mode << " " << r.minimum << " " << r.maximum;
        EXPECT_FALSE(PanelNormalization::denormalize(r.mode, r.minimum, r.maximum, 0.5).has_value())
            << r.mode << " " << r.minimum << " " << r.maximum;
    }
}
