// Boards with tab registers and Tafelix's element-window exports.
#include "CTafelixApp.h"
#include "CTafelixDlg.h"
#include "CTafelixRegisterDlg.h"
#include "CTafelixTabBar.h"
#include "Tafelix.h"
#include "platform/MessageMap.h"
#include "platform/WindowTimers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QThread>
#include <QWidget>

#include "EventPump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using platform::WindowHandle;

namespace {

// Grabs the widget's current rendering as a QImage so single pixels can be read with pixelColor or
// the whole picture saved to a file.
QImage image(QWidget* widget)
{
    return widget->grab().toImage();
}

// One message the owner received, with both parameters turned back into window handles so expected
// sequences can be written as triples; the defaulted == lets whole vectors of them be compared
// with EXPECT_EQ.
struct Posted {
    unsigned message;
    WindowHandle wParam;
    WindowHandle lParam;
    friend bool operator==(const Posted&, const Posted&) = default;
};

// Lets gtest print a mismatching Posted as the message number followed by the ids of both handles.
std::ostream& operator<<(std::ostream& os, const Posted& p)
{
    return os << p.message << "(" << p.wParam.id() << ", " << p.lParam.id() << ")";
}

// Each test gets a shown host widget to parent its boards and an owner object whose message map
// records every message posted to it; the shared record names that owner, so each board and page
// made through board() and page() reports there.
class TafelixTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host's origin 100,50 and size 900x600 enter the expected geometries below, for
        // example the page area in PageMarksTheTabDisplayArea.
        host = std::make_unique<QWidget>();
        host->setGeometry(100, 50, 900, 600);
        host->show();
        owner = std::make_unique<QObject>();
        // The map's handler appends each message to posted in arrival order; take() hands these
        // out.
        auto* map = new platform::MessageMap(owner.get());
        map->onAny([this](const platform::WindowMessage& m) {
            posted.push_back({m.message, WindowHandle::fromParam(m.wParam), WindowHandle::fromParam(m.lParam)});
        });
        // Creation needs an owner (a record without one is refused), so every record copied from
        // this one inherits it.
        record.pOwnerWnd = WindowHandle::of(owner.get());
    }
    void TearDown() override
    {
        // Destroys every window and pumps so queued work runs, then checks that the app list is
        // empty so no window survives into the next test.
        Tafelix_DestroyAllWindows(0);
        pump();
        EXPECT_TRUE(TafelixApp().List().empty());
    }

    // Copies the fixture record to keep the owner, then sets arrangement and tile; with 6 and 5
    // the board is expected at 400,350 in a 300x300 tile, which is 300,300 inside the host.
    WindowHandle board(WindowHandle parent, int arrangement = 1, int tile = 1)
    {
        CLayoutor_PARAMETERS rec;
        CLayoutor_PARAMETERS::Copy(&rec, &record);
        rec.nArrangement = arrangement;
        rec.nGraficElementNo = tile;
        return Tafelix_CreateWindow(parent, &rec);
    }
    // The export writes the position it actually used back into rec.nRegisterPos, and written
    // returns it; for example, asking for 7 on a board with three pages gives back 3.
    WindowHandle page(WindowHandle boardHandle, int position, const char* name, int* written = nullptr)
    {
        CLayoutor_PARAMETERS rec;
        CLayoutor_PARAMETERS::Copy(&rec, &record);
        rec.nRegisterPos = position;
        rec.chName = name;
        const WindowHandle h = Tafelix_CreateTabRegister(boardHandle, &rec);
        if (written)
            *written = rec.nRegisterPos;
        return h;
    }
    WindowHandle hostHandle() const { return WindowHandle::of(host.get()); }
    // Tests dereference the result directly, so h must be a listed board.
    static CTafelixDlg* boardDlg(WindowHandle h) { return TafelixApp().FindBoard(h); }
    // The index the app list keeps for the window, which the tests expect to match its tab
    // position on the board.
    static int index(WindowHandle h) { return TafelixApp().List().GetWindowIndex(h); }
    // Reads ItemText, the name as stored, not tabText, which holds & doubled for display.
    static QStringList tabTexts(WindowHandle boardHandle)
    {
        QStringList texts;
        const CTafelixTabBar& bar = boardDlg(boardHandle)->TabBar();
        for (int i = 0; i < bar.count(); ++i)
            texts << bar.ItemText(i);
        return texts;
    }
    // Pumps first so posted messages are delivered, then swaps the vector with an empty one; each
    // call returns only what arrived since the previous call, so a bare take() discards set-up
    // messages.
    std::vector<Posted> take()
    {
        pump();
        return std::exchange(posted, {});
    }

    std::unique_ptr<QWidget> host;
    std::unique_ptr<QObject> owner;
    CLayoutor_PARAMETERS record;
    std::vector<Posted> posted;
};

