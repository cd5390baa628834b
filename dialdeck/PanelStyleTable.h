#pragma once
// Style numbers of a panel's third control: the record's style value is translated into the
// control's own style number, and each control style number into one of a few looks.

namespace dialdeck {

enum class PanelControl { Knob, Button };

enum class KnobLook {
    Knob,   // turning knob with notches
    Gauge,  // dial with a needle-coloured pointer
    Meter,  // flat meter face, no notches
};

enum class ButtonLook {
    PushButton,    // raised button, sunk while on
    ToggleSwitch,  // slide switch
    Led,           // round lamp
};

class PanelStyleTable {
public:
    // The control style number for a record style value (nC3InStyle / nC3OutStyle).
    static int controlStyle(PanelControl control, bool inputPanel, int recordStyle);

    static KnobLook knobLook(int controlStyle);
    static ButtonLook buttonLook(int controlStyle);
};

} // namespace dialdeck
