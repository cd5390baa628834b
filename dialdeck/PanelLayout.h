#pragma once
// Where a panel puts its controls: boxes in a frame running from -1000 to +1000 on each axis
// (y upwards), given as width and height in per mille of the client area and a centre point.

#include <QRect>
#include <QSize>

namespace dialdeck {

struct PanelBox {
    int width;   // per mille of the client width
    int height;  // per mille of the client height
    int centreX; // -1000 (left) to 1000 (right)
    int centreY; // -1000 (bottom) to 1000 (top)
};

class PanelLayout {
public:
    static constexpr PanelBox kLabel{800, 110, 0, 850};
    static constexpr PanelBox kNumEdit{800, 100, 0, 590};
    static constexpr PanelBox kKnobOrButton{700, 700, 0, -210};

    // The box in client coordinates, computed in integer arithmetic.
    static QRect place(const PanelBox& box, const QSize& client);
    // The numeric display's font size in points for its client height; never below 1.
    static double numEditPointSize(int clientHeight);
};

} // namespace dialdeck
