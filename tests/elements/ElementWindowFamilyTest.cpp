// The element-window family machinery shared by Tafelix, Plotwerk and Dialdeck.
#include "CElementWindow.h"
#include "CElementWindowFamily.h"
#include "CElementWindowList.h"
#include "platform/MessageMap.h"
#include "platform/WindowMessage.h"

#include <QCoreApplication>
#include <QThread>
#include <QWidget>

#include "EventPump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using platform::WindowHandle;

namespace {

// A chart-like element: all common styles, all nine arrangements.
class TestElement : public CElementWindow {
public:
    // Uses the Elements tile table, which, unlike Boards, has arrangement 9.
    explicit TestElement(CElementWindowFamily& family) : CElementWindow(family, TileTable::Elements) {}
    bool Create(WindowHandle parent, const CLayoutor_PARAMETERS* rec) { return CreateElement(parent, rec); }
    // Returns what ApplyCommonStyles reports, so an unchanged record yields false through
    // SetWindowProperties. PlaceInTile runs whether or not anything changed.
    bool SetProperties(CLayoutor_PARAMETERS* rec) override
    {
        // Counting comes first, so a test hook can change the family before this window acts.
        visit();
        const bool changed = ApplyCommonStyles(*rec, AllCommonStyles);
        PlaceInTile();
        return changed;
    }
    void OnInitComplete() override
    {
        visit();
        CElementWindow::OnInitComplete();
    }
    void OnParentShown() override
    {
        visit();
        CElementWindow::OnParentShown();
    }
    // Only counts calls; tests read it to see whether placing in a tile laid the controls out.
    void LayoutControls() override { ++layouts; }
    int layouts = 0;
    int visits = 0;
    std::function<void()> onVisit; // runs whenever a family walk reaches the window

private:
    void visit()
    {
        ++visits;
        if (onVisit)
            onVisit();
    }
};

class TestFamily : public CElementWindowFamily {
public:
    // Starts the list with room for 50 windows.
    TestFamily() : CElementWindowFamily(50, SetResult::AnyChanged, "Test") {}
};

class ElementWindowFamilyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        // Screen coordinates 100, 50 with size 900 by 600 make the expected tile rectangles match
        // the TileRect cases.
        host->setGeometry(100, 50, 900, 600);
        host->show();
        hostHandle = WindowHandle::of(host.get());
        owner = std::make_unique<QObject>();
        // Creation refuses records without an owner, so every record gets one.
        record.pOwnerWnd = WindowHandle::of(owner.get());
    }
    void TearDown() override
    {
        // Pumping lets deferred widget deletions finish before the host is destroyed.
        family.DestroyAllWindows();
        pump();
    }

    // A value of -1 stands for a field left unset, as the board test relies on for nVisible.
    WindowHandle create(WindowHandle parent, int arrangement = -1, int tile = -1, int visible = -1)
    {
        CLayoutor_PARAMETERS rec;
        // Copying the fixture's record carries per-test edits, such as an emptied owner, into each
        // creation.
        CLayoutor_PARAMETERS::Copy(&rec, &record);
        rec.nArrangement = arrangement;
        rec.nGraficElementNo = tile;
        rec.nVisible = visible;
        // The first callback constructs the element, the second creates its widget and applies its
        // stored record. The comma expression drops the SetProperties result, so only Create
        // decides success.
        return family.CreateElementWindow(
            parent, &rec, true, [](CElementWindowFamily& f) { return new TestElement(f); },
            [&](CElementWindow* w) {
                auto* e = static_cast<TestElement*>(w);
                return e->Create(parent, &rec) && (e->SetProperties(&e->Params()), true);
            });
    }
    // dynamic_cast yields null for a handle the family does not hold.
    TestElement* element(WindowHandle h) { return dynamic_cast<TestElement*>(family.Find(h)); }

    TestFamily family;
    std::unique_ptr<QWidget> host;
    WindowHandle hostHandle;
    std::unique_ptr<QObject> owner;
    CLayoutor_PARAMETERS record;
};

} // namespace

