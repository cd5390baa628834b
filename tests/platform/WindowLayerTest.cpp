// The window layer: handles, posted and sent messages, timers and overlay windows.
#include "platform/MessageMap.h"
#include "platform/OverlayLayer.h"
#include "platform/OverlayWindow.h"
#include "platform/WindowHandle.h"
#include "platform/WindowMessage.h"
#include "platform/WindowTimers.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QRegion>
#include <QThread>
#include <QWidget>

#include "EventPump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

struct Recorder {
    std::vector<WindowMessage> messages;
    void attach(QObject* receiver)
    {
        // The handler captures this, so the Recorder has to outlive every delivery to the
        // receiver. The tests keep it on the stack for the whole test, even after the receiver is
        // deleted.
        auto* map = new MessageMap(receiver);
        map->onAny([this](const WindowMessage& m) { messages.push_back(m); });
    }
};

// A window that logs its destroy handler and messages into a shared log.
class LoggingWindow : public OverlayWindow {
public:
    // m_log is held by reference. The caller's vector must outlive the window, because the
    // destroy, close and timer handlers write into it long after construction.
    LoggingWindow(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    void setCloseDestroys(bool on) { m_closeDestroys = on; }

protected:
    void onDestroy() override { m_log.push_back("destroy " + m_name); }
    // With m_closeDestroys at its default of true, a close message turns into destroyWindow, so
    // the log reads "close" and then "destroy". setCloseDestroys(false) leaves only the "close"
    // entry and keeps the handle alive.
    void onClose() override
    {
        m_log.push_back("close " + m_name);
        if (m_closeDestroys)
            destroyWindow();
    }
    // The id is written in decimal, so id 0 logs exactly "timer 0", which the timer test compares
    // against.
    void onTimer(std::uintptr_t id) override { m_log.push_back("timer " + std::to_string(id)); }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
    bool m_closeDestroys = true;
};

std::unique_ptr<QWidget> makeHost()
{
    auto host = std::make_unique<QWidget>();
    // Later expectations depend on this origin. screenClientRectOf of the host gives QRect(100,
    // 50, 900, 600), and a window placed at screen (400, 350) sits at layer (300, 300), that is
    // 400-100 and 350-50.
    host->setGeometry(100, 50, 900, 600);
    // The host is shown so that overlay windows are created under a visible host. That is the case
    // in which they must still start hidden.
    host->show();
    return host;
}

} // namespace

TEST(WindowHandleTest, DeadHandleResolvesToNothingAndIgnoresPosts)
{
    auto* object = new QObject;
    const WindowHandle handle = WindowHandle::of(object);
    EXPECT_FALSE(handle.isNull());
    EXPECT_EQ(WindowHandle::of(object), handle);
    EXPECT_EQ(handle.object(), object);
    // A handle must survive conversion to a message parameter and back unchanged, so handles can
    // be passed inside wParam or lParam.
    EXPECT_EQ(WindowHandle::fromParam(handle.toParam()), handle);

    // Deleting the object makes the copied handle dead. object() then yields nullptr, posting
    // reports failure and sending returns 0 instead of reaching freed memory.
    delete object;
    EXPECT_FALSE(handle.isAlive());
    EXPECT_EQ(handle.object(), nullptr);
    EXPECT_FALSE(postMessage(handle, WM_USER + 5, 1, 2));
    EXPECT_EQ(sendMessage(handle, WM_USER + 5, 1, 2), 0);
    EXPECT_TRUE(WindowHandle::of(nullptr).isNull());

    // A new object never gets the dead one's id.
    QObject other;
    EXPECT_NE(WindowHandle::of(&other), handle);
}

TEST(WindowMessageTest, PostedMessagesArriveInOrderWithSignedParameters)
{
    QObject receiver;
    Recorder recorder;
    recorder.attach(&receiver);
    const WindowHandle handle = WindowHandle::of(&receiver);

    // The negative wParam must come back as the same negative number, so the parameter type keeps
    // its sign through the queue.
    ASSERT_TRUE(postMessage(handle, 1033, -110958, 4));
    ASSERT_TRUE(postMessage(handle, 1029, 0, 7));
    ASSERT_TRUE(postMessage(handle, 1031, 0, 8));
    EXPECT_TRUE(recorder.messages.empty()) << "posting never delivers at once";
    // Posted messages sit in the event queue until the loop runs, and they come out in posting
    // order: 1033, 1029, 1031.
    pump();

    ASSERT_EQ(recorder.messages.size(), 3u);
    EXPECT_EQ(recorder.messages[0].message, 1033u);
    EXPECT_EQ(recorder.messages[0].wParam, -110958);
    EXPECT_EQ(recorder.messages[1].message, 1029u);
    EXPECT_EQ(recorder.messages[2].lParam, 8);
}

