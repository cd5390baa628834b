/*
 * Checks that a packed colour keeps red in the lowest byte and blue in the third, both when built
 * and when converted to and from QColor, and that a negative font height sets the pixel size
 * directly.
 */
#include "platform/Colour.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

using platform::Colour;

namespace {

TEST(Colour, KeepsTheWindowsByteOrder)
{
    EXPECT_EQ(Colour::rgb(255, 0, 0), 255u);
    EXPECT_EQ(Colour::rgb(0, 0, 255), 0xFF0000u);
    EXPECT_EQ(Colour::toQColor(255), QColor(255, 0, 0));
    EXPECT_EQ(Colour::fromQColor(QColor(1, 2, 3)), 0x030201u);
}

TEST(Colour, FontHeightsMeanCharacterOrCellHeight)
{
    QFont font("Liberation Sans");
    Colour::applyFontHeight(font, -16);
    EXPECT_EQ(font.pixelSize(), 16);
    // A positive height must fit ascent plus descent into 20 pixels, so the pixel size left for
    // the glyphs comes out below 20.
    Colour::applyFontHeight(font, 20);
    const QFontMetrics metrics(font);
    EXPECT_NEAR(metrics.ascent() + metrics.descent(), 20, 1);
    EXPECT_LT(font.pixelSize(), 20);
}

} // namespace