// Short names for the two message numbers used in the expected Posted sequences.
constexpr unsigned changed = WM_TAFELIX_BOARD_CHANGED;
constexpr unsigned destroyed = WM_TAFELIX_WINDOW_DESTROYED;

} // namespace

// Pins the numeric values of both message constants, so a renumbering fails here.
TEST_F(TafelixTest, MessageNumbersStay)
{
    EXPECT_EQ(WM_TAFELIX_BOARD_CHANGED, 1029u);
    EXPECT_EQ(WM_TAFELIX_WINDOW_DESTROYED, 1031u);
}

// A null parent, a record without an owner, a page used as a board, and the unlisted host used as
// a board are each refused with a null handle.
TEST_F(TafelixTest, CreationRefusesMissingParentOwnerOrBoard)
{
    EXPECT_TRUE(board(WindowHandle()).isNull());
    CLayoutor_PARAMETERS noOwner;
    EXPECT_TRUE(Tafelix_CreateWindow(hostHandle(), &noOwner).isNull());
    const WindowHandle b = board(hostHandle());
    const WindowHandle p = page(b, 0, "Seite");
    EXPECT_TRUE(page(p, 0, "auf einer Seite").isNull()) << "a page is no board";
    EXPECT_TRUE(page(hostHandle(), 0, "unbekannt").isNull());
}

TEST_F(TafelixTest, BoardIsPlacedInItsTileWithoutFrameAndHiddenUntilInitComplete)
{
    const WindowHandle b = board(hostHandle(), 6, 5);
    ASSERT_TRUE(b);
    CTafelixDlg* dlg = boardDlg(b);
    // Screen coordinates: the host's origin 100,50 plus the tile's offset 300,300.
    EXPECT_EQ(dlg->screenGeometry(), QRect(400, 350, 300, 300));
    EXPECT_EQ(dlg->windowStyle().frameMargins(), QMargins());
    EXPECT_EQ(dlg->TabControl().geometry(), QRect(0, 0, 300, 300)) << "the tab control fills the board";

    CLayoutor_PARAMETERS show;
    show.nVisible = 1;
    // A visible request before init completes leaves the board hidden; Tafelix_SetInitComplete
    // returns true and shows it.
    Tafelix_SetSingleWindow(b, &show);
    EXPECT_TRUE(dlg->isHidden());
    EXPECT_TRUE(Tafelix_SetInitComplete());
    EXPECT_FALSE(dlg->isHidden());

    CLayoutor_PARAMETERS odd;
    odd.nArrangement = 9; // charts know it, boards do not
    Tafelix_SetSingleWindow(b, &odd);
    // An arrangement boards do not know leaves the geometry as it was.
    EXPECT_EQ(dlg->screenGeometry(), QRect(400, 350, 300, 300));
}

