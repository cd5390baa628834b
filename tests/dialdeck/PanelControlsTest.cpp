/*
 * Exercises the panel controls on their own, without a panel around them. PanelNumberFormat turns
 * decimals and a unit into a display pattern and into the text for a value. PanelKnob keeps real
 * values on its axis. PanelNumEdit and PanelButton act on user input only in their control or
 * switch modes. In every mode they still report mouse and key events. Signal spies count what
 * reaches listeners, and each test builds its own widget, so no state crosses tests.
 */
#include "PanelButton.h"
#include "PanelKnob.h"
#include "PanelNumEdit.h"
#include "PanelNumberFormat.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace dialdeck;

TEST(PanelNumberFormat, WritesDecimalsAndUnit)
{
    // The pattern is a dot, one zero per decimal, a space, then the unit with a leading space in
    // double quotes; an empty unit leaves just the quoted space.
    struct Case { int decimals; const char* unit; double value; const char* pattern; const char* text; };
    // Rows cover rounding (50.4 at zero decimals gives 50, -1.23456 at three gives -1,235) and a
    // comma as the decimal sign. Decimals are clamped, so -4 acts as 0 (2.6 gives 3) and 40 acts
    // as 15.
    const Case cases[] = {
        {0, "kW", 50.4, ". \" kW\"", "50 kW"},
        {2, "kW", 50.0, ".00 \" kW\"", "50,00 kW"},
        {3, "kW", -1.23456, ".000 \" kW\"", "-1,235 kW"},
        {2, "", 7.0, ".00 \" \"", "7,00 "},
        // Decimals are bounded to 0 to 15.
        {-4, "V", 2.6, ". \" V\"", "3 V"},
        {40, "V", 0.5, ".000000000000000 \" V\"", "0,500000000000000 V"},
        // Format characters in the unit are only text.
        {1, "%s%n", 1.0, ".0 \" %s%n\"", "1,0 %s%n"},
    };
    for (const Case& c : cases) {
        const auto format = PanelNumberFormat::numberWithUnit(c.decimals, c.unit);
        // Streaming decimals and unit names the failing row.
        EXPECT_EQ(format.text(c.value), c.text) << c.decimals << c.unit;
        EXPECT_EQ(format.pattern(), c.pattern) << c.decimals << c.unit;
    }
    // A literal format ignores the value: the text is the stored string, and the pattern is that
    // string in quotes.
    const auto on = PanelNumberFormat::literal(" - Ein");
    EXPECT_EQ(on.text(1.0), " - Ein");
    EXPECT_EQ(on.pattern(), "\" - Ein\"");
}

TEST(PanelKnob, KeepsRealValuesOnItsAxis)
{
    PanelKnob knob;
    QSignalSpy changes(&knob, &PanelKnob::pointerValueChanged);
    // The axis is set before any value, so 12.345 lies inside -50 to 50 and is kept unchanged.
    knob.setAxisMinimum(-50);
    knob.setAxisMaximum(50);
    knob.setRealValue(12.345);
    EXPECT_DOUBLE_EQ(knob.realValue(), 12.345);
    knob.setRealValue(12.345); // the same value fires nothing
    knob.setRealValue(80);     // kept within the axis
    EXPECT_DOUBLE_EQ(knob.realValue(), 50);
    knob.setRealValue(-80);
    EXPECT_DOUBLE_EQ(knob.realValue(), -50);
    // Three emissions: 12.345, then 50 from 80, then -50 from -80; the repeated 12.345 adds none.
    EXPECT_EQ(changes.count(), 3);
    EXPECT_DOUBLE_EQ(changes.last().at(0).toDouble(), -50);
}

