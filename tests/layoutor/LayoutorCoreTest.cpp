// Layoutor without debug mode: initialisation, the element list and the window tree, the hidden
// main window (projects, showing, board changes, chart commands and data), the re-tiling on a
// view resize, the pause and exports called from a worker thread.
#include "CKel_Cursor1.h"
#include "CLayoutorBreakDlg.h"
#include "CLayoutorProgressWnd.h"
#include "Dialdeck.h"
#include "LayoutorCoreFixture.h"
#include "Plotwerk.h"
#include "Tafelix.h"
#include "platform/OverlayLayer.h"
#include "platform/OverlayWindow.h"
#include "platform/WindowTimers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProgressBar>
#include <QWindow>
#include <QTimer>

#include <atomic>
#include <thread>

using platform::WindowHandle;

namespace {

using LayoutorCore = LayoutorCoreFixture<false>;

// Counts the paint events that reach the object it filters. Returning false passes every event on,
// so the watched bar still paints and the count does not change what is drawn.
struct PaintCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// Gives the overlay window's screen rectangle, or an empty QRect when the handle is not an overlay
// window. A window that cannot be found compares equal to any other missing one.
QRect screenRectOf(WindowHandle window)
{
    platform::OverlayWindow* w = platform::OverlayWindow::fromHandle(window);
    return w ? w->screenGeometry() : QRect();
}

} // namespace

TEST_F(LayoutorCore, InitialisationRefusesAMissingViewAndASecondCall)
{
    // Only the frame is set. With no parent and no view handle, this call must fail even though an
    // initialisation already succeeded.
    CLayoutor_PARAMETERS noView;
    noView.pszAppName = "Anderes Programm";
    noView.hFrameWnd = WindowHandle::of(&frame());
    EXPECT_FALSE(Layoutor_InitGraficManagement(&noView));

    CLayoutor_PARAMETERS again;
    again.pszAppName = "Anderes Programm";
    again.pParent = WindowHandle::of(&view());
    again.hFrameWnd = WindowHandle::of(&frame());
    again.hViewWnd = WindowHandle::of(&view());
    EXPECT_FALSE(Layoutor_InitGraficManagement(&again));

    // One box is expected for each refused call, so exactly two. SetUp cleared the scripted
    // messages before the test.
    const auto shown = m_messages->shown();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& box : shown) {
        EXPECT_EQ(box.text, "Fehler beim Initialisieren des USER INTERFACE");
        EXPECT_EQ(box.caption, "Sonnwacht");  // the first initialisation's name stays
    }
    // Neither refused call replaces the view handle stored by the fixture's first initialisation.
    EXPECT_EQ(mainWnd().HostBlock().hViewWnd, WindowHandle::of(&view()));
}

TEST_F(LayoutorCore, ProgressWindowIsCentredOverTheHostAtLeastFiftyPixelsHigh)
{
    // Each case pairs a view client size with the rectangle ProgressRect must give. In the
    // 1000x300 case, top 138 is where a 24-high bar would sit centred, since (300 - 24) / 2 = 138.
    // The bar is then made 50 high downward from that top.
    const struct {
        QSize client;
        QRect expected;
    } cases[] = {
        {QSize(1000, 1000), QRect(QPoint(300, 460), QPoint(699, 539))},
        {QSize(1000, 300), QRect(QPoint(300, 138), QSize(400, 50))},  // 24 raised to 50, top kept
        {QSize(333, 101), QRect(QPoint(99, 46), QSize(133, 50))},  // 99.6 .. 232.4 truncated
    };
    // ProgressRect is checked as a pure calculation first, with no window involved.
    for (const auto& c : cases)
        EXPECT_EQ(CLayoutorProgressWnd::ProgressRect(c.client), c.expected) << c.client.width() << "x" << c.client.height();

    // The same 1000x300 client, now on the live view. Place must land on the second case's
    // offsets, shifted by the view's client origin on the screen.
    view().resize(1000, 300);
    CLayoutorProgressWnd* progress = app().ProgressWnd();
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(progress->Place());
    const QRect client = *platform::OverlayWindow::screenClientRectOf(WindowHandle::of(&view()));
    EXPECT_EQ(progress->screenGeometry(), QRect(client.topLeft() + QPoint(300, 138), QSize(400, 50)));
    EXPECT_TRUE(progress->windowStyle().hasCaption());
    // Place only positions the window. It stays hidden until progress begins.
    EXPECT_FALSE(progress->isVisible());
}

