/*
 * Turns a record style into a control style number by looking up a row, then turns that number
 * into a look with plain switches. The two steps are independent of each other. For example,
 * record style 3 on a display panel's knob picks row {0, 8, 8, 2} and gives 8, and knobLook(8)
 * falls through to Meter.
 */
#include "PanelStyleTable.h"

#include <array>

namespace dialdeck {

namespace {

// One row per record style 1 to 19; record styles outside that take the fallback row.
struct StyleRow {
    int knobInput;
    int buttonInput;
    int knobDisplay;
    int buttonDisplay;
};

constexpr std::array<StyleRow, 19> kRows{{
    {6, 19, 7, 17},  {0, 21, 1, 18}, {0, 8, 8, 2},   {0, 9, 9, 3},   {0, 22, 10, 4},
    {0, 23, 11, 5},  {0, 20, 2, 17}, {0, 24, 3, 17}, {0, 25, 4, 17}, {0, 15, 5, 17},
    {0, 16, 7, 17},  {0, 0, 7, 17},  {0, 1, 7, 17},  {0, 6, 7, 17},  {0, 7, 7, 17},
    {0, 10, 7, 17},  {0, 11, 7, 17}, {0, 12, 7, 17}, {0, 13, 7, 17},
}};
constexpr StyleRow kFallback{0, 19, 7, 17};

const StyleRow& rowFor(int recordStyle)
{
    // Record style 0, negative styles and any style above 19 all share the fallback row, so the
    // index never leaves the table.
    if (recordStyle < 1 || recordStyle > static_cast<int>(kRows.size()))
        return kFallback;
    return kRows[static_cast<std::size_t>(recordStyle - 1)];
}

} // namespace

int PanelStyleTable::controlStyle(PanelControl control, bool inputPanel, int recordStyle)
{
    const StyleRow& row = rowFor(recordStyle);
    if (control == PanelControl::Knob)
        return inputPanel ? row.knobInput : row.knobDisplay;
    return inputPanel ? row.buttonInput : row.buttonDisplay;
}

KnobLook PanelStyleTable::knobLook(int controlStyle)
{
    switch (controlStyle) {
    case 0:
    case 6: return KnobLook::Knob;
    case 1:
    case 7: return KnobLook::Gauge;
    default: return KnobLook::Meter;
    }
}

ButtonLook PanelStyleTable::buttonLook(int controlStyle)
{
    switch (controlStyle) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 17:
    case 18: return ButtonLook::Led;
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25: return ButtonLook::ToggleSwitch;
    default: return ButtonLook::PushButton;
    }
}

} // namespace dialdeck