TEST(PanelKnob, ControlModeTurnsAndIndicatorModeRefuses)
{
    PanelKnob knob;
    // A real size lets the press at (95, 50) land inside the widget, near its right edge at mid
    // height.
    knob.resize(100, 100);
    knob.setAxisMinimum(0);
    knob.setAxisMaximum(200);
    QSignalSpy downs(&knob, &PanelKnob::mouseDown);
    QSignalSpy ups(&knob, &PanelKnob::mouseUp);
    QSignalSpy changes(&knob, &PanelKnob::pointerValueChanged);

    // Indicator mode (the start mode): the press is reported but the value stays.
    QTest::mousePress(&knob, Qt::LeftButton, {}, QPoint(95, 50));
    QTest::mouseRelease(&knob, Qt::LeftButton, {}, QPoint(95, 50));
    EXPECT_EQ(downs.count(), 1);
    EXPECT_EQ(ups.count(), 1);
    // In indicator mode the press and release are still signalled, but pointerValueChanged stays
    // silent and the value keeps its 0.
    EXPECT_EQ(changes.count(), 0);
    EXPECT_DOUBLE_EQ(knob.realValue(), 0);

    // The same press now moves the pointer. Only its range is checked, since the angle-to-value
    // mapping is not pinned here.
    knob.setPointerMode(PanelKnob::kPointerControl);
    QTest::mousePress(&knob, Qt::LeftButton, {}, QPoint(95, 50));
    QTest::mouseRelease(&knob, Qt::LeftButton, {}, QPoint(95, 50));
    EXPECT_EQ(downs.count(), 2);
    EXPECT_EQ(ups.count(), 2);
    ASSERT_GE(changes.count(), 1);
    EXPECT_GT(knob.realValue(), 0);
    EXPECT_LE(knob.realValue(), 200);
}

TEST(PanelNumEdit, TypedValueIsTakenOnReturnWithComma)
{
    PanelNumEdit edit;
    edit.setMaximum(200);
    edit.setFormat(PanelNumberFormat::numberWithUnit(1, "kW"));
    // The edit takes typing only in control mode; the format gives one decimal and the unit kW.
    edit.setMode(PanelNumEdit::kModeControl);
    QSignalSpy keys(&edit, &PanelNumEdit::keyDown);
    QSignalSpy changes(&edit, &PanelNumEdit::valueChanged);

    // Clearing first keeps the keystrokes from being appended to the formatted text.
    edit.clear();
    QTest::keyClicks(&edit, "75,5");
    // keyDown fires once per keystroke (four for "75,5"), while valueChanged waits for Return.
    EXPECT_EQ(keys.count(), 4);
    EXPECT_EQ(changes.count(), 0);
    QTest::keyClick(&edit, Qt::Key_Return);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_DOUBLE_EQ(edit.numericValue(), 75.5);
    // After Return the text is rewritten through the format, adding the unit.
    EXPECT_EQ(edit.text().toStdString(), "75,5 kW");

    // Typing past the maximum is held to it; repeating a value still ends the entry.
    edit.clear();
    QTest::keyClicks(&edit, "900");
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(edit.numericValue(), 200);
    QTest::keyClick(&edit, Qt::Key_Return);
    // Three emissions: 75.5, then 200 clamped from 900, then the unchanged 200 on the second
    // Return.
    EXPECT_EQ(changes.count(), 3);
    EXPECT_DOUBLE_EQ(edit.numericValue(), 200);

    // Text without a number keeps the value.
    edit.clear();
    QTest::keyClicks(&edit, "abc");
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(edit.numericValue(), 200);
    // The kept 200 is written back with one decimal, replacing the typed letters.
    EXPECT_EQ(edit.text().toStdString(), "200,0 kW");
}

TEST(PanelNumEdit, IndicatorModeRefusesTyping)
{
    PanelNumEdit edit;
    // The value is set by program in the default indicator mode, which shows two decimals and no
    // unit.
    edit.setNumericValue(3);
    QSignalSpy keys(&edit, &PanelNumEdit::keyDown);
    QSignalSpy changes(&edit, &PanelNumEdit::valueChanged);
    QTest::keyClicks(&edit, "9");
    QTest::keyClick(&edit, Qt::Key_Return);
    // In indicator mode keystrokes are not even reported as keyDown.
    EXPECT_EQ(keys.count(), 0);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(edit.text().toStdString(), "3,00");
}

TEST(PanelButton, SwitchModeTogglesAndIndicatorModeRefuses)
{
    PanelButton button;
    button.resize(60, 60);
    QSignalSpy downs(&button, &PanelButton::mouseDown);
    QSignalSpy ups(&button, &PanelButton::mouseUp);
    QSignalSpy changes(&button, &PanelButton::valueChanged);

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(button.isOn());
    // The default mode does not toggle on a click.
    EXPECT_EQ(changes.count(), 0);

    button.setMode(PanelButton::kModeSwitch);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.isOn());
    ASSERT_EQ(changes.count(), 1);
    EXPECT_TRUE(changes.last().at(0).toBool());
    // Both clicks are reported as mouseDown and mouseUp, the first one made in the default mode.
    EXPECT_EQ(downs.count(), 2);
    EXPECT_EQ(ups.count(), 2);

    button.setOn(false); // a state set by program is reported like a click
    EXPECT_EQ(changes.count(), 2);
}