// Opening a project sets hundreds of positions: the bar paints a new one at most every 50 ms,
// but the position is taken at once, 0 and 100 are painted at once, a picture of the window
// shows the position last set, and the event loop shows it when the 50 ms are up.
TEST_F(LayoutorCore, ProgressBarPaintsAtMostEveryFiftyMilliseconds)
{
    // Only a window on the screen paints.
    ASSERT_TRUE(pumpUntil([&] { return frame().windowHandle() && frame().windowHandle()->isExposed(); }));
    // BeginProgress shows the window, so the bar can take paint events.
    app().BeginProgress("Lade User Interface - Bitte warten...");
    CLayoutorProgressWnd* progress = app().ProgressWnd();
    ASSERT_TRUE(progress->isVisible());
    auto* bar = progress->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    PaintCounter paints;
    bar->installEventFilter(&paints);
    QElapsedTimer clock;
    clock.start();
    // The 99 positions are set back to back without running the event loop. Each one must still be
    // stored at once.
    for (int percent = 1; percent <= 99; ++percent) {
        progress->SetPosition(percent);
        ASSERT_EQ(progress->Position(), percent);
    }
    // Allows one paint per full 50 ms interval that passed, plus one. A loop that took 120 ms may
    // cause at most 120 / 50 + 1 = 3 paints.
    EXPECT_LE(paints.count, clock.elapsed() / CLayoutorProgressWnd::kRepaintIntervalMs + 1);
    (void)progress->grab();
    EXPECT_EQ(bar->value(), 99);

    // 100 and 0 are not held back, so the bar shows each one right after the call.
    progress->SetPosition(100);
    EXPECT_EQ(bar->value(), 100);
    progress->SetPosition(0);
    EXPECT_EQ(bar->value(), 0);
    // 31 follows 30 within one interval, so it is held back. It reaches the bar only when the
    // event loop runs the pending repaint.
    progress->SetPosition(30);
    progress->SetPosition(31);
    EXPECT_TRUE(pumpUntil([&] { return bar->value() == 31; }));
    app().EndProgress();
    EXPECT_FALSE(progress->isVisible());
    // Hiding the window keeps the last position.
    EXPECT_EQ(progress->Position(), 31);
}

TEST_F(LayoutorCore, WithoutProjectTheStateIsMinusOneAndCursorRequestsAreRefused)
{
    // -1 means no project is open. 0 and 1 appear only once a project is loaded.
    EXPECT_EQ(Layoutor_GetUserInterfaceState(), -1);
    EXPECT_FALSE(Layoutor_ShowUserInterface(false, 0));
    CLayoutor_PARAMETERS wait;
    wait.nCursorType = 2;
    EXPECT_FALSE(Layoutor_SetSystemCursor(&wait));  // no "Spy.txt" at the initialisation
    pump();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The refused request leaves the cursor type at 1 and sets no application override cursor.
    EXPECT_EQ(app().Cursor()->CurrentType(), 1);
    // Measuring starts once (with nothing to measure) and always stops.
    EXPECT_TRUE(Layoutor_StartStopMeasure(0, true));
    // A second start while measuring is refused. Stops are accepted even when measuring has
    // already stopped.
    EXPECT_FALSE(Layoutor_StartStopMeasure(0, true));
    EXPECT_TRUE(Layoutor_StartStopMeasure(0, false));
    EXPECT_TRUE(Layoutor_StartStopMeasure(0, false));
}