TEST_F(TafelixTest, PagesCreatedAtPositionZeroStackUpAndReportTwoChanges)
{
    const WindowHandle b = board(hostHandle());
    // Discards the messages from creating the board, so only the page's messages are compared.
    take();
    int written = -1;
    const WindowHandle p1 = page(b, 0, "Eins", &written);
    EXPECT_EQ(written, 0);
    // The first page posts two changes: one with a null wParam and the page as lParam, then one
    // with the page in both.
    EXPECT_EQ(take(), (std::vector<Posted>{{changed, {}, p1}, {changed, p1, p1}}));

    const WindowHandle p2 = page(b, 0, "Zwei", &written);
    EXPECT_EQ(written, 0);
    const WindowHandle p3 = page(b, 0, "Drei", &written);
    EXPECT_EQ(written, 0);
    // Each page created at 0 pushes the earlier ones right: after Eins, Zwei, Drei the list
    // indices are 2, 1, 0, and the tabs read Drei, Zwei, Eins.
    EXPECT_EQ(index(p1), 2);
    EXPECT_EQ(index(p2), 1);
    EXPECT_EQ(index(p3), 0);
    EXPECT_EQ(tabTexts(b), (QStringList{"Drei", "Zwei", "Eins"}));
    // The selection stays on tab 0, which now holds the newest page.
    EXPECT_EQ(boardDlg(b)->TabBar().currentIndex(), 0);

    // Position 7 with three pages is clamped to 3, the end of the row, and written reports 3.
    const WindowHandle p4 = page(b, 7, "Vier", &written);
    EXPECT_EQ(written, 3) << "clamped to the page count";
    EXPECT_EQ(index(p4), 3);
    EXPECT_TRUE(p4.widget()->isHidden()) << "a page is never shown";
}

TEST_F(TafelixTest, PageMarksTheTabDisplayArea)
{
    const WindowHandle b = board(hostHandle());
    const WindowHandle p = page(b, 0, "Seite");
    CTafelixDlg* dlg = boardDlg(b);
    const QRect item = dlg->SelectedItemRect();
    const QRect area = p.as<CTafelixRegisterDlg>()->screenGeometry();
    const int itemBottom = item.y() + item.height();
    // For example, if the selected tab item ends at y 24, the page starts at 50+24+4 = 78 with a
    // height of 600-24-6 = 570, one pixel in from each side of the host.
    EXPECT_EQ(area, QRect(100 + 1, 50 + itemBottom + 4, 900 - 2, 600 - itemBottom - 6));
}

TEST_F(TafelixTest, UserTabSelectionRunsTheTabChangeHandling)
{
    const WindowHandle b = board(hostHandle());
    const WindowHandle first = page(b, 0, "A");
    const WindowHandle second = page(b, 1, "B");
    take();
    // Goes through the same tab-change path that a user selection takes.
    boardDlg(b)->TabBar().setCurrentIndex(1); // as a click would

    // The tab change armed the repaint timer once (looked at before any event runs: on a busy
    // machine its first tick may come while the posted messages are taken); that tick repaints
    // and stops it.
    EXPECT_EQ(platform::WindowTimers::period(b, CTafelixDlg::IDT_REPAINT_HEADER),
              platform::WindowTimers::minimumPeriodMs);
    // A single change message: wParam is the page left, lParam the page now shown.
    EXPECT_EQ(take(), (std::vector<Posted>{{changed, first, second}}));
    EXPECT_EQ(boardDlg(b)->LastShownPage(), second);
    // The timer stops itself after its repaint tick; pumpUntil waits for that.
    EXPECT_TRUE(pumpUntil([&] { return !platform::WindowTimers::isRunning(b, CTafelixDlg::IDT_REPAINT_HEADER); }));
}

TEST_F(TafelixTest, DestroyingTheMiddlePageClosesTheGap)
{
    const WindowHandle b = board(hostHandle());
    const WindowHandle a = page(b, 0, "A");
    const WindowHandle m = page(b, 1, "M");
    const WindowHandle z = page(b, 2, "Z");
    // Z is selected before M goes; afterwards the selection is expected on tab 0, not on Z's new
    // index 1.
    boardDlg(b)->SelectTabItem(2);
    take();

    EXPECT_TRUE(Tafelix_DestroySingleWindow(m, 0));
    EXPECT_EQ(tabTexts(b), (QStringList{"A", "Z"}));
    EXPECT_EQ(boardDlg(b)->TabBar().currentIndex(), 0);
    EXPECT_EQ(index(a), 0);
    EXPECT_EQ(index(z), 1);
    // Only M is reported, with a null wParam.
    EXPECT_EQ(take(), (std::vector<Posted>{{destroyed, {}, m}}));
    // The second call returns false because the handle has left the list.
    EXPECT_FALSE(Tafelix_DestroySingleWindow(m, 0)) << "gone from the list";
}