TEST(WindowMessageTest, MessageMapDispatchesByNumberAndSendReturnsResult)
{
    QObject receiver;
    auto* map = new MessageMap(&receiver);
    int seen = 0;
    // This handler returns nothing, so it is reached here only by a post. Its effect shows in
    // seen, where 3 + 4 gives 7 after the pump.
    map->on(WM_USER + 1, [&](WParam w, LParam l) { seen = static_cast<int>(w + l); });
    map->on(WM_USER + 2, [](WParam w, LParam) -> LResult { return w * 2; });
    const WindowHandle handle = WindowHandle::of(&receiver);

    // A handler that returns a value hands it back through sendMessage: 21 * 2 = 42. A message
    // number with no handler yields 0.
    EXPECT_EQ(sendMessage(handle, WM_USER + 2, 21), 42);
    EXPECT_EQ(sendMessage(handle, WM_USER + 3, 21), 0) << "no handler";
    postMessage(handle, WM_USER + 1, 3, 4);
    pump();
    EXPECT_EQ(seen, 7);
}

TEST(WindowMessageTest, WorkerThreadsPostAndSendToTheGuiThread)
{
    QObject receiver;
    auto* map = new MessageMap(&receiver);
    std::vector<bool> onGui;
    // The handler records for each call whether it ran on the thread of the application object.
    // Both the posted and the sent message are expected there.
    map->on(WM_USER, [&](WParam, LParam) -> LResult {
        onGui.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
        return 5;
    });
    const WindowHandle handle = WindowHandle::of(&receiver);

    std::atomic<bool> done{false};
    LResult sent = 0;
    // The worker's sendMessage returns 5, the value of a handler that runs on the GUI thread, so
    // the send cannot complete until the GUI thread handles it. The main thread therefore keeps
    // the event loop turning with pumpUntil rather than joining at once.
    std::thread worker([&] {
        postMessage(handle, WM_USER);
        sent = sendMessage(handle, WM_USER);
        done = true;
    });
    const bool finished = pumpUntil([&] { return done.load(); });
    worker.join();
    // A final pump delivers anything still queued before the handler calls are counted.
    pump();
    ASSERT_TRUE(finished);
    EXPECT_EQ(sent, 5);
    ASSERT_EQ(onGui.size(), 2u);
    EXPECT_TRUE(onGui[0] && onGui[1]);
}

TEST(WindowTimersTest, TicksDeliverTheIdUntilKilled)
{
    auto host = makeHost();
    std::vector<std::string> log;
    auto* window = new LoggingWindow("w", log);
    ASSERT_TRUE(window->create(WindowHandle::of(host.get())));

    // Id 0 is accepted as a normal id. A period of 1 ms is raised to minimumPeriodMs instead of
    // being rejected, as the next check on period() shows.
    ASSERT_TRUE(WindowTimers::set(window->handle(), 0, 1)) << "id 0 and a period below the minimum";
    EXPECT_TRUE(WindowTimers::isRunning(window->handle(), 0));
    EXPECT_EQ(WindowTimers::period(window->handle(), 0), WindowTimers::minimumPeriodMs);
    ASSERT_TRUE(pumpUntil([&] { return !log.empty(); }));
    EXPECT_EQ(log.front(), "timer 0");

    // The first kill stops the timer and returns true. A second kill of the same id finds nothing
    // and returns false, and a stopped timer reports period 0.
    EXPECT_TRUE(WindowTimers::kill(window->handle(), 0));
    EXPECT_FALSE(WindowTimers::kill(window->handle(), 0));
    EXPECT_FALSE(WindowTimers::isRunning(window->handle(), 0));
    EXPECT_EQ(WindowTimers::period(window->handle(), 0), 0);

    // Periods at or above the minimum run as asked; setting again restarts with the new one.
    ASSERT_TRUE(WindowTimers::set(window->handle(), 99, 10));
    EXPECT_EQ(WindowTimers::period(window->handle(), 99), 10);
    // Setting an id that is already running replaces its period, so 10 becomes 100 rather than a
    // second timer being added.
    ASSERT_TRUE(WindowTimers::set(window->handle(), 99, 100));
    EXPECT_EQ(WindowTimers::period(window->handle(), 99), 100);
    EXPECT_TRUE(WindowTimers::kill(window->handle(), 99));

    // A timer of a destroyed window stops by itself.
    ASSERT_TRUE(WindowTimers::set(window->handle(), 7, 10));
    // The handle is copied before destroyWindow, because the window object is not used again once
    // destroyed.
    const WindowHandle dead = window->handle();
    window->destroyWindow();
    pump();
    // The timer of a dead window is not stopped synchronously, so the check waits on the event
    // loop. Afterwards, setting a timer on the dead handle fails.
    EXPECT_TRUE(pumpUntil([&] { return !WindowTimers::isRunning(dead, 7); }));
    EXPECT_FALSE(WindowTimers::set(dead, 8, 10));
}