// Elements stored out of order are created parents first, each under the window its
// Objekt-ID names.
TEST_F(LayoutorCore, TreeIsBuiltInObjektIdOrderWithTheParentsTheIdsName)
{
    // Written out of order on purpose, children before parents. An Objekt-ID like "1.2_1" places
    // the element on page "1_2" of board "1".
    writeProject({
        {"1.2_1", 0, "TAFELIX", {{"Arrangement", 1}, {"GraficElementNo", 1}}},
        {"1_2", 0, "TAFELIX_REGISTER", {}, "Seite 2", 2},
        {"1", 0, "TAFELIX", {{"Arrangement", 1}, {"GraficElementNo", 1}}},
        {"1_1", 0, "TAFELIX_REGISTER", {}, "Seite 1", 1},
    });
    ASSERT_TRUE(open()) << ::testing::PrintToString(messages());
    // The element list comes back sorted by Objekt-ID, so every parent is created before its
    // children.
    EXPECT_EQ(listedIds(), (std::vector<std::string>{"1", "1_1", "1_2", "1.2_1"}));

    const WindowHandle hostView = WindowHandle::of(&view());
    const auto& list = app().ElementList();
    // Top-level elements hang on the host view. Both pages hang on the board, and "1.2_1" hangs on
    // page "1_2", not page "1_1".
    EXPECT_EQ(list[0].pParent, hostView);
    EXPECT_EQ(list[1].pParent, list[0].pElementWnd);
    EXPECT_EQ(list[2].pParent, list[0].pElementWnd);
    EXPECT_EQ(list[3].pParent, list[2].pElementWnd);
    for (const auto& entry : list)
        EXPECT_TRUE(entry.pElementWnd.isAlive()) << entry.chObjektID.str();

    WindowHandle parent;
    // The expectations show how the parent is found. "1.2.1_3" drops "_3" and turns the last "."
    // into "_", giving "1.2_1". "1" has no "." and goes to the host view. "0" and the unlisted
    // "1_3" are refused.
    EXPECT_TRUE(app().FindParentWindow(parent, "1.2.1_3"));
    EXPECT_EQ(parent, windowOf("1.2_1"));
    EXPECT_TRUE(app().FindParentWindow(parent, "1"));
    EXPECT_EQ(parent, hostView);
    EXPECT_FALSE(app().FindParentWindow(parent, "0"));
    EXPECT_FALSE(app().FindParentWindow(parent, "1.3_1"));  // page 1_3 is not listed

    // A second build while the tree exists creates nothing.
    const int boards = TafelixApp().List().size();
    // Building again while the tree exists returns false without creating boards or showing a
    // message.
    EXPECT_FALSE(Layoutor_CreateUserInterface(nullptr));
    EXPECT_EQ(TafelixApp().List().size(), boards);
    EXPECT_TRUE(messages().empty());
}

TEST_F(LayoutorCore, AnElementWithoutTypeStopsTheBuildAndLeavesNoWindow)
{
    // The third element has no Type element. The build stops there, after the board and page have
    // been read.
    writeProject({
        {"1", 0, "TAFELIX", {{"Arrangement", 1}, {"GraficElementNo", 1}}},
        {"1_1", 0, "TAFELIX_REGISTER", {}, "Seite 1", 1},
        {"1.1_1", 0, "", {{"Arrangement", 1}, {"GraficElementNo", 1}}},  // read as "STYLES"
    });
    EXPECT_FALSE(open());
    pump();
    EXPECT_EQ(messages(), std::vector<std::string>{"Fehler beim Erstellen des User-Interface!\n"});
    // The failed build removes whatever the libraries had already created, so no library list
    // keeps an entry.
    EXPECT_TRUE(libraryListsEmpty());
    EXPECT_FALSE(mainWnd().UserInterfaceExists());
    for (const auto& entry : app().ElementList())
        EXPECT_TRUE(entry.pElementWnd.isNull()) << entry.chObjektID.str();
    // The state is 0 here, unlike the -1 seen after the read errors below.
    EXPECT_EQ(Layoutor_GetUserInterfaceState(), 0);
}

TEST_F(LayoutorCore, ReadErrorsAreReportedAndLeaveNoProject)
{
    // Each case breaks one input and names the single message the open must show.
    const struct {
        const char* what;
        std::vector<UiElement> elements;
        bool removeProperties;
        std::string message;
    } cases[] = {
        {"no data-properties file", {{"1", 0, "TAFELIX"}}, true,
         "Fehler beim Öffnen der Data-Properties-Datei!"},
        {"a Parameter-ID without row", {{"1", 0, "TAFELIX"}, {"1_1", 77, "TAFELIX_REGISTER"}}, false,
         "Fehler beim Auslesen der Eigenschaften des Parameters 77 aus der Datei \"DataProperties.csv\"!"},
    };
    // Both cases run in one test, so messages are cleared at the start of each case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_messages->clear();
        // writeProject writes DataProperties.csv again from the sample. The file removed in the
        // first case is back for the second.
        writeProject(c.elements);
        if (c.removeProperties)
            std::filesystem::remove(projectFolder() + "DataProperties.csv");
        EXPECT_FALSE(open());
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_FALSE(mainWnd().ProjectLoaded());
        EXPECT_TRUE(libraryListsEmpty());
    }
    // After both failures no project is loaded at all.
    EXPECT_EQ(Layoutor_GetUserInterfaceState(), -1);
}