TEST(TileTableTest, TilesAndArrangementsOfBothTables)
{
    using T = CElementWindow::TileTable;
    const QRect parent(100, 50, 900, 600);
    struct Case {
        T table;
        int arrangement;
        int tile;
        std::optional<QRect> expected;
    };
    // Arrangement 6 is 3 columns by 2 rows, giving tiles of 300 by 300; tile 5 is row 2, column 2,
    // at (100 + 300, 50 + 300). Arrangement 15 is 5 by 3, giving 180 by 200; tile 15 is at (820,
    // 450). Unknown arrangements and tiles 0 or 7 of six give no rectangle.
    const std::vector<Case> cases{
        {T::Boards, 6, 5, QRect(400, 350, 300, 300)},
        {T::Elements, 6, 5, QRect(400, 350, 300, 300)},
        {T::Boards, 1, 1, QRect(100, 50, 900, 600)},
        {T::Elements, 8, 8, QRect(775, 350, 225, 300)},
        {T::Elements, 15, 15, QRect(820, 450, 180, 200)},
        {T::Elements, 9, 5, QRect(400, 250, 300, 200)},
        {T::Boards, 9, 5, std::nullopt},
        {T::Boards, 12, 1, std::nullopt},
        {T::Elements, 3, 1, std::nullopt},
        {T::Elements, 5, 1, std::nullopt},
        {T::Elements, 6, 0, std::nullopt},
        {T::Elements, 6, 7, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CElementWindow::TileRect(parent, c.table, c.arrangement, c.tile), c.expected)
            << c.arrangement << "/" << c.tile;
    // Remainders stay uncovered: 100 pixels in 3 columns give tiles of 33.
    EXPECT_EQ(CElementWindow::TileRect(QRect(0, 0, 100, 10), T::Elements, 6, 3), QRect(66, 0, 33, 5));
}

TEST_F(ElementWindowFamilyTest, WindowIsPlacedInItsTileAndOddArrangementsLeaveItWhereItIs)
{
    const WindowHandle w = create(hostHandle, 6, 5);
    ASSERT_TRUE(w);
    EXPECT_EQ(element(w)->screenGeometry(), QRect(400, 350, 300, 300));

    CLayoutor_PARAMETERS odd;
    odd.nArrangement = 3;
    element(w)->layouts = 0;
    // Arrangement 3 has no tile, so the window keeps its place and LayoutControls is not called.
    EXPECT_TRUE(family.SetWindowProperties(w, {}, &odd)) << "the arrangement is stored all the same";
    EXPECT_EQ(element(w)->screenGeometry(), QRect(400, 350, 300, 300));
    EXPECT_EQ(element(w)->layouts, 0);
}

TEST_F(ElementWindowFamilyTest, CreationRefusesMissingParentOrOwner)
{
    // An empty parent and an empty owner are both refused, and neither leaves a list entry.
    EXPECT_FALSE(create(WindowHandle()));
    record.pOwnerWnd = {};
    EXPECT_FALSE(create(hostHandle));
    EXPECT_TRUE(family.List().empty());
}

TEST_F(ElementWindowFamilyTest, HiddenUntilInitCompleteThenVisibilityFollowsRecords)
{
    const WindowHandle w = create(hostHandle, 1, 1, 1);
    CLayoutor_PARAMETERS show;
    show.nVisible = 1;
    family.SetWindowProperties(w, {}, &show);
    // A visible record does not show the window before SetInitComplete.
    EXPECT_TRUE(element(w)->isHidden());

    EXPECT_TRUE(family.SetInitComplete());
    EXPECT_FALSE(element(w)->isHidden());

    CLayoutor_PARAMETERS hide;
    hide.nVisible = 0;
    EXPECT_TRUE(family.SetWindowProperties(w, {}, &hide));
    // Hiding by record also leaves the window inactive.
    EXPECT_TRUE(element(w)->isHidden());
    EXPECT_FALSE(element(w)->IsActive());
}

TEST_F(ElementWindowFamilyTest, UnchangedRecordReportsNoChangeAndFrameZeroStripsSilently)
{
    const WindowHandle w = create(hostHandle, 1, 1);
    CLayoutor_PARAMETERS styled;
    styled.nTitle = 1;
    styled.nSysMenue = 1;
    ASSERT_TRUE(family.SetWindowProperties(w, {}, &styled));
    EXPECT_TRUE(element(w)->windowStyle().hasSystemMenu());

    element(w)->layouts = 0;
    CLayoutor_PARAMETERS unchanged;
    // An empty record changes no style and so returns false, yet placing in the tile still lays
    // out once.
    EXPECT_FALSE(family.SetWindowProperties(w, {}, &unchanged));
    EXPECT_EQ(element(w)->layouts, 1) << "placed in its tile again";

    CLayoutor_PARAMETERS frameless;
    frameless.nFrame = 0;
    // Frame 0 removes the client edge and the modal frame bits without reporting a change.
    EXPECT_FALSE(family.SetWindowProperties(w, {}, &frameless));
    const platform::WindowStyle& s = element(w)->windowStyle();
    EXPECT_TRUE(s.hasCaption()) << "the caption survives";
    EXPECT_EQ(s.exStyle() & (platform::WS_EX_CLIENTEDGE | platform::WS_EX_DLGMODALFRAME), 0u);
    EXPECT_EQ(s.style() & platform::DS_MODALFRAME, 0u);

    CLayoutor_PARAMETERS bordered;
    bordered.nFrame = 4;
    bordered.nTitle = 0;
    // Dropping the title is a reported change and removes the caption.
    EXPECT_TRUE(family.SetWindowProperties(w, {}, &bordered));
    EXPECT_FALSE(element(w)->windowStyle().hasCaption());
}

TEST_F(ElementWindowFamilyTest, SelectionRule)
{
    QWidget otherParent(host.get());
    const WindowHandle other = WindowHandle::of(&otherParent);
    const WindowHandle a = create(hostHandle, 1, 1);
    const WindowHandle b = create(other, 1, 1);
    CLayoutor_PARAMETERS rec;
    rec.nGraficElementNo = 1;

    // A window and a parent given together are refused, and nothing is changed or destroyed.
    EXPECT_FALSE(family.SetWindowProperties(a, hostHandle, &rec)) << "both given";
    EXPECT_FALSE(family.DestroyWindows(a, hostHandle));
    EXPECT_TRUE(family.List().IsWindowRegistered(a));

    rec.nArrangement = 2;
    // A parent alone selects every window under that parent.
    EXPECT_TRUE(family.SetWindowProperties({}, other, &rec));
    EXPECT_EQ(element(a)->Params().nArrangement, 1);
    EXPECT_EQ(element(b)->Params().nArrangement, 2);

    rec.nArrangement = 4;
    EXPECT_TRUE(family.SetWindowProperties(a, {}, &rec));
    EXPECT_EQ(element(a)->Params().nArrangement, 4);
    EXPECT_EQ(element(b)->Params().nArrangement, 2);

    rec.nArrangement = 8;
    // Neither given selects every listed window.
    EXPECT_TRUE(family.SetWindowProperties({}, {}, &rec));
    EXPECT_EQ(element(a)->Params().nArrangement, 8);
    EXPECT_EQ(element(b)->Params().nArrangement, 8);

    // A handle that is not listed selects nothing.
    EXPECT_FALSE(family.SetWindowProperties(WindowHandle::of(owner.get()), {}, &rec)) << "not listed";
    EXPECT_TRUE(family.DestroyWindows({}, other));
    EXPECT_FALSE(family.List().IsWindowRegistered(b));
    EXPECT_TRUE(family.List().IsWindowRegistered(a));
}

TEST_F(ElementWindowFamilyTest, BoardChangesHideAndShowThePageElements)
{
    QWidget page(host.get());
    page.setGeometry(host->rect());
    const WindowHandle pageHandle = WindowHandle::of(&page);
    const WindowHandle never = create(pageHandle, 2, 1);     // nVisible never set
    const WindowHandle hidden = create(pageHandle, 2, 2, 0); // stored nVisible 0
    family.SetInitComplete();
    EXPECT_FALSE(element(never)->isHidden());
    EXPECT_TRUE(element(hidden)->isHidden());

    CLayoutor_PARAMETERS left;
    left.nVisible = 0;
    // A board change with nVisible 0 hides every window of that parent.
    EXPECT_TRUE(family.OnActiveBoardChanged(pageHandle, &left));
    EXPECT_TRUE(element(never)->isHidden());

    // Moved away while hidden: showing places it in its tile again.
    element(never)->move(0, 0);
    CLayoutor_PARAMETERS shown;
    shown.nVisible = 1;
    // Arrangement 2, tile 1 is the left half, 450 by 600 at (100, 50). A window stored with
    // nVisible 0 stays hidden.
    EXPECT_TRUE(family.OnActiveBoardChanged(pageHandle, &shown));
    EXPECT_FALSE(element(never)->isHidden());
    EXPECT_EQ(element(never)->screenGeometry(), QRect(100, 50, 450, 600));
    EXPECT_TRUE(element(hidden)->isHidden());

    // An empty parent, or a parent with no windows, gives false.
    EXPECT_FALSE(family.OnActiveBoardChanged({}, &shown));
    EXPECT_FALSE(family.OnActiveBoardChanged(hostHandle, &shown)) << "no window of that parent";
}

TEST_F(ElementWindowFamilyTest, UserCloseLeavesTheListAndOwnerDestructionRemovesTheWindow)
{
    auto ownerPage = std::make_unique<QWidget>(host.get());
    const WindowHandle w = create(WindowHandle::of(ownerPage.get()), 1, 1, 1);
    family.SetInitComplete();
    // The close is queued, so it takes effect only on the pump. The window leaves the list while
    // its widget survives, hidden.
    platform::postMessage(w, platform::WM_CLOSE);
    pump();
    EXPECT_FALSE(family.List().IsWindowRegistered(w));
    ASSERT_TRUE(w.isAlive());
    EXPECT_TRUE(w.widget()->isHidden());
    EXPECT_FALSE(family.SetWindowProperties(w, {}, &record));

    // Deleting the parent page deletes the child widget with it.
    ownerPage.reset();
    EXPECT_FALSE(w.isAlive());
}

TEST_F(ElementWindowFamilyTest, WalksSkipWindowsDestroyedAndReleasedOnTheWay)
{
    QWidget page(host.get());
    const WindowHandle pageHandle = WindowHandle::of(&page);
    const std::vector<std::pair<const char*, std::function<void()>>> walks{
        {"set", [&] { family.SetWindowProperties({}, {}, &record); }},
        {"init complete", [&] { family.SetInitComplete(); }},
        {"board change", [&] {
             CLayoutor_PARAMETERS shown;
             shown.nVisible = 1;
             family.OnActiveBoardChanged(pageHandle, &shown);
         }},
    };
    // Each walk gets a fresh pair, and reaching the first window destroys the second.
    for (const auto& [name, walk] : walks) {
        const WindowHandle first = create(pageHandle, 1, 1);
        const WindowHandle second = create(pageHandle, 1, 1);
        int secondVisits = 0;
        element(second)->onVisit = [&] { ++secondVisits; };
        element(first)->onVisit = [&] {
            family.DestroyWindows(second, {});
            pump(); // the second window's widget is released before the walk reaches its entry
        };
        walk();
        // The walk must skip the released entry instead of calling into it.
        EXPECT_EQ(secondVisits, 0) << name;
        EXPECT_FALSE(second.isAlive()) << name;
        // The list stays consistent, so destroying the rest still succeeds.
        EXPECT_TRUE(family.DestroyAllWindows()) << name;
        pump();
    }
}

TEST_F(ElementWindowFamilyTest, DestroyAllEmptiesTheListAndSucceedsOnAnEmptyList)
{
    create(hostHandle);
    create(hostHandle);
    EXPECT_TRUE(family.DestroyAllWindows());
    EXPECT_TRUE(family.List().empty());
    // An empty list also counts as success.
    EXPECT_TRUE(family.DestroyAllWindows());
    // The host is only a parent, not a listed window.
    EXPECT_FALSE(family.DestroyWindows(hostHandle, {})) << "not listed";
}

TEST_F(ElementWindowFamilyTest, CallsFromAWorkerThreadRunOnTheGuiThread)
{
    std::atomic<bool> done{false};
    WindowHandle created;
    bool onGui = false;
    std::thread worker([&] {
        // The worker blocks until the call has run on the GUI thread and handed back its handle.
        created = CElementWindowFamily::OnGuiThread([&] {
            onGui = QThread::currentThread() == QCoreApplication::instance()->thread();
            return create(hostHandle, 1, 1);
        });
        done = true;
    });
    // The GUI thread keeps processing events until the worker finishes, so the call can run there.
    pumpUntil([&] { return done.load(); });
    worker.join();
    EXPECT_TRUE(onGui);
    EXPECT_TRUE(family.List().IsWindowRegistered(created));
}

TEST(ElementWindowListTest, CapacityGrowsBySizePlusTenWhenFull)
{
    CElementWindowList list(50);
    std::vector<std::unique_ptr<QObject>> windows;
    QObject parent;
    for (int i = 0; i < 51; ++i) {
        windows.push_back(std::make_unique<QObject>());
        ASSERT_TRUE(list.AddWindow(WindowHandle::of(windows.back().get()), WindowHandle::of(&parent)));
        // The 51st window grows capacity from 50 to 60, its size plus ten.
        EXPECT_EQ(list.capacity(), i < 50 ? 50 : 60) << i;
    }
    // An empty window or an empty parent is refused.
    EXPECT_FALSE(list.AddWindow({}, WindowHandle::of(&parent)));
    EXPECT_FALSE(list.AddWindow(WindowHandle::of(&parent), {}));
}

TEST(ElementWindowListTest, TabIndicesStayDense)
{
    QObject board, a, b, c, d;
    const auto h = [](QObject& o) { return WindowHandle::of(&o); };
    CElementWindowList list(20);
    // Each insert at index 0 shifts the others up, so c ends at 0, b at 1 and a at 2.
    list.AddWindowAt(h(a), h(board), 0);
    list.AddWindowAt(h(b), h(board), 0);
    list.AddWindowAt(h(c), h(board), 0);
    EXPECT_EQ(list.GetWindowIndex(h(a)), 2);
    EXPECT_EQ(list.GetWindowIndex(h(b)), 1);
    EXPECT_EQ(list.GetWindowIndex(h(c)), 0);

    list.AddWindowAt(h(d), h(board), 7);
    // Index 7 exceeds the count of 3, so d goes to the end.
    EXPECT_EQ(list.GetWindowIndex(h(d)), 3) << "clamped to the count";

    EXPECT_TRUE(list.RemoveWindowClosingGap(h(b)));
    // Removing b from index 1 pulls a down to 1 and d to 2.
    EXPECT_EQ(list.GetWindowIndex(h(a)), 1);
    EXPECT_EQ(list.GetWindowIndex(h(d)), 2);
    EXPECT_EQ(list.FindWindowByIndex(h(board), 0), h(c));
    // A second removal fails because b is no longer listed.
    EXPECT_FALSE(list.RemoveWindowClosingGap(h(b)));
}