TEST_F(TafelixTest, ClosedPagesTakeTheirTabsAlongAndAClosedBoardItsPages)
{
    const WindowHandle b = board(hostHandle());
    const WindowHandle a = page(b, 0, "A");
    const WindowHandle m = page(b, 1, "M");
    const WindowHandle z = page(b, 2, "Z");
    // The posted WM_CLOSE takes effect only once pump() delivers it.
    platform::postMessage(m, platform::WM_CLOSE);
    pump();
    EXPECT_FALSE(TafelixApp().List().IsWindowRegistered(m));
    EXPECT_EQ(tabTexts(b), (QStringList{"A", "Z"}));
    EXPECT_EQ(index(z), 1);
    // The list and the tabs stay in step after the removal: index 1 now maps back to Z.
    EXPECT_EQ(TafelixApp().List().FindWindowByIndex(b, 1), z) << "tab 1 still shows Z's page";

    // Closing the board unregisters it together with its remaining pages.
    platform::postMessage(b, platform::WM_CLOSE);
    pump();
    for (const WindowHandle h : {b, a, z})
        EXPECT_FALSE(TafelixApp().List().IsWindowRegistered(h));
    // Close only hides the board; its widget is still alive.
    ASSERT_TRUE(b.isAlive()) << "closed, not destroyed";
    EXPECT_TRUE(b.widget()->isHidden());
}

TEST_F(TafelixTest, DestructionWorksLevelByLevelAndReportsEachWindowOnce)
{
    // The nesting is outer board, outerPage, first board, firstPage, inner board, then pages
    // innerA and innerB.
    const WindowHandle outer = board(hostHandle());
    const WindowHandle outerPage = page(outer, 0, "Aussen");
    const WindowHandle first = board(outerPage);
    const WindowHandle firstPage = page(first, 0, "Erste");
    const WindowHandle inner = board(firstPage);
    const WindowHandle innerA = page(inner, 0, "A");
    const WindowHandle innerB = page(inner, 1, "B");
    take();

    // Destroying the children of outerPage reports the five windows below it, each once, every
    // board before its pages.
    EXPECT_TRUE(Tafelix_DestroyAllChildWindows(outerPage, 0));
    EXPECT_EQ(take(), (std::vector<Posted>{{destroyed, {}, first},
                                           {destroyed, {}, firstPage},
                                           {destroyed, {}, inner},
                                           {destroyed, {}, innerA},
                                           {destroyed, {}, innerB}}));
    for (const WindowHandle h : {first, firstPage, inner, innerA, innerB})
        EXPECT_FALSE(h.isAlive());
    // Only outer and outerPage remain listed.
    EXPECT_EQ(TafelixApp().List().size(), 2);

    // A single board takes its pages with it and reports itself only.
    EXPECT_TRUE(Tafelix_DestroySingleWindow(outer, 0));
    // Only outer is reported, although outerPage dies with it.
    EXPECT_EQ(take(), (std::vector<Posted>{{destroyed, {}, outer}}));
    EXPECT_TRUE(TafelixApp().List().empty());
    EXPECT_FALSE(outerPage.isAlive());
    // A null handle yields false.
    EXPECT_FALSE(Tafelix_DestroyAllChildWindows(WindowHandle(), 0));
}