// Each style number of an element comes from the element, else the project, else the program.
TEST_F(LayoutorCore, StylesMergeFromElementProjectAndProgram)
{
    // Project-level styles go in the project folder and program-level styles in the settings
    // folder. Element values come from the record below.
    writeSampleProject();
    writeBytes(projectFolder() + "UserInterface_SETTINGS_PJT.xml",
               interfaceFile({{"NULL", 0, "STYLES", {{"Title", 0}, {"Frame", 0}}}}));
    writeBytes(settingsFolder() + "UserInterface_SETTINGS_PRG.xml",
               interfaceFile({{"NULL", 0, "STYLES", {{"Title", 1}, {"SysMenue", 1}, {"Frame", 1}}}}));
    ASSERT_TRUE(open());

    CLayoutor_PARAMETERS element;  // every style -1
    element.nFrame = 2;
    // Project first, then host block. Each merge fills only styles still at -1, so an earlier
    // source is never overwritten. nC3OutStyle stays -1 because no source sets it. The merge also
    // supplies the owner window, the parent view and the project name.
    mainWnd().MergeHostParameters(CLayoutorMainWnd::ProjectBlockChoice, element);
    mainWnd().MergeHostParameters(CLayoutorMainWnd::HostBlockChoice, element);
    EXPECT_EQ(element.nTitle, 0);      // -1 / 0 / 1
    EXPECT_EQ(element.nSysMenue, 1);   // -1 / -1 / 1
    EXPECT_EQ(element.nFrame, 2);      // 2 / 0 / 1
    EXPECT_EQ(element.nC3OutStyle, -1);
    EXPECT_EQ(element.pOwnerWnd, mainWnd().Handle());
    EXPECT_EQ(element.pParent, WindowHandle::of(&view()));
    EXPECT_EQ(element.chProjectName.str(), "Anlage");
}

TEST_F(LayoutorCore, WindowsAppearOnceBoardChangesHaveBeenQuietForOnePeriod)
{
    writeSampleProject();
    ASSERT_TRUE(open());
    QWidget* board = windowOf("1").widget();
    QWidget* chart = windowOf("1.1_1").widget();
    ASSERT_TRUE(board && chart);

    // Board changes every 50 ms for 500 ms.
    QElapsedTimer clock;
    clock.start();
    qint64 lastChange = 0;
    qint64 longestGap = 0;
    bool shownDuringBurst = false;
    // Posts a board change every 50 ms, well inside the 100 ms quiet period that showing waits
    // for.
    QTimer burst;
    burst.setInterval(50);
    QObject::connect(&burst, &QTimer::timeout, [&] {
        platform::postMessage(mainWnd().Handle(), WM_TAFELIX_BOARD_CHANGED, 0, 0);
        // Records the longest gap between two posts. A gap of 90 ms or more could let a full quiet
        // period pass in the middle of the burst.
        longestGap = std::max(longestGap, clock.elapsed() - lastChange);
        lastChange = clock.elapsed();
        // Stops after about 500 ms, roughly ten posts.
        if (lastChange >= 500)
            burst.stop();
    });
    burst.start();
    while (burst.isActive()) {
        // Runs events for at most 5 ms at a time, so visibility is sampled often during the burst.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        shownDuringBurst = shownDuringBurst || board->isVisible() || chart->isVisible();
    }
    // A machine so loaded that the burst itself fell silent for a whole period proves nothing.
    if (longestGap < 90) {
        EXPECT_FALSE(shownDuringBurst);
    }

    ASSERT_TRUE(pumpUntil([&] { return board->isVisible(); }));
    // Time from the last board change to the board being seen visible.
    const qint64 quiet = clock.elapsed() - lastChange;
    EXPECT_GE(quiet, 90);  // one 100 ms period; coarse timers may fire up to 5 % early
    EXPECT_LT(quiet, 3000);
    EXPECT_TRUE(chart->isVisible());
    // Once the windows are shown, the init-complete timer is no longer running.
    EXPECT_FALSE(platform::WindowTimers::isRunning(mainWnd().Handle(), CLayoutorMainWnd::IDT_INIT_COMPLETE));
    EXPECT_EQ(Layoutor_GetUserInterfaceState(), 1);
}