TEST(OverlayWindowTest, CreatedHiddenAndPlacedInScreenCoordinates)
{
    auto host = makeHost();
    auto* window = new OverlayWindow;
    ASSERT_TRUE(window->create(WindowHandle::of(host.get())));
    EXPECT_TRUE(window->isHidden()) << "children of a visible host must not show by themselves";
    // screenClientRectOf a plain host widget gives its geometry in screen terms.
    EXPECT_EQ(OverlayWindow::screenClientRectOf(WindowHandle::of(host.get())), QRect(100, 50, 900, 600));

    window->setScreenGeometry(QRect(400, 350, 300, 300));
    EXPECT_EQ(window->screenGeometry(), QRect(400, 350, 300, 300));
    // Layer coordinates are the screen rect minus the host origin: (400-100, 350-50) gives (300,
    // 300), with the size unchanged.
    EXPECT_EQ(window->geometry(), QRect(300, 300, 300, 300)) << "layer coordinates";

    window->setWindowStyle(WindowStyle(WS_CAPTION | WS_SYSMENU, WS_EX_CLIENTEDGE));
    // With a caption and a client edge, the client rect shrinks by side on the left, right and
    // bottom, and by side plus the caption height on top.
    const int side = SystemMetrics::dialogFrame + SystemMetrics::edgeX;
    EXPECT_EQ(window->screenClientRect(),
              QRect(400 + side, 350 + side + SystemMetrics::caption, 300 - 2 * side,
                    300 - 2 * side - SystemMetrics::caption));

    // create succeeds only once per window and needs a live owner. An empty handle makes it fail,
    // and the orphan is then deleted directly.
    EXPECT_FALSE(window->create(WindowHandle::of(host.get()))) << "created once";
    auto* orphan = new OverlayWindow;
    EXPECT_FALSE(orphan->create(WindowHandle())) << "no owner";
    delete orphan;
    // destroyWindow runs the destroy handling at once, and the pump lets the widget itself be
    // released.
    window->destroyWindow();
    pump();
}

TEST(OverlayWindowTest, DestroyTakesOwnedWindowsDownFirst)
{
    auto host = makeHost();
    std::vector<std::string> log;
    auto* top = new LoggingWindow("top", log);
    ASSERT_TRUE(top->create(WindowHandle::of(host.get())));
    auto* middle = new LoggingWindow("middle", log);
    // The owners form a chain, top owns middle and middle owns leafA and leafB, so destruction
    // order can be checked across two levels.
    ASSERT_TRUE(middle->create(top->handle()));
    auto* leafA = new LoggingWindow("leafA", log);
    ASSERT_TRUE(leafA->create(middle->handle()));
    auto* leafB = new LoggingWindow("leafB", log);
    ASSERT_TRUE(leafB->create(middle->handle()));
    const WindowHandle middleHandle = middle->handle();

    // Destroying top first takes down what middle owns, in creation order, then middle, then top
    // itself. Owned windows always go before their owner.
    top->destroyWindow();
    EXPECT_EQ(log, (std::vector<std::string>{"destroy leafA", "destroy leafB", "destroy middle", "destroy top"}));
    EXPECT_FALSE(middleHandle.isAlive()) << "dead at once, before the widget is released";
    // A second destroyWindow on an already destroyed window adds nothing to the log.
    top->destroyWindow();
    EXPECT_EQ(log.size(), 4u) << "destroying twice does nothing";
    pump();
}

TEST(OverlayWindowTest, HostGoingDestroysItsWindowsInOrder)
{
    auto host = makeHost();
    std::vector<std::string> log;
    auto* top = new LoggingWindow("top", log);
    ASSERT_TRUE(top->create(WindowHandle::of(host.get())));
    auto* owned = new LoggingWindow("owned", log);
    ASSERT_TRUE(owned->create(top->handle()));
    const WindowHandle ownedHandle = owned->handle();

    // Deleting the host destroys its overlay windows synchronously, owned before owner, before the
    // event loop runs again.
    host.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"destroy owned", "destroy top"}));
    EXPECT_FALSE(ownedHandle.isAlive());
    pump();
}

