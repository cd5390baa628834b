#include "platform/Colour.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>

#include <cmath>

namespace platform {

QColor Colour::toQColor(ColorRef c)
{
    return QColor(red(c), green(c), blue(c));
}

ColorRef Colour::fromQColor(const QColor& c)
{
    return rgb(c.red(), c.green(), c.blue());
}

void Colour::applyFontHeight(QFont& font, int height)
{
    if (height < 0) {
        font.setPixelSize(-height);
    } else if (height > 0) {
        // The cell height is ascent plus descent: scale the em size to fit it.
        font.setPixelSize(height);
        const QFontMetrics metrics(font);
        const int cell = metrics.ascent() + metrics.descent();
        if (cell > 0 && cell != height) {
            const int pixels = std::max(1, static_cast<int>(std::lround(height * double(height) / cell)));
            font.setPixelSize(pixels);
        }
    }
}

} // namespace platform