TEST_F(LayoutorCore, ShowAndHideTheUserInterface)
{
    writeSampleProject();
    ASSERT_TRUE(openAndShow());
    // Each call reports whether it changed anything, so a repeated hide or show returns false.
    EXPECT_TRUE(Layoutor_ShowUserInterface(false, 0));
    EXPECT_FALSE(Layoutor_ShowUserInterface(false, 0));
    pump();
    // The state and the window's visibility are checked only after pumping.
    EXPECT_EQ(Layoutor_GetUserInterfaceState(), 0);
    EXPECT_FALSE(windowOf("1.1_1").widget()->isVisible());
    EXPECT_TRUE(Layoutor_ShowUserInterface(true, 0));
    EXPECT_FALSE(Layoutor_ShowUserInterface(true, 0));
    pump();
    EXPECT_EQ(Layoutor_GetUserInterfaceState(), 1);
    EXPECT_TRUE(windowOf("1.1_1").widget()->isVisible());
}

// No project is needed: the main window passes chart commands straight on to the host view.
TEST_F(LayoutorCore, ChartCommandsReachTheHostViewUnchanged)
{
    platform::postMessage(mainWnd().Handle(), WM_PLOTWERK_COMMAND, 3, 4);
    platform::postMessage(mainWnd().Handle(), WM_PLOTWERK_COMMAND, -118000, 2);
    pump();
    // SetUp cleared the view's messages, so exactly the two posted commands arrive. Their order is
    // kept, and a negative wParam comes through unchanged.
    ASSERT_EQ(host().viewMessages.size(), 2u);
    EXPECT_EQ(host().viewMessages[0].message, WM_PLOTWERK_COMMAND);
    EXPECT_EQ(host().viewMessages[0].wParam, 3);
    EXPECT_EQ(host().viewMessages[0].lParam, 4);
    EXPECT_EQ(host().viewMessages[1].wParam, -118000);
}

TEST_F(LayoutorCore, ClosingAProjectEmptiesEveryList)
{
    writeSampleProject();
    ASSERT_TRUE(openAndShow());
    // The sample project has six elements: a board, two pages, two charts and a panel.
    EXPECT_EQ(app().ElementList().size(), 6u);
    EXPECT_TRUE(Layoutor_CloseProject());
    pump();
    EXPECT_TRUE(everyListEmpty());
    EXPECT_EQ(Layoutor_GetUserInterfaceState(), -1);
    EXPECT_FALSE(mainWnd().ProjectLoaded());
    EXPECT_TRUE(mainWnd().HostBlock().chProjectName.empty());
    EXPECT_TRUE(app().Locations().ProjectFolder().empty());

    // Opening again builds the same tree anew.
    ASSERT_TRUE(openAndShow());
    // The counts per library add up to the same six elements as the first open.
    EXPECT_EQ(TafelixApp().List().size(), 3);
    EXPECT_EQ(thePlotwerkApp().List().size(), 2);
    EXPECT_EQ(theDialdeckApp().List().size(), 1);
}

TEST_F(LayoutorCore, ChartDataGoesToEveryChartOfItsNumber)
{
    // Both charts share Parameter-ID 2, which is the number the data is sent to below.
    writeProject({
        {"1", 0, "TAFELIX", {{"Arrangement", 1}, {"GraficElementNo", 1}}},
        {"1_1", 0, "TAFELIX_REGISTER", {}, "Ertrag", 1},
        {"1.1_1", 2, "PLOTWERK", {{"Arrangement", 2}, {"GraficElementNo", 1}, {"Visible", 1}}},
        {"1.1_2", 2, "PLOTWERK", {{"Arrangement", 2}, {"GraficElementNo", 2}, {"Visible", 1}}},
    });
    ASSERT_TRUE(openAndShow());
    // Column 1 carries values written with a decimal comma.
    layoutor::StringGrid grid(2, 2);
    grid.at(0, 1) = "12,5";
    grid.at(1, 1) = "30";
    CLayoutor_PARAMETERS rec;
    rec.chKurzbezeichnung = "Ertrag pro Tag";
    rec.pSafeArray = &grid;
    // One call with number 2 reaches both charts. Each chart window gains child widgets from the
    // data.
    EXPECT_TRUE(Layoutor_SetPlotwerkWindows(2, &rec));
    for (const char* id : {"1.1_1", "1.1_2"})
        EXPECT_EQ(windowOf(id).widget()->findChildren<QWidget*>().isEmpty(), false) << id;
    // No chart has number 99, so the call fails.
    EXPECT_FALSE(Layoutor_SetPlotwerkWindows(99, &rec));
}

