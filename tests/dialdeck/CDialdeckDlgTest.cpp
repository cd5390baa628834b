/*
 * Exercises CDialdeckDlg panels end to end through the Dialdeck_* entry points and simulated Qt
 * mouse and key input, on panels the fixture creates from record(kind, art, mode, minimum,
 * maximum). Pushes through Dialdeck_UpdateValue arrive normalised and are converted to display
 * units by the mode, and polls through Dialdeck_GetValue hand a user's value back normalised. A
 * poll returns 1 with a value, 0 with nothing to hand back, and -1 for a handle that is no panel.
 * Further groups cover the flags that control events set, how records change format, labels and
 * styles, the per-mille layout and placement, and robustness when a panel vanishes mid-call or
 * gets NaN.
 */
#include "PanelFixture.h"

#include "CKel_Edit1.h"
#include "PanelButton.h"
#include "PanelKnob.h"
#include "PanelLayout.h"
#include "PanelNumEdit.h"

#include "platform/ScriptedMessageService.h"
#include "platform/WindowMessage.h"

#include <QCoreApplication>
#include <QTest>

#include <atomic>
#include <limits>
#include <memory>
#include <thread>

using dialdeck::PanelLayout;

namespace {

// Sentinel that poll targets are reset to before each Dialdeck_GetValue, so a test can tell
// whether the call wrote a value at all or left the target alone.
constexpr double kUntouched = 42.0;

// Holds the mouse on the knob's right edge (three o'clock, a value inside the range).
void pressKnob(dialdeck::PanelKnob* knob)
{
    QTest::mousePress(knob, Qt::LeftButton, {}, QPoint(knob->width() - 2, knob->height() / 2));
}

// Releases at the same point pressKnob used, so press and release form one gesture at one knob
// position.
void releaseKnob(dialdeck::PanelKnob* knob)
{
    QTest::mouseRelease(knob, Qt::LeftButton, {}, QPoint(knob->width() - 2, knob->height() / 2));
}

void typeInto(dialdeck::PanelNumEdit* edit, const char* text)
{
    // Clearing first makes the typed text replace whatever the edit showed instead of being
    // appended to it.
    edit->clear();
    QTest::keyClicks(edit, text);
    // Return ends the entry; without it the panel stays in interaction, as the typeKey case in
    // ControlEventsDriveTheInputFlags shows.
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

using PanelValues = PanelFixture;

TEST_F(PanelValues, PushesAreShownInDisplayUnits)
{
    CDialdeckDlg* panel = create(record(1, "Anzeige", 1, 0, 200));
    ASSERT_NE(panel, nullptr);
    CLayoutor_PARAMETERS push;
    push.dValue = 0.25;
    // Mode 1 over 0 to 200 scales the normalised push: 0 + 0.25 * 200 = 50, shown with a decimal
    // comma, two decimals and the kW unit. A display panel takes pushes too.
    EXPECT_TRUE(Dialdeck_UpdateValue(panel->handle(), &push));
    EXPECT_DOUBLE_EQ(panel->Knob()->realValue(), 50);
    EXPECT_DOUBLE_EQ(panel->NumEdit()->numericValue(), 50);
    EXPECT_EQ(panel->NumEdit()->text().toStdString(), "50,00 kW");
}

TEST_F(PanelValues, HeldKnobIgnoresPushesAndIsPolledUntilReleased)
{
    CDialdeckDlg* panel = create(record(1, "Eingabe", 1, 0, 200));
    ASSERT_NE(panel, nullptr);
    double target = kUntouched;
    CLayoutor_PARAMETERS poll;
    poll.pdValue = &target;

    pressKnob(panel->Knob());
    // The press alone sets the knob to a value; the test only needs it to be above 0 so the poll
    // result held / 200 can be told apart from the untouched target.
    const double held = panel->Knob()->realValue();
    ASSERT_GT(held, 0);
    CLayoutor_PARAMETERS push;
    push.dValue = 0.9;
    EXPECT_TRUE(Dialdeck_UpdateValue(panel->handle(), &push));
    // The 0.9 push is accepted (true) but ignored while the knob is held, so the user's value
    // wins.
    EXPECT_DOUBLE_EQ(panel->Knob()->realValue(), held);

    // Held: every poll hands the value back and keeps the flag.
    for (int i = 0; i < 2; ++i) {
        target = kUntouched;
        EXPECT_EQ(Dialdeck_GetValue(panel->handle(), &poll), 1);
        EXPECT_DOUBLE_EQ(target, held / 200);
        EXPECT_TRUE(panel->KnobChanged());
    }
    // Released: once more, then the flag is gone and nothing is handed back.
    releaseKnob(panel->Knob());
    target = kUntouched;
    // The first poll after release still hands the value back and clears the changed flag; only
    // the poll after it finds nothing.
    EXPECT_EQ(Dialdeck_GetValue(panel->handle(), &poll), 1);
    EXPECT_DOUBLE_EQ(target, held / 200);
    target = kUntouched;
    EXPECT_EQ(Dialdeck_GetValue(panel->handle(), &poll), 0);
    EXPECT_DOUBLE_EQ(target, kUntouched);

    // Pushes are shown again.
    EXPECT_TRUE(Dialdeck_UpdateValue(panel->handle(), &push));
    // Once released, pushes apply again: 0.9 * 200 = 180.
    EXPECT_DOUBLE_EQ(panel->Knob()->realValue(), 180);
}

TEST_F(PanelValues, TypedValueIsHandedBackNormalised)
{
    CDialdeckDlg* panel = create(record(1, "Eingabe", 1, 0, 200));
    ASSERT_NE(panel, nullptr);
    double target = kUntouched;
    CLayoutor_PARAMETERS poll;
    poll.pdValue = &target;

    typeInto(panel->NumEdit(), "150");
    // Return has ended the entry, yet the value waits for the next poll: 150 over 0 to 200 goes
    // back as 150 / 200 = 0.75, exactly once.
    EXPECT_FALSE(panel->IsInteracting());
    EXPECT_DOUBLE_EQ(panel->Knob()->realValue(), 150);
    EXPECT_EQ(Dialdeck_GetValue(panel->handle(), &poll), 1);
    EXPECT_DOUBLE_EQ(target, 0.75);
    EXPECT_EQ(Dialdeck_GetValue(panel->handle(), &poll), 0);
}

TEST_F(PanelValues, ModeZeroPassesValuesUnconverted)
{
    CDialdeckDlg* panel = create(record(1, "Eingabe", 0, 0, 200));
    ASSERT_NE(panel, nullptr);
    CLayoutor_PARAMETERS push;
    push.dValue = 12.5;
    Dialdeck_UpdateValue(panel->handle(), &push);
    // Mode 0 shows the pushed 12.5 as is, with no scaling over the 0 to 200 range.
    EXPECT_DOUBLE_EQ(panel->Knob()->realValue(), 12.5);

    double target = kUntouched;
    CLayoutor_PARAMETERS poll;
    poll.pdValue = &target;
    // The edit reads a decimal comma, so "33,5" is taken as 33.5 and returned without normalising.
    typeInto(panel->NumEdit(), "33,5");
    EXPECT_EQ(Dialdeck_GetValue(panel->handle(), &poll), 1);
    EXPECT_DOUBLE_EQ(target, 33.5);
}

TEST_F(PanelValues, DisplayPanelNeverSetsAChangedFlag)
{
    CDialdeckDlg* panel = create(record(1, "Anzeige", 0, 0, 200));
    ASSERT_NE(panel, nullptr);
    const double before = panel->Knob()->realValue();
    pressKnob(panel->Knob());
    releaseKnob(panel->Knob());
    typeInto(panel->NumEdit(), "99");
    // On a display panel neither the knob gesture nor the typed 99 alters the value, and no flag
    // is set, so the poll has nothing to return.
    EXPECT_DOUBLE_EQ(panel->Knob()->realValue(), before);
    EXPECT_FALSE(panel->IsInteracting() || panel->KnobChanged() || panel->NumEditChanged()
                 || panel->ButtonChanged());
    double target = kUntouched;
    CLayoutor_PARAMETERS poll;
    poll.pdValue = &target;
    EXPECT_EQ(Dialdeck_GetValue(panel->handle(), &poll), 0);
    EXPECT_DOUBLE_EQ(target, kUntouched);
}

TEST_F(PanelValues, ButtonFollowsTheRawValueAndHandsBackExactlyOne)
{
    // Mode 3 over -50 to 50: the button is never converted.
    CDialdeckDlg* panel = create(record(2, "Eingabe", 3, -50, 50));
    ASSERT_NE(panel, nullptr);
    // Kind 2 shows the button instead of the knob; the numeric edit turns into a read-only on/off
    // caption.
    EXPECT_TRUE(panel->Button()->isVisible());
    EXPECT_FALSE(panel->Knob()->isVisible());
    EXPECT_EQ(panel->NumEdit()->text().toStdString(), " - Aus");
    EXPECT_FALSE(panel->NumEdit()->acceptsInput());

    CLayoutor_PARAMETERS push;
    // The button is on only for values strictly above 0.5 on the raw push: 0.51 turns it on,
    // exactly 0.5 turns it off, 1.0 on again. The range -50 to 50 plays no part.
    for (const auto& [value, on] : {std::pair{0.51, true}, std::pair{0.5, false}, std::pair{1.0, true}}) {
        push.dValue = value;
        EXPECT_TRUE(Dialdeck_UpdateValue(panel->handle(), &push));
        EXPECT_EQ(panel->Button()->isOn(), on) << value;
        EXPECT_EQ(panel->NumEdit()->text().toStdString(), on ? " - Ein" : " - Aus") << value;
    }

    push.dValue = 0.0;
    Dialdeck_UpdateValue(panel->handle(), &push);
    QTest::mouseClick(panel->Button(), Qt::LeftButton);
    // A click on a button that was off switches it on, and the poll then hands back exactly 1.0,
    // not a value scaled over -50 to 50.
    EXPECT_TRUE(panel->Button()->isOn());
    EXPECT_EQ(panel->NumEdit()->text().toStdString(), " - Ein");
    double target = kUntouched;
    CLayoutor_PARAMETERS poll;
    poll.pdValue = &target;
    EXPECT_EQ(Dialdeck_GetValue(panel->handle(), &poll), 1);
    EXPECT_EQ(target, 1.0);
    EXPECT_EQ(Dialdeck_GetValue(panel->handle(), &poll), 0);
}

TEST_F(PanelValues, FailedConversionShowsItsMessageOnceAndHandsNothingBack)
{
    struct Broken { int mode; double minimum; double maximum; };
    // Each case makes the conversion fail: minimum above maximum, minimum equal to maximum, and
    // mode 4 over a valid range.
    for (const Broken b : {Broken{1, 10, 5}, Broken{1, 7, 7}, Broken{4, 0, 10}}) {
        platform::ScriptedMessageService::Guard messages;
        CDialdeckDlg* panel = create(record(1, "Eingabe", b.mode, b.minimum, b.maximum));
        ASSERT_NE(panel, nullptr);
        // Setting 7 first proves the later 0 comes from the failed conversion and not from a knob
        // that was never moved.
        panel->Knob()->setRealValue(7);
        CLayoutor_PARAMETERS push;
        push.dValue = 0.5;
        EXPECT_TRUE(Dialdeck_UpdateValue(panel->handle(), &push));
        // Two failing pushes but, below, a single message: the message is shown once per panel
        // record, not once per push.
        EXPECT_TRUE(Dialdeck_UpdateValue(panel->handle(), &push));
        // The failed conversion yields 0, and 0 is shown.
        EXPECT_DOUBLE_EQ(panel->Knob()->realValue(), 0);
        EXPECT_DOUBLE_EQ(panel->NumEdit()->numericValue(), 0);
        ASSERT_EQ(messages->count(), 1u) << b.mode << " " << b.minimum << " " << b.maximum;
        EXPECT_EQ(messages->shown()[0].text,
                  "Fehler bei der Umsetzung des normierten Wertes von Parameter mit ID\n\n\t17");
        EXPECT_EQ(messages->shown()[0].caption, "Sonnwacht");

        double target = kUntouched;
        CLayoutor_PARAMETERS poll;
        poll.pdValue = &target;
        typeInto(panel->NumEdit(), "8");
        // The poll direction fails as well and returns 0; it has its own message text, again shown
        // once for two polls, and the target stays untouched.
        EXPECT_EQ(Dialdeck_GetValue(panel->handle(), &poll), 0);
        typeInto(panel->NumEdit(), "9");
        EXPECT_EQ(Dialdeck_GetValue(panel->handle(), &poll), 0);
        EXPECT_DOUBLE_EQ(target, kUntouched);
        ASSERT_EQ(messages->count(), 2u);
        EXPECT_EQ(messages->shown()[1].text,
                  "Fehler bei der Ermittlung des normierten Wertes von Parameter mit ID\n\n\t17");

        // A changed record lets the message come once more.
        CLayoutor_PARAMETERS rename;
        rename.chName = "Neu";
        // A record carrying only a new name is accepted and re-arms the one-time message, so two
        // more failing pushes add exactly one more box.
        EXPECT_TRUE(Dialdeck_SetSingleWindow(panel->handle(), &rename));
        Dialdeck_UpdateValue(panel->handle(), &push);
        Dialdeck_UpdateValue(panel->handle(), &push);
        EXPECT_EQ(messages->count(), 3u);
        // Destroying every panel before the next case keeps each case's message count and panel
        // list free of the previous one.
        Dialdeck_DestroyAllWindows(0);
    }
}

TEST_F(PanelValues, PollFromAWorkerThreadRunsOnTheGuiThread)
{
    CDialdeckDlg* panel = create(record(1, "Eingabe", 1, 0, 200));
    ASSERT_NE(panel, nullptr);
    typeInto(panel->NumEdit(), "50");
    double target = kUntouched;
    CLayoutor_PARAMETERS poll;
    poll.pdValue = &target;
    const platform::WindowHandle handle = panel->handle();

    // -2 is a start value no poll can return (1, 0 or -1), so the loop can see when the worker's
    // call has come back; atomic because the worker writes it and this thread reads it.
    std::atomic<int> result{-2};
    std::thread worker([&] { result = Dialdeck_GetValue(handle, &poll); });
    // This thread keeps pumping events while it waits, since the poll is carried out on the GUI
    // thread; joining the worker first would block the very loop the call needs.
    while (result == -2)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(result, 1);
    // The typed 50 over 0 to 200 goes back as 50 / 200 = 0.25.
    EXPECT_DOUBLE_EQ(target, 0.25);
}

TEST_F(PanelValues, UnknownPanelsAreRefused)
{
    CLayoutor_PARAMETERS rec = record(1, "Eingabe");
    double target = kUntouched;
    rec.pdValue = &target;
    // A handle of the owner widget is a valid window but no panel, so both calls refuse it and the
    // target stays untouched.
    const platform::WindowHandle stranger = platform::WindowHandle::of(&owner);
    EXPECT_FALSE(Dialdeck_UpdateValue(stranger, &rec));
    EXPECT_EQ(Dialdeck_GetValue(stranger, &rec), -1);
    EXPECT_DOUBLE_EQ(target, kUntouched);

    // A destroyed panel is unknown too.
    CDialdeckDlg* panel = create(rec);
    ASSERT_NE(panel, nullptr);
    const platform::WindowHandle gone = panel->handle();
    // After destruction the old handle is refused in the same way as one that never was a panel.
    EXPECT_TRUE(Dialdeck_DestroySingleWindow(gone, 0));
    EXPECT_FALSE(Dialdeck_UpdateValue(gone, &rec));
    EXPECT_EQ(Dialdeck_GetValue(gone, &rec), -1);
}

using PanelRecords = PanelFixture;

TEST_F(PanelRecords, CreationNeedsParentAndOwner)
{
    CLayoutor_PARAMETERS rec = record(1, "Eingabe");
    // A null parent yields a null handle; a null owner does too, even with a valid parent, and
    // neither attempt leaves a panel in the list.
    EXPECT_TRUE(Dialdeck_CreateWindow({}, &rec).isNull());
    rec.pOwnerWnd = {};
    EXPECT_TRUE(Dialdeck_CreateWindow(hostHandle(), &rec).isNull());
    EXPECT_TRUE(theDialdeckApp().List().empty());
}

TEST_F(PanelRecords, DecimalsAndUnitMakeTheFormat)
{
    CDialdeckDlg* panel = create(record(1, "Anzeige", 0, 0, 200));
    ASSERT_NE(panel, nullptr);
    struct Case { int decimals; const char* pattern; const char* text; };
    // Decimals and unit form the edit's pattern: with 0 decimals the mode 0 push 12.75 rounds to
    // "13 kW", with 3 decimals it reads "12,750 kW". The unit stays kW, so a record with only
    // nKommastellen set leaves the other fields as they were.
    for (const Case c : {Case{0, ". \" kW\"", "13 kW"}, Case{3, ".000 \" kW\"", "12,750 kW"}}) {
        CLayoutor_PARAMETERS rec;
        rec.nKommastellen = c.decimals;
        EXPECT_TRUE(Dialdeck_SetSingleWindow(panel->handle(), &rec));
        CLayoutor_PARAMETERS push;
        push.dValue = 12.75;
        Dialdeck_UpdateValue(panel->handle(), &push);
        EXPECT_EQ(panel->NumEdit()->format().pattern(), c.pattern);
        EXPECT_EQ(panel->NumEdit()->text().toStdString(), c.text);
    }
}

TEST_F(PanelRecords, LabelVisibilityFollowsThePairOfThePanelsKind)
{
    CLayoutor_PARAMETERS hideInputLabel;
    hideInputLabel.nC1InVisible = 0;

    CDialdeckDlg* input = create(record(1, "Eingabe"));
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->Label()->isVisible());
    // On an input panel nC1InVisible 0 hides the label and is stored.
    EXPECT_TRUE(Dialdeck_SetSingleWindow(input->handle(), &hideInputLabel));
    EXPECT_FALSE(input->Label()->isVisible());
    EXPECT_EQ(input->Params().nC1InVisible, 0);

    CDialdeckDlg* display = create(record(1, "Anzeige"));
    ASSERT_NE(display, nullptr);
    // A display panel refuses the same record, keeps its label visible and keeps the never-set -1,
    // so this field belongs to input panels only.
    EXPECT_FALSE(Dialdeck_SetSingleWindow(display->handle(), &hideInputLabel));
    EXPECT_TRUE(display->Label()->isVisible());
    EXPECT_EQ(display->Params().nC1InVisible, -1);
}

TEST_F(PanelRecords, ThirdControlStyleGoesThroughTheTable)
{
    CLayoutor_PARAMETERS style;
    style.nC3InStyle = 1;
    style.nC3OutStyle = 3;
    CDialdeckDlg* knob = create(record(1, "Eingabe"));
    CDialdeckDlg* lamp = create(record(2, "Anzeige"));
    ASSERT_TRUE(knob && lamp);
    // One record goes to both panels and each takes the style field of its kind: input style 1
    // becomes knob style 6, output style 3 becomes button style 2 with the LED look.
    EXPECT_TRUE(Dialdeck_SetAllWindows(&style));
    EXPECT_EQ(knob->Knob()->styleNumber(), 6);
    EXPECT_EQ(lamp->Button()->styleNumber(), 2);
    EXPECT_EQ(lamp->Button()->look(), dialdeck::ButtonLook::Led);
}

using PanelPlacement = PanelFixture;

// Uses PanelLayout's static functions alone, with no panel. Boxes are in per mille of the client:
// on 1000 x 500 the label spans x 100 to 900 and is 55 high (110 per mille of 500); the knob or
// button box is 700 per mille of both sides.
TEST(PanelLayout, PerMilleBoxesOnAFixedClient)
{
    const QSize client(1000, 500);
    EXPECT_EQ(PanelLayout::place(PanelLayout::kLabel, client), QRect(100, 11, 800, 55));
    EXPECT_EQ(PanelLayout::place(PanelLayout::kNumEdit, client), QRect(100, 78, 800, 50));
    EXPECT_EQ(PanelLayout::place(PanelLayout::kKnobOrButton, client), QRect(150, 127, 700, 350));
    // The edit's font follows 0.62 * height - 5.3: a height of 50 gives 31 - 5.3 = 25.7, and a
    // height of 5 gives a negative result that is raised to 1.0.
    EXPECT_DOUBLE_EQ(PanelLayout::numEditPointSize(50), 25.7);
    EXPECT_DOUBLE_EQ(PanelLayout::numEditPointSize(5), 1.0);
}

TEST_F(PanelPlacement, ControlsAreLaidOutInTheClientArea)
{
    CDialdeckDlg* panel = create(record(1, "Eingabe"));
    ASSERT_NE(panel, nullptr);
    // Make the panel's client area exactly 600 x 400.
    const QMargins frame = panel->windowStyle().frameMargins();
    // Frame margins are added to the host size so the panel's client area itself comes out at 600
    // x 400.
    host.resize(600 + frame.left() + frame.right(), 400 + frame.top() + frame.bottom());
    ASSERT_TRUE(panel->PlaceInTile());
    const QRect client = panel->clientRect();
    ASSERT_EQ(client.size(), QSize(600, 400));
    const QPoint origin = client.topLeft();
    // The same per-mille boxes on 600 x 400, moved by the client's origin because geometry is
    // given in the panel's coordinates.
    EXPECT_EQ(panel->Label()->geometry(), QRect(60, 8, 480, 44).translated(origin));
    EXPECT_EQ(panel->NumEdit()->geometry(), QRect(60, 62, 480, 40).translated(origin));
    EXPECT_EQ(panel->Knob()->geometry(), QRect(90, 102, 420, 280).translated(origin));
    // 0.62 * 40 - 5.3 = 19.5 points for the 40-high edit.
    EXPECT_DOUBLE_EQ(panel->NumEdit()->font().pointSizeF(), 0.62 * 40 - 5.3);
}

TEST_F(PanelPlacement, MaximizingFillsTheParentAndKeepsTheArrangement)
{
    CLayoutor_PARAMETERS rec = record(1, "Anzeige");
    rec.nArrangement = 4;
    rec.nGraficElementNo = 4;
    CDialdeckDlg* panel = create(rec);
    ASSERT_NE(panel, nullptr);
    // Arrangement 4 with element 4 puts the panel at offset (300, 200) in the parent's client area
    // with size 300 x 200.
    const QRect parentArea = *platform::OverlayWindow::screenClientRectOf(hostHandle());
    const QRect tile(parentArea.left() + 300, parentArea.top() + 200, 300, 200);
    EXPECT_EQ(panel->screenGeometry(), tile);

    panel->SetMaximized(true);
    // Maximizing fills the parent's client area but changes neither arrangement nor element
    // number, so restoring returns to the same tile.
    EXPECT_EQ(panel->screenGeometry(), parentArea);
    EXPECT_EQ(panel->Params().nArrangement, 4);
    EXPECT_EQ(panel->Params().nGraficElementNo, 4);

    panel->SetMaximized(false);
    EXPECT_EQ(panel->screenGeometry(), tile);
}

TEST_F(PanelPlacement, LabelNotificationPlacesThePanelAgain)
{
    CDialdeckDlg* panel = create(record(1, "Anzeige"));
    ASSERT_NE(panel, nullptr);
    const QRect tile = panel->screenGeometry();
    // The panel is moved 10 pixels inward on each side, so re-placing can be seen in its geometry.
    const QRect elsewhere = tile.adjusted(10, 10, -10, -10);
    panel->setScreenGeometry(elsewhere);
    const QRect moved = panel->screenGeometry();

    // Two notifications that differ from the one below in a single argument each leave the moved
    // panel where it is.
    platform::sendMessage(panel->handle(), WM_KEL_EDIT_NOTIFY, 110, 101);
    platform::sendMessage(panel->handle(), WM_KEL_EDIT_NOTIFY, 1, 100);
    EXPECT_EQ(panel->screenGeometry(), moved);
    // Only this pair of arguments puts the panel back into its tile.
    platform::sendMessage(panel->handle(), WM_KEL_EDIT_NOTIFY, 110, 100);
    EXPECT_EQ(panel->screenGeometry(), tile);
}

// ---------------------------------------------------------------------------------------
// Robustness

namespace {

// A message box during which the host destroys the panel and the event loop deletes it, as a
// project closed from another thread while the box is open would.
class DestroyingMessageService : public platform::MessageService {
public:
    // Stores the handle of the panel that show later destroys.
    explicit DestroyingMessageService(platform::WindowHandle panel) : m_panel(panel) {}
    // Counts the box, destroys the panel and flushes deferred deletes, so the panel object is
    // really gone before the caller continues after the box.
    int show(const std::string&, const std::string&, platform::MessageButtons,
             platform::MessageIcon) override
    {
        ++shown;
        Dialdeck_DestroySingleWindow(m_panel, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return platform::IdOk;
    }
    int shown = 0;

private:
    platform::WindowHandle m_panel;
};

} // namespace

TEST_F(PanelValues, PanelDestroyedDuringItsConversionMessage)
{
    // The box of a failed conversion is the one place where a poll waits; the panel may be gone
    // when it returns.
    for (const bool poll : {false, true}) {
        // Minimum 10 above maximum 5 makes every conversion fail, so a box is shown in both
        // directions.
        CDialdeckDlg* panel = create(record(1, "Eingabe", 1, 10, 5));
        ASSERT_NE(panel, nullptr);
        const platform::WindowHandle handle = panel->handle();
        if (poll)
            typeInto(panel->NumEdit(), "8");
        auto service = std::make_unique<DestroyingMessageService>(handle);
        DestroyingMessageService* boxes = service.get();
        // The old service is kept and put back at the end so later tests get their usual message
        // handling.
        auto previous = platform::MessageService::install(std::move(service));

        double target = kUntouched;
        CLayoutor_PARAMETERS rec;
        rec.dValue = 0.5;
        rec.pdValue = &target;
        if (poll)
            EXPECT_EQ(Dialdeck_GetValue(handle, &rec), 0);
        else
            EXPECT_TRUE(Dialdeck_UpdateValue(handle, &rec));
        // Either way exactly one box is shown, nothing is written to the target, and the handle is
        // unknown afterwards, so the call must not touch the deleted panel once the box returns.
        EXPECT_EQ(boxes->shown, 1);
        EXPECT_DOUBLE_EQ(target, kUntouched);
        EXPECT_EQ(Dialdeck_GetValue(handle, &rec), -1);
        platform::MessageService::install(std::move(previous));
    }
}

TEST_F(PanelValues, ValuesThatAreNoNumberAreNotTaken)
{
    // Knob and numeric display pass every change on to each other; a value unequal to itself
    // must not keep them at it.
    for (const int mode : {0, 1}) {
        CDialdeckDlg* panel = create(record(1, "Anzeige", mode, 0, 200));
        ASSERT_NE(panel, nullptr);
        CLayoutor_PARAMETERS push;
        // Both pushes show 50: mode 0 as is, mode 1 as 0.25 * 200.
        push.dValue = mode == 0 ? 50 : 0.25;
        Dialdeck_UpdateValue(panel->handle(), &push);
        push.dValue = std::numeric_limits<double>::quiet_NaN();
        // The NaN push is accepted but not taken, so knob and edit keep 50 rather than passing a
        // value unequal to itself back and forth.
        EXPECT_TRUE(Dialdeck_UpdateValue(panel->handle(), &push));
        EXPECT_DOUBLE_EQ(panel->Knob()->realValue(), 50) << mode;
        EXPECT_EQ(panel->NumEdit()->text().toStdString(), "50,00 kW") << mode;
    }
}

TEST_F(PanelValues, KeysOnAButtonPanelsDisplayDoNotHoldThePanel)
{
    // The numeric display of a button panel only shows " - Ein" / " - Aus"; a key pressed there
    // is no input and must not block pushes or hand anything back.
    CDialdeckDlg* panel = create(record(2, "Eingabe", 1, 0, 200));
    ASSERT_NE(panel, nullptr);
    // Typed straight into the read-only caption, without the typeInto helper.
    QTest::keyClicks(panel->NumEdit(), "7");
    QTest::keyClick(panel->NumEdit(), Qt::Key_Return);
    EXPECT_FALSE(panel->IsInteracting() || panel->NumEditChanged());

    double target = kUntouched;
    CLayoutor_PARAMETERS rec;
    rec.dValue = 1.0;
    rec.pdValue = &target;
    EXPECT_TRUE(Dialdeck_UpdateValue(panel->handle(), &rec));
    EXPECT_TRUE(panel->Button()->isOn());
    // The push still turned the button on, and there is nothing to hand back.
    EXPECT_EQ(Dialdeck_GetValue(panel->handle(), &rec), 0);
    EXPECT_DOUBLE_EQ(target, kUntouched);
}

TEST_F(PanelValues, EntryCutShortByARecordEndsTheInput)
{
    // A record that makes the panel a display panel while the user types must not leave it
    // waiting for the end of that entry.
    CDialdeckDlg* panel = create(record(1, "Eingabe", 0, 0, 200));
    ASSERT_NE(panel, nullptr);
    panel->NumEdit()->clear();
    QTest::keyClicks(panel->NumEdit(), "5");
    // Typing without Return leaves the panel in interaction.
    ASSERT_TRUE(panel->IsInteracting());
    CLayoutor_PARAMETERS display;
    display.chParameterart = "Anzeige";
    // Making the panel a display panel ends the interaction and drops the typed 5.
    EXPECT_TRUE(Dialdeck_SetSingleWindow(panel->handle(), &display));
    EXPECT_FALSE(panel->IsInteracting());

    double target = kUntouched;
    CLayoutor_PARAMETERS rec;
    rec.pdValue = &target;
    // One more poll returns the value the panel held before typing, then nothing; pushes apply
    // again afterwards.
    EXPECT_EQ(Dialdeck_GetValue(panel->handle(), &rec), 1);
    EXPECT_DOUBLE_EQ(target, 0); // the kept value, not the typed one
    EXPECT_EQ(Dialdeck_GetValue(panel->handle(), &rec), 0);
    rec.dValue = 12;
    EXPECT_TRUE(Dialdeck_UpdateValue(panel->handle(), &rec));
    EXPECT_DOUBLE_EQ(panel->Knob()->realValue(), 12);
}

TEST_F(PanelValues, ControlEventsDriveTheInputFlags)
{
    using Action = void (*)(CDialdeckDlg*);
    // Expected states of IsInteracting and of the three changed flags, given as 1 and 0.
    struct Flags { bool interaction, knob, numEdit, button; };
    struct Case {
        const char* what;
        int kind;
        const char* art;
        Action start;
        Flags whileWorking;
        Action finish;
        Flags afterwards;
    };
    const Action holdKnob = [](CDialdeckDlg* p) { pressKnob(p->Knob()); };
    const Action letKnobGo = [](CDialdeckDlg* p) { releaseKnob(p->Knob()); };
    const Action typeKey = [](CDialdeckDlg* p) { p->NumEdit()->clear(); QTest::keyClicks(p->NumEdit(), "5"); };
    const Action pressReturn = [](CDialdeckDlg* p) { QTest::keyClick(p->NumEdit(), Qt::Key_Return); };
    const Action holdButton = [](CDialdeckDlg* p) { QTest::mousePress(p->Button(), Qt::LeftButton); };
    const Action letButtonGo = [](CDialdeckDlg* p) { QTest::mouseRelease(p->Button(), Qt::LeftButton); };
    // Each input case sets interaction and its own control's flag while working; finishing clears
    // interaction but keeps the flag for the next poll. Display cases set nothing at any point.
    const Case cases[] = {
        {"knob", 1, "Eingabe", holdKnob, {1, 1, 0, 0}, letKnobGo, {0, 1, 0, 0}},
        {"numeric edit", 1, "Eingabe", typeKey, {1, 0, 1, 0}, pressReturn, {0, 0, 1, 0}},
        {"button", 2, "Eingabe", holdButton, {1, 0, 0, 1}, letButtonGo, {0, 0, 0, 1}},
        {"display knob", 1, "Anzeige", holdKnob, {0, 0, 0, 0}, letKnobGo, {0, 0, 0, 0}},
        {"display numeric edit", 1, "Anzeige", typeKey, {0, 0, 0, 0}, pressReturn, {0, 0, 0, 0}},
        {"display button", 2, "Anzeige", holdButton, {0, 0, 0, 0}, letButtonGo, {0, 0, 0, 0}},
    };
    const auto expectFlags = [](const CDialdeckDlg* p, Flags f, const char* what, const char* when) {
        EXPECT_EQ(p->IsInteracting(), f.interaction) << what << " " << when;
        EXPECT_EQ(p->KnobChanged(), f.knob) << what << " " << when;
        EXPECT_EQ(p->NumEditChanged(), f.numEdit) << what << " " << when;
        EXPECT_EQ(p->ButtonChanged(), f.button) << what << " " << when;
    };
    for (const Case& c : cases) {
        CDialdeckDlg* panel = create(record(c.kind, c.art, 0, 0, 200));
        ASSERT_NE(panel, nullptr) << c.what;
        expectFlags(panel, {0, 0, 0, 0}, c.what, "at first");
        c.start(panel);
        expectFlags(panel, c.whileWorking, c.what, "while working");
        c.finish(panel);
        expectFlags(panel, c.afterwards, c.what, "afterwards");
        // Destroying all panels after each case keeps one case's panel from being created next to
        // the next one.
        Dialdeck_DestroyAllWindows(0);
    }
}

TEST_F(PanelPlacement, PanelsNotStoredHiddenComeBackWithTheirPage)
{
    // Any stored nVisible but 0 comes back, also one never set (-1).
    struct Case { int nVisible; bool comesBack; };
    // A page change with nVisible 0 hides every panel; switching back with 1 shows each panel
    // whose stored nVisible is not 0.
    for (const Case c : {Case{1, true}, Case{2, true}, Case{-1, true}, Case{0, false}}) {
        CLayoutor_PARAMETERS rec = record(1, "Anzeige");
        rec.nVisible = c.nVisible;
        CDialdeckDlg* panel = create(rec);
        ASSERT_NE(panel, nullptr);
        CLayoutor_PARAMETERS page;
        page.nVisible = 0;
        EXPECT_TRUE(Dialdeck_OnActiveBoardChanged(hostHandle(), &page));
        EXPECT_FALSE(panel->isVisible()) << c.nVisible;
        page.nVisible = 1;
        EXPECT_TRUE(Dialdeck_OnActiveBoardChanged(hostHandle(), &page));
        EXPECT_EQ(panel->isVisible(), c.comesBack) << c.nVisible;
        Dialdeck_DestroyAllWindows(0);
    }
}

// A null window or parent selects nothing: no panel is changed or destroyed.
TEST_F(PanelRecords, NullWindowOrParentTouchesNoPanel)
{
    CDialdeckDlg* first = create(record(1, "Eingabe"));
    CDialdeckDlg* second = create(record(2, "Anzeige"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    CLayoutor_PARAMETERS change;
    change.chKurzbezeichnung = "Geändert";
    // The host handle is a window but no panel, so it is refused like a null handle.
    EXPECT_FALSE(Dialdeck_SetSingleWindow({}, &change));
    EXPECT_FALSE(Dialdeck_SetAllChildWindows({}, &change));
    EXPECT_FALSE(Dialdeck_SetSingleWindow(hostHandle(), &change));
    EXPECT_FALSE(Dialdeck_DestroySingleWindow({}, 0));
    EXPECT_FALSE(Dialdeck_DestroyAllChildWindows({}, 0));
    EXPECT_FALSE(Dialdeck_DestroySingleWindow(hostHandle(), 0));
    // Both panels are still registered and neither took the new short name.
    for (CDialdeckDlg* panel : {first, second}) {
        ASSERT_EQ(theDialdeckApp().FindPanel(panel->handle()), panel);
        EXPECT_NE(panel->Params().chKurzbezeichnung, "Geändert");
    }
    // A real panel handle is still destroyed, leaving one panel in the list.
    EXPECT_TRUE(Dialdeck_DestroySingleWindow(first->handle(), 0));
    EXPECT_EQ(theDialdeckApp().List().size(), 1);
}
