#include "PanelStyleTable.h"

#include <gtest/gtest.h>

using dialdeck::ButtonLook;
using dialdeck::KnobLook;
using dialdeck::PanelControl;
using dialdeck::PanelStyleTable;

TEST(PanelStyleTable, MapsEveryRecordStyleAsTheTableSays)
{
    // Record style, then knob and button of an input panel, knob and button of a display panel.
    const int table[][5] = {
        {1, 6, 19, 7, 17},  {2, 0, 21, 1, 18},  {3, 0, 8, 8, 2},    {4, 0, 9, 9, 3},
        {5, 0, 22, 10, 4},  {6, 0, 23, 11, 5},  {7, 0, 20, 2, 17},  {8, 0, 24, 3, 17},
        {9, 0, 25, 4, 17},  {10, 0, 15, 5, 17}, {11, 0, 16, 7, 17}, {12, 0, 0, 7, 17},
        {13, 0, 1, 7, 17},  {14, 0, 6, 7, 17},  {15, 0, 7, 7, 17},  {16, 0, 10, 7, 17},
        {17, 0, 11, 7, 17}, {18, 0, 12, 7, 17}, {19, 0, 13, 7, 17},
        // Anything else takes the last row.
        {0, 0, 19, 7, 17},  {20, 0, 19, 7, 17}, {-1, 0, 19, 7, 17}, {1000, 0, 19, 7, 17},
    };
    for (const auto& row : table) {
        const int style = row[0];
        EXPECT_EQ(PanelStyleTable::controlStyle(PanelControl::Knob, true, style), row[1]) << style;
        EXPECT_EQ(PanelStyleTable::controlStyle(PanelControl::Button, true, style), row[2]) << style;
        EXPECT_EQ(PanelStyleTable::controlStyle(PanelControl::Knob, false, style), row[3]) << style;
        EXPECT_EQ(PanelStyleTable::controlStyle(PanelControl::Button, false, style), row[4]) << style;
    }
}

TEST(PanelStyleTable, InputAndDisplayStylesLookDifferent)
{
    // The knob an input panel gets (0, 6) is a turning knob; display panels get dials and meters.
    EXPECT_EQ(PanelStyleTable::knobLook(0), KnobLook::Knob);
    EXPECT_EQ(PanelStyleTable::knobLook(6), KnobLook::Knob);
    EXPECT_EQ(PanelStyleTable::knobLook(7), KnobLook::Gauge);
    EXPECT_EQ(PanelStyleTable::knobLook(1), KnobLook::Gauge);
    for (int style : {2, 3, 4, 5, 8, 9, 10, 11})
        EXPECT_EQ(PanelStyleTable::knobLook(style), KnobLook::Meter) << style;

    // Every button style a display panel can get is a lamp; none of an input panel's is.
    for (int style : {17, 18, 2, 3, 4, 5})
        EXPECT_EQ(PanelStyleTable::buttonLook(style), ButtonLook::Led) << style;
    for (int style : {19, 20, 21, 22, 23, 24, 25})
        EXPECT_EQ(PanelStyleTable::buttonLook(style), ButtonLook::ToggleSwitch) << style;
    for (int style : {8, 9, 15, 16, 0, 1, 6, 7, 10, 11, 12, 13})
        EXPECT_EQ(PanelStyleTable::buttonLook(style), ButtonLook::PushButton) << style;
}