TEST_F(LayoutorCore, AViewResizeReTilesTheChartsOnceThePauseEnds)
{
    writeSampleProject();
    ASSERT_TRUE(openAndShow());
    const WindowHandle chart = windowOf("1.1_1");
    const QRect before = screenRectOf(chart);

    // Shrinking the view re-tiles the charts as soon as events are pumped.
    view().resize(800, 500);
    pump();
    const QRect afterResize = screenRectOf(chart);
    EXPECT_NE(afterResize, before);
    EXPECT_LT(afterResize.width(), before.width());

    {
        // While the Pause object lives, a resize back to 1000x700 leaves the chart where it was.
        // Leaving the scope ends the pause, and the next pump re-tiles the chart to its first
        // rectangle.
        CLayoutorSpy::Pause pause(app().Spy());
        view().resize(1000, 700);
        pump();
        EXPECT_EQ(screenRectOf(chart), afterResize);
    }
    pump();
    EXPECT_EQ(screenRectOf(chart), before);
}

TEST_F(LayoutorCore, PauseLetsEarlierMessagesThroughWithoutAWindow)
{
    QObject receiver;
    int received = 0;
    // The map is a child of the receiver and goes away with it when the test ends.
    auto* map = new platform::MessageMap(&receiver);
    map->on(platform::WM_USER + 50, [&](platform::WParam, platform::LParam) { ++received; });
    const auto windowsBefore = QApplication::topLevelWidgets().size();

    // Posted before the pause starts. The pause must deliver it while it waits.
    platform::postMessage(WindowHandle::of(&receiver), platform::WM_USER + 50);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(Layoutor_DoGraficBreak());
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(received, 1);
    // Allows one millisecond less than the period for timer rounding.
    EXPECT_GE(elapsed, CLayoutorBreakDlg::kPeriodMs - 1);
    EXPECT_LT(elapsed, 2000);
    // The pause opens no top-level window, neither a dialog nor anything else.
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);
}

// The host's worker calls Layoutor while the GUI thread runs its loop: the work is done there.
TEST_F(LayoutorCore, ExportsFromAWorkerThreadRunOnTheGuiThread)
{
    writeSampleProject();
    ASSERT_TRUE(openAndShow());
    QObject receiver;
    std::atomic<int> received{0};
    auto* map = new platform::MessageMap(&receiver);
    map->on(platform::WM_USER + 51, [&](platform::WParam, platform::LParam) { ++received; });
    const WindowHandle receiverHandle = WindowHandle::of(&receiver);

    std::atomic<bool> done{false};
    // unknown starts as true, so only a real false from the call can pass the check below.
    bool hidden = false, state0 = false, shown = false, charted = false, unknown = true, messageFirst = false;
    layoutor::StringGrid grid(1, 2);
    grid.at(0, 1) = "4,5";
    std::thread worker([&] {
        hidden = Layoutor_ShowUserInterface(false, 0);
        state0 = Layoutor_GetUserInterfaceState() == 0;
        shown = Layoutor_ShowUserInterface(true, 0);
        CLayoutor_PARAMETERS rec;
        rec.pSafeArray = &grid;
        charted = Layoutor_SetPlotwerkWindows(2, &rec);
        unknown = Layoutor_SetPlotwerkWindows(42, &rec);
        // Posted from the worker just before the pause. messageFirst is true only if the pause
        // delivered it on the GUI thread before returning.
        platform::postMessage(receiverHandle, platform::WM_USER + 51);
        Layoutor_DoGraficBreak();
        messageFirst = received == 1;
        done = true;
    });
    // The worker's calls are carried out by this thread's event loop, so the test pumps until the
    // worker is done before joining it.
    EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(state0);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(charted);
    EXPECT_FALSE(unknown);
    EXPECT_TRUE(messageFirst);
    // The worker's last show leaves the user interface shown.
    EXPECT_EQ(Layoutor_GetUserInterfaceState(), 1);
}

namespace {

// Layoutor's progress windows on the host's layer other than its own one.
std::vector<CLayoutorProgressWnd*> temporaryProgressWindows(QWidget& view)
{
    // Collects the progress windows on the view's overlay layer that are not yet destroyed and are
    // not the application's own progress window.
    std::vector<CLayoutorProgressWnd*> found;
    for (platform::OverlayWindow* w : platform::OverlayLayer::forWidget(&view)->windows()) {
        auto* progress = dynamic_cast<CLayoutorProgressWnd*>(w);
        if (progress && !progress->isDestroyed() && progress != CLayoutorApp::instance().ProgressWnd())
            found.push_back(progress);
    }
    return found;
}

} // namespace