TEST(OverlayWindowTest, OwnedWindowsStayAboveTheirOwner)
{
    auto host = makeHost();
    auto* owner = new OverlayWindow;
    ASSERT_TRUE(owner->create(WindowHandle::of(host.get())));
    // This host child is added after the layer exists, yet the layer is expected to remain the
    // host's last child, so it stays above host widgets.
    auto* hostChild = new QWidget(host.get()); // a host widget added after the layer
    hostChild->show();
    auto* owned = new OverlayWindow;
    ASSERT_TRUE(owned->create(owner->handle()));
    auto* other = new OverlayWindow;
    ASSERT_TRUE(other->create(WindowHandle::of(host.get())));

    // Raising the owner carries its owned window with it. The stack becomes other, owner, owned,
    // with owned directly above its owner.
    owner->bringToTop();
    const auto stack = OverlayLayer::forWidget(host.get())->windows();
    ASSERT_EQ(stack.size(), 3);
    EXPECT_EQ(stack[1], owner);
    EXPECT_EQ(stack[2], owned);
    EXPECT_EQ(host->children().last(), OverlayLayer::forWidget(host.get())) << "layer above host widgets";
    owner->destroyWindow();
    other->destroyWindow();
    pump();
}

// The layer takes mouse input only where a visible window lies. A window shown or moved is
// taken in at once; what a window hidden, moved or destroyed leaves is given back on the next
// turn of the event loop, for all changes of that turn together.
TEST(OverlayWindowTest, LayerTakesInputWhereVisibleWindowsLie)
{
    auto host = makeHost();
    OverlayLayer* layer = OverlayLayer::forWidget(host.get());
    pump();
    // With no visible window the layer lets all mouse input through to the host.
    EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
    auto* first = new OverlayWindow;
    auto* second = new OverlayWindow;
    ASSERT_TRUE(first->create(WindowHandle::of(host.get())));
    ASSERT_TRUE(second->create(WindowHandle::of(host.get())));
    first->setGeometry(10, 10, 100, 50);
    second->setGeometry(300, 200, 80, 40);
    // Geometry set on hidden windows adds nothing to the mask.
    EXPECT_TRUE(layer->mask().isEmpty()) << "hidden windows take no input";

    first->show();
    // Showing a window takes its rect into the mask immediately and turns off the layer's mouse
    // transparency.
    EXPECT_FALSE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(layer->mask(), QRegion(10, 10, 100, 50));
    second->show();
    // The moved-to rect is in the mask at once. The old rect at (300, 200) may linger until the
    // next pump, which is why only containment is checked here.
    second->move(320, 220);
    EXPECT_TRUE(layer->mask().contains(QRect(320, 220, 80, 40)));
    pump();
    // After the pump the mask is exactly the union of the two visible windows at their current
    // places.
    EXPECT_EQ(layer->mask(), QRegion(10, 10, 100, 50) + QRegion(320, 220, 80, 40));

    first->hide();
    second->destroyWindow();
    // Hiding one window and destroying the other in the same turn are given back together on one
    // pump, which leaves the mask empty and the layer transparent again.
    pump();
    EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(layer->mask().isEmpty());
    first->destroyWindow();
    pump();
}

TEST(OverlayWindowTest, CloseMessageRunsTheCloseHandlerAndDeadWindowsIgnoreMessages)
{
    auto host = makeHost();
    std::vector<std::string> log;
    auto* window = new LoggingWindow("w", log);
    ASSERT_TRUE(window->create(WindowHandle::of(host.get())));
    // Keeping the window alive after close means the log shows the close handler alone, and the
    // handle is still valid for the destroy step below.
    window->setCloseDestroys(false);
    postMessage(window->handle(), WM_CLOSE);
    pump();
    EXPECT_EQ(log, std::vector<std::string>{"close w"});

    const WindowHandle handle = window->handle();
    window->destroyWindow();
    // Posting to a destroyed window fails at once, and the destroy handler runs only once.
    EXPECT_FALSE(postMessage(handle, WM_CLOSE));
    pump();
    EXPECT_EQ(log, (std::vector<std::string>{"close w", "destroy w"}));
}

