#pragma once
// Colours as stored in the records (COLORREF: 0x00BBGGRR, so 255 is red) and font heights
// (negative: character height, positive: cell height).

#include <cstdint>

class QColor;
class QFont;

namespace platform {

using ColorRef = std::uint32_t;

class Colour {
public:
    static constexpr ColorRef rgb(int r, int g, int b) {
        return static_cast<ColorRef>((r & 0xff) | ((g & 0xff) << 8) | ((b & 0xff) << 16));
    }
    static constexpr int red(ColorRef c) { return c & 0xff; }
    static constexpr int green(ColorRef c) { return (c >> 8) & 0xff; }
    static constexpr int blue(ColorRef c) { return (c >> 16) & 0xff; }
    static QColor toQColor(ColorRef c);
    static ColorRef fromQColor(const QColor& c);

    // Applies a Windows font height to the font in pixels: a negative height is the character
    // height (the em size), a positive one the cell height (ascent plus descent), 0 keeps the size.
    static void applyFontHeight(QFont& font, int height);
};

} // namespace platform