// While a description file is buffered, its own progress window replaces Layoutor's, the hook
// is off and the wait cursor shows; afterwards everything is as it was.
TEST_F(LayoutorCore, BufferingShowsItsOwnProgressAndPutsEverythingBack)
{
    // Layoutor's own progress is shown first, so the test can watch it being replaced.
    app().BeginProgress("Initialisiere Projekt - Bitte warten...");
    ASSERT_TRUE(app().ProgressWnd()->isVisible());
    ASSERT_TRUE(app().Spy().IsOn());

    // While buffering, the spy is off, Layoutor's progress window is hidden, and one temporary
    // progress window shows the given caption.
    mainWnd().begin("Puffere Interface-Datei - Bitte warten...", true);
    EXPECT_FALSE(app().Spy().IsOn());
    EXPECT_FALSE(app().ProgressWnd()->isVisible());
    auto temporary = temporaryProgressWindows(view());
    ASSERT_EQ(temporary.size(), 1u);
    EXPECT_TRUE(temporary.front()->isVisible());
    EXPECT_EQ(temporary.front()->Caption(), "Puffere Interface-Datei - Bitte warten...");
    // Positions set on the main window go to the temporary window.
    mainWnd().setPosition(60);
    EXPECT_EQ(temporary.front()->Position(), 60);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    // end destroys the temporary window and turns the spy back on. Layoutor's progress window is
    // shown again after pumping.
    mainWnd().end();
    pump();
    EXPECT_TRUE(app().Spy().IsOn());
    EXPECT_TRUE(app().ProgressWnd()->isVisible());
    EXPECT_TRUE(temporaryProgressWindows(view()).empty());
    app().EndProgress();
    // After progress ends, no override cursor is left.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(app().ProgressWnd()->isVisible());
}

// Files that last changed well before are read through the buffers, each buffering framed by
// its own display; opening leaves no progress, cursor or paused hook behind.
TEST_F(LayoutorCore, OpeningWithBufferedFilesLeavesNothingBehind)
{
    writeSampleProject();
    // Setting the files' times 60 seconds back makes opening read them through the buffers.
    const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(60);
    for (const char* name : {"UserInterface_SETTINGS_SINGLE.xml", "UserInterface_SETTINGS_PJT.xml", "DataProperties.csv"})
        std::filesystem::last_write_time(projectFolder() + name, longAgo);
    std::filesystem::last_write_time(settingsFolder() + "UserInterface_SETTINGS_PRG.xml", longAgo);

    // On failure, the messages shown are printed to explain why.
    ASSERT_TRUE(openAndShow()) << ::testing::PrintToString(messages());
    // Buffered reading yields the same six elements as reading directly.
    EXPECT_EQ(app().ElementList().size(), 6u);
    EXPECT_TRUE(app().Spy().IsOn());
    EXPECT_FALSE(app().ProgressWnd()->isVisible());
    EXPECT_TRUE(temporaryProgressWindows(view()).empty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(messages().empty());
}

TEST_F(LayoutorCore, InsertingAPropertiesRowWritesTheProjectsFile)
{
    writeSampleProject();
    ASSERT_TRUE(open());
    CLayoutor_PARAMETERS row;
    // ID 4 falls between the sample's existing rows 3 and 100.
    row.nParameterID = 4;
    row.chName = "Anlage pro Jahr";
    EXPECT_TRUE(Layoutor_InsertPropertiesDataSet(&row));
    std::string bytes;
    ASSERT_TRUE(platform::TextFile::readBytes(projectFolder() + "DataProperties.csv", bytes));
    // The new row starts on its own line with the ID and name separated by semicolons.
    EXPECT_NE(bytes.find("\r\n4;Anlage pro Jahr;"), std::string::npos);
    // The row is inserted in ID order, after row 3 and before row 100, not appended at the end.
    EXPECT_LT(bytes.find("\r\n3;"), bytes.find("\r\n4;"));
    EXPECT_LT(bytes.find("\r\n4;"), bytes.find("\r\n100;"));
    // Writing the file leaves the spy switched on.
    EXPECT_TRUE(app().Spy().IsOn());
}
