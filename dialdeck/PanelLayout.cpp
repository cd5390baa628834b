#include "PanelLayout.h"

#include <algorithm>

namespace dialdeck {

QRect PanelLayout::place(const PanelBox& box, const QSize& client)
{
    const int w = client.width();
    const int h = client.height();
    const int left = w / 2 + (w * box.centreX) / 2000 - (box.width * (w / 2)) / 1000;
    const int top = h / 2 - (h * box.centreY) / 2000 - (box.height * (h / 2)) / 1000;
    return QRect(left, top, w * box.width / 1000, h * box.height / 1000);
}

double PanelLayout::numEditPointSize(int clientHeight)
{
    // A very low display would get no or a negative size; Qt needs a positive one.
    return std::max(1.0, 0.62 * clientHeight - 5.3);
}

} // namespace dialdeck