TEST(OverlayWindowTest, MessagesQueuedBeforeTheReceiverDiesAreDropped)
{
    auto host = makeHost();
    std::vector<std::string> log;
    auto* window = new LoggingWindow("w", log);
    ASSERT_TRUE(window->create(WindowHandle::of(host.get())));
    ASSERT_TRUE(postMessage(window->handle(), WM_CLOSE));
    ASSERT_TRUE(postMessage(window->handle(), WM_TIMER, 5));
    // Both messages were accepted while the window lived. Destroying it before the pump must drop
    // them, so neither "close w" nor "timer 5" appears.
    window->destroyWindow();
    pump(); // the widget is released here; the queued messages must not reach it
    EXPECT_EQ(log, std::vector<std::string>{"destroy w"});

    // The same for a plain receiver deleted with messages in its queue.
    auto* receiver = new QObject;
    Recorder recorder;
    recorder.attach(receiver);
    ASSERT_TRUE(postMessage(WindowHandle::of(receiver), WM_USER + 7, 0, 1));
    // The map and recorder were attached to this receiver. Deleting it with a message queued must
    // leave the recorder empty after the pump.
    delete receiver;
    pump();
    EXPECT_TRUE(recorder.messages.empty());
}

TEST(WindowStyleTest, FrameMarginsFollowTheStyleBits)
{
    struct Case {
        std::uint32_t style;
        std::uint32_t exStyle;
        // QMargins order is left, top, right, bottom, so the caption height appears only in the
        // second value.
        QMargins margins;
    };
    const int c = SystemMetrics::caption;
    // WS_BORDER gives 1 on each side and WS_CAPTION gives 3, plus the caption height on top.
    // WS_THICKFRAME raises 3 to 4, WS_EX_CLIENTEDGE alone gives 2, and WS_EX_DLGMODALFRAME alone
    // gives 3. The combined dialog frame with a client edge comes to 5.
    const std::vector<Case> cases{
        {0, 0, QMargins(0, 0, 0, 0)},
        {WS_BORDER, 0, QMargins(1, 1, 1, 1)},
        {WS_CAPTION, 0, QMargins(3, 3 + c, 3, 3)},
        {WS_CAPTION | WS_THICKFRAME, 0, QMargins(4, 4 + c, 4, 4)},
        {0, WS_EX_CLIENTEDGE, QMargins(2, 2, 2, 2)},
        {0, WS_EX_DLGMODALFRAME, QMargins(3, 3, 3, 3)},
        {WS_DLGFRAME | DS_MODALFRAME, WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE, QMargins(5, 5, 5, 5)},
    };
    for (const Case& k : cases)
        EXPECT_EQ(WindowStyle(k.style, k.exStyle).frameMargins(), k.margins) << std::hex << k.style << " " << k.exStyle;
    // A system menu flag without a caption gives no system menu.
    EXPECT_FALSE(WindowStyle(WS_BORDER | WS_SYSMENU, 0).hasSystemMenu()) << "no caption, no close box";
}

TEST(OverlayWindowTest, ScreenshotShowsTheSelfDrawnCaptionAndFrame)
{
    auto host = makeHost();
    auto* window = new OverlayWindow;
    ASSERT_TRUE(window->create(WindowHandle::of(host.get())));
    window->setWindowTitle("Tagesertrag");
    window->setWindowStyle(WindowStyle(WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, WS_EX_CLIENTEDGE));
    window->setScreenGeometry(QRect(150, 100, 240, 120));
    window->show();

    // grab renders the window into an image. The file is saved next to the test executable for
    // inspection only and plays no part in the checks.
    const QImage image = window->grab().toImage();
    image.save(QDir(QCoreApplication::applicationDirPath()).filePath("overlay_window.png"));
    const QRect client = window->clientRect();
    // The sampled row is the caption bar's vertical middle, below the top frame.
    const int captionY = SystemMetrics::dialogFrame + SystemMetrics::caption / 2;
    EXPECT_EQ(image.pixelColor(SystemMetrics::dialogFrame + 1, captionY), QColor(10, 36, 106)) << "caption bar";
    EXPECT_EQ(image.pixelColor(client.center()), window->palette().window().color()) << "client area";
    // The pixel just left of the client area belongs to the client edge, so it must differ from
    // the window background colour.
    EXPECT_NE(image.pixelColor(client.left() - 1, client.center().y()), window->palette().window().color())
        << "client edge";
    // The close box sits at the caption's right end.
    EXPECT_NE(image.pixelColor(240 - SystemMetrics::dialogFrame - 8, captionY), QColor(10, 36, 106));
    window->destroyWindow();
    pump();
}