TEST_F(TafelixTest, DestroyAllWindowsReportsEveryBoardAndPageOnceInListOrder)
{
    const WindowHandle outer = board(hostHandle());
    const WindowHandle outerPage = page(outer, 0, "Aussen");
    const WindowHandle inner = board(outerPage);
    const WindowHandle innerPage = page(inner, 0, "Innen");
    const WindowHandle second = board(hostHandle());
    take();

    // Five windows: outer, outerPage, inner, innerPage and second, with pages also reported when
    // their board takes them down.
    EXPECT_TRUE(Tafelix_DestroyAllWindows(0));
    std::vector<Posted> reports = take();
    // Exactly five reports means no window is reported twice.
    EXPECT_EQ(reports.size(), 5u);
    std::vector<WindowHandle> reported;
    for (const Posted& p : reports) {
        EXPECT_EQ(p.message, destroyed);
        EXPECT_TRUE(p.wParam.isNull());
        reported.push_back(p.lParam);
    }
    // List order is creation order; windows taken down with their owner are still reported.
    EXPECT_EQ(reported, (std::vector<WindowHandle>{outer, outerPage, inner, innerPage, second}));
    for (const WindowHandle h : reported)
        EXPECT_FALSE(h.isAlive());
}

TEST_F(TafelixTest, BoardChangesHideAndShowBoardsAndReportTheirPages)
{
    // sub sits in tile 2 of arrangement 2 on rootPage, with its own page subPage.
    const WindowHandle root = board(hostHandle());
    const WindowHandle rootPage = page(root, 0, "Root");
    const WindowHandle sub = board(rootPage, 2, 2);
    const WindowHandle subPage = page(sub, 0, "Sub");
    // Before init completes, every board stays hidden.
    EXPECT_TRUE(boardDlg(sub)->isHidden());
    Tafelix_SetInitComplete();
    EXPECT_FALSE(boardDlg(root)->isHidden());
    EXPECT_FALSE(boardDlg(sub)->isHidden());
    EXPECT_FALSE(subPage.widget()->isVisible()) << "pages stay hidden";
    take();

    CLayoutor_PARAMETERS left;
    left.nVisible = 0;
    // Hiding via rootPage hides sub and posts one change with subPage as wParam and a null lParam.
    EXPECT_TRUE(Tafelix_OnActiveBoardChanged(rootPage, &left));
    EXPECT_TRUE(boardDlg(sub)->isHidden());
    EXPECT_EQ(take(), (std::vector<Posted>{{changed, subPage, {}}}));

    CLayoutor_PARAMETERS shown;
    shown.nVisible = 1;
    EXPECT_TRUE(Tafelix_OnActiveBoardChanged(rootPage, &shown));
    EXPECT_FALSE(boardDlg(sub)->isHidden());
    // Showing again posts two changes: subPage in both parameters, then a null wParam with
    // subPage.
    EXPECT_EQ(take(), (std::vector<Posted>{{changed, subPage, subPage}, {changed, {}, subPage}}));

    // Passing the board sub itself also returns true; a null handle returns false.
    EXPECT_TRUE(Tafelix_OnActiveBoardChanged(sub, &shown)) << "pages count for the result";
    EXPECT_FALSE(Tafelix_OnActiveBoardChanged(WindowHandle(), &shown));
}

TEST_F(TafelixTest, SetAllWindowsMovesEveryPageAndWritesBackTheLastPosition)
{
    const WindowHandle b = board(hostHandle());
    const WindowHandle a = page(b, 0, "A");
    const WindowHandle m = page(b, 1, "B");
    const WindowHandle c = page(b, 2, "C");

    CLayoutor_PARAMETERS move;
    move.nRegisterPos = 1;
    EXPECT_TRUE(Tafelix_SetAllWindows(&move));
    // Every page is sent to 1, so the position written back is the last one used, 1.
    EXPECT_EQ(move.nRegisterPos, 1);
    // Walked over a snapshot in list order A, B, C: A to 1 gives B A C, B to 1 gives A B C,
    // C to 1 gives A C B.
    EXPECT_EQ(tabTexts(b), (QStringList{"A", "C", "B"}));
    // List indices follow the tabs: A 0, C 1, B 2.
    EXPECT_EQ(index(a), 0);
    EXPECT_EQ(index(m), 2);
    EXPECT_EQ(index(c), 1);
    // Each tab's text matches the name of the page the list holds at that index, tying tab order
    // to list order.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(boardDlg(b)->TabBar().ItemText(i),
                  QString::fromUtf8(TafelixApp().Find(TafelixApp().List().FindWindowByIndex(b, i))->Params().chName.c_str()));
}

TEST_F(TafelixTest, MovingAPageDeletesTheTabAtItsCurrentIndex)
{
    const WindowHandle b = board(hostHandle());
    const WindowHandle a = page(b, 0, "A");
    page(b, 1, "B");
    page(b, 0, "D"); // A now sits at 1, its own copy still says 0
    ASSERT_EQ(tabTexts(b), (QStringList{"D", "A", "B"}));

    CLayoutor_PARAMETERS move;
    move.nRegisterPos = 5;
    // 5 on three pages clamps to 2; the tab is removed at A's current index 1, not at the stored
    // 0, giving D, B, A.
    EXPECT_TRUE(Tafelix_SetSingleWindow(a, &move));
    EXPECT_EQ(move.nRegisterPos, 2);
    EXPECT_EQ(tabTexts(b), (QStringList{"D", "B", "A"}));
    // The selection follows the moved page, and it becomes the last shown page.
    EXPECT_EQ(boardDlg(b)->TabBar().currentIndex(), 2);
    EXPECT_EQ(boardDlg(b)->LastShownPage(), a);
}

TEST_F(TafelixTest, RenamingAPageSetsItsTabTextLiterally)
{
    const WindowHandle b = board(hostHandle());
    const WindowHandle p = page(b, 0, "Alt");
    CLayoutor_PARAMETERS rename;
    rename.chName = "Strom & Spannung";
    EXPECT_TRUE(Tafelix_SetSingleWindow(p, &rename));
    // ItemText keeps the name literally, while tabText doubles & so Qt displays an ampersand
    // instead of a mnemonic.
    EXPECT_EQ(boardDlg(b)->TabBar().ItemText(0), "Strom & Spannung");
    EXPECT_EQ(boardDlg(b)->TabBar().tabText(0), "Strom && Spannung");
    CLayoutor_PARAMETERS unchanged;
    // A default record changes nothing and returns false.
    EXPECT_FALSE(Tafelix_SetSingleWindow(p, &unchanged));
    EXPECT_FALSE(Tafelix_SetSingleWindow(hostHandle(), &rename)) << "not listed";
}

TEST_F(TafelixTest, HeaderFontShrinksAndGivesUpInATinyHeader)
{
    // Three letters in 200x30 get height 16.
    EXPECT_EQ(CTafelixDlg::HeaderFontHeight("Tag", QSize(200, 30)), 16);
    const int shrunk = CTafelixDlg::HeaderFontHeight("Ein sehr langer Registertitel", QSize(60, 20));
    // A long title in 60x20 yields a negative result whose magnitude stays below 16 (0.82*20
    // truncated to int).
    EXPECT_LT(shrunk, 0);
    EXPECT_LT(-shrunk, static_cast<int>(0.82 * 20));
    // Headers with no room at all draw no text (and the shrinking ends).
    for (const QSize size : {QSize(0, 0), QSize(-2, -2), QSize(200, 0), QSize(200, 1), QSize(0, 30)})
        EXPECT_EQ(CTafelixDlg::HeaderFontHeight("Tag", size), 0) << size.width() << "x" << size.height();
}

TEST_F(TafelixTest, BoardInAZeroSizedTileRepaints)
{
    // A zero-sized child of the host becomes the board's parent, so the board itself ends up 0x0.
    QWidget empty(host.get());
    empty.setGeometry(10, 10, 0, 0);
    const WindowHandle b = board(WindowHandle::of(&empty));
    page(b, 0, "Seite");
    Tafelix_SetInitComplete();
    EXPECT_EQ(boardDlg(b)->size(), QSize(0, 0));
    // Grabbing the board and its tab bar at zero size must not fail; SUCCEED only logs the widths.
    const QPixmap shot = boardDlg(b)->grab();
    const QPixmap bar = boardDlg(b)->TabBar().grab();
    SUCCEED() << shot.size().width() << bar.size().width();
    // The repaint after the tab change runs through (timer tick, posted WM_PAINT, paint).
    EXPECT_TRUE(pumpUntil([&] { return !platform::WindowTimers::isRunning(b, CTafelixDlg::IDT_REPAINT_HEADER); }));
    // An explicit WM_PAINT and a direct repaint() must also run through.
    platform::postMessage(b, platform::WM_PAINT);
    pump();
    boardDlg(b)->repaint();
}

TEST_F(TafelixTest, ExportsCalledFromAWorkerRunOnTheGuiThread)
{
    // The worker calls the exports while the main thread keeps pumping events until done is set,
    // so calls the exports hand over to the GUI thread can run.
    std::atomic<bool> done{false};
    WindowHandle b;
    WindowHandle p;
    std::thread worker([&] {
        b = board(hostHandle());
        p = page(b, 0, "Seite");
        done = true;
    });
    // The result is not checked here; the assertions on b and p catch a timeout.
    pumpUntil([&] { return done.load(); });
    worker.join();
    ASSERT_TRUE(b);
    ASSERT_TRUE(p);
    // The board belongs to the application's main thread, not the worker.
    EXPECT_EQ(boardDlg(b)->thread(), QCoreApplication::instance()->thread());
    EXPECT_EQ(index(p), 0);
}

TEST_F(TafelixTest, ScreenshotShowsTheSelectedHeaderInBlackOnWhite)
{
    const WindowHandle b = board(hostHandle(), 4, 1); // 450 x 300
    page(b, 0, "Erträge");
    page(b, 1, "Wechselrichter");
    page(b, 2, "A & B");
    Tafelix_SetInitComplete();
    pump();
    CTafelixDlg* dlg = boardDlg(b);
    ASSERT_EQ(dlg->TabBar().currentIndex(), 0);

    // Saved next to the test binary, and the path is printed on failure for inspection.
    const QImage image = dlg->grab().toImage();
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath("tafelix_board.png");
    image.save(path);

    // Shrinking the selected item by one pixel per side keeps its border out of the count.
    const QRect item = dlg->SelectedItemRect().adjusted(1, 1, -1, -1);
    int black = 0;
    int white = 0;
    for (int y = item.top(); y <= item.bottom(); ++y) {
        for (int x = item.left(); x <= item.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pixels with lightness below 60 count as text, exactly white ones as background.
            black += c.lightness() < 60;
            white += c == QColor(Qt::white);
        }
    }
    EXPECT_GT(black, 10) << "header text drawn in black; image " << path.toStdString();
    EXPECT_GT(white, black) << "on a white header";
    // The item's bottom-left inner pixel is white, so the header is painted down to its lower
    // edge.
    EXPECT_EQ(image.pixelColor(item.left(), item.bottom()), QColor(Qt::white));
    // The second tab is not overpainted white.
    const QRect second = dlg->TabBar().tabRect(1).adjusted(2, 2, -2, -2);
    // The centre of the second tab's lower inner edge, two pixels in, must not be white.
    EXPECT_NE(image.pixelColor(second.center().x(), second.bottom()), QColor(Qt::white));
}

// Twelve pages on a narrow board: every tab is in sight, in rows as the width needs; the page
// lies below the rows, and selecting a tab of an upper row brings that row next to the page.
TEST_F(TafelixTest, ManyTabsWrapIntoRowsAndTheSelectedRowMovesToThePage)
{
    const char* names[12] = {"Übersicht", "Jahr", "Monat", "Tag", "Intervall", "WR 1-10",
                             "WR 11-20", "WR 21-30", "Strom", "Spannung", "Temperatur", "Zähler"};
    // A 360-pixel-wide host forces the twelve tabs into several rows.
    host->setGeometry(100, 50, 360, 400);
    const WindowHandle b = board(hostHandle());
    std::vector<WindowHandle> pages;
    for (int i = 0; i < 12; ++i)
        pages.push_back(page(b, i, names[i]));
    Tafelix_SetInitComplete();
    pump();
    CTafelixDlg* dlg = boardDlg(b);
    CTafelixTabBar& bar = dlg->TabBar();
    ASSERT_EQ(bar.count(), 12);
    ASSERT_EQ(bar.currentIndex(), 0);
    const int rows = bar.RowCount(bar.width());
    EXPECT_GT(rows, 1);
    // The bar is exactly as tall as its rows.
    EXPECT_EQ(bar.height(), rows * bar.RowHeight());
    EXPECT_EQ(bar.width(), dlg->TabControl().width());

    // Checks that each tab lies inside the bar, is wide enough for its text and overlaps no other
    // tab, and that the page lies below the rows and within the tab control.
    const auto expectWholeLayout = [&] {
        for (int i = 0; i < 12; ++i) {
            const QRect tab = bar.tabRect(i);
            EXPECT_TRUE(bar.rect().contains(tab)) << names[i];
            EXPECT_GE(tab.width(), QFontMetrics(bar.font()).horizontalAdvance(bar.ItemText(i))) << names[i];
            for (int j = i + 1; j < 12; ++j)
                EXPECT_FALSE(tab.intersects(bar.tabRect(j))) << names[i] << " / " << names[j];
        }
        // The selected tab's row lies next to the page, and the page begins below the rows.
        const QRect selected = bar.tabRect(bar.currentIndex());
        // QRect::bottom() is top+height-1, so +1 equal to the bar height means the selected row is
        // the lowest one.
        EXPECT_EQ(selected.bottom() + 1, bar.height());
        const QRect pageArea = TafelixApp().Find(dlg->SelectedPage())->screenGeometry();
        const QPoint barBottom = bar.mapToGlobal(QPoint(0, bar.height()));
        EXPECT_GE(pageArea.top(), barBottom.y());
        // The page may start at most two edge widths below the bar.
        EXPECT_LE(pageArea.top(), barBottom.y() + 2 * platform::SystemMetrics::edgeY);
        EXPECT_LE(pageArea.bottom(), dlg->TabControl().mapToGlobal(QPoint(0, dlg->TabControl().height())).y());
    };
    expectWholeLayout();
    ASSERT_TRUE(image(dlg).save(QDir(QCoreApplication::applicationDirPath()).filePath("tafelix_twelve_pages.png")));

    // The last tab sits in another row than the first; a click on it moves its row down.
    const int last = 11;
    // Precondition: the last tab sits in another row than the first, so the click below has a row
    // to move.
    ASSERT_NE(bar.tabRect(last).top(), bar.tabRect(0).top());
    take();
    // A real mouse click at the centre of tab 11, not a setCurrentIndex call.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.tabRect(last).center());
    pump();
    EXPECT_EQ(bar.currentIndex(), last);
    EXPECT_EQ(dlg->SelectedPage(), pages[last]);
    expectWholeLayout();
    // The first tab's row now lies above the last tab's, because the clicked row moved down next
    // to the page.
    EXPECT_LT(bar.tabRect(0).top(), bar.tabRect(last).top());

    // Fewer pages need fewer rows: the page area grows back.
    const int heightBefore = bar.height();
    // Destroys pages 11 down to 3, leaving three, which fit in one row.
    for (int i = 11; i >= 3; --i)
        Tafelix_DestroySingleWindow(pages[static_cast<std::size_t>(i)], 0);
    pump();
    EXPECT_EQ(bar.count(), 3);
    EXPECT_EQ(bar.height(), bar.RowHeight());
    EXPECT_LT(bar.height(), heightBefore);
}
