// The record, the frame registry and the frame exports' checks and placement.
#include "BrowserFixture.h"

#include "CWebpaneApp.h"
#include "QueuedCommand.h"

#include "platform/Paths.h"

#include <cstring>

namespace {

using ExportsTest = BrowserFixture;

// These are a default-constructed record's values, and the fixture's tests take its texts as their
// defaults. The file name lies in the private temp folder.
TEST(CWebpane_PARAMETERS, Defaults)
{
    const CWebpane_PARAMETERS rec;
    EXPECT_EQ(rec.nWindowMode, 1);
    EXPECT_EQ(rec.rcWindow.left, 0);
    EXPECT_EQ(rec.rcWindow.top, 0);
    EXPECT_EQ(rec.rcWindow.right, 0);
    EXPECT_EQ(rec.rcWindow.bottom, 0);
    EXPECT_TRUE(rec.pParentWnd.isNull());
    EXPECT_STREQ(rec.pszTitle, "Webbrowser 1");
    EXPECT_STREQ(rec.chURL, "");
    EXPECT_EQ(std::string(rec.chFileName), platform::Paths::privateTempFolder() + "/Browser1.htm");
    EXPECT_EQ(rec.nDelay, 0);
    EXPECT_STREQ(rec.pszCommand, "");
    EXPECT_STREQ(rec.pszSearchText, "");
    EXPECT_EQ(rec.nSearchMode, 1);
    EXPECT_EQ(rec.nIndex, 1);
    EXPECT_EQ(rec.nOccurrence, 1);
    EXPECT_EQ(rec.pTexts, nullptr);
    EXPECT_EQ(rec.pElementNumbers, nullptr);
    EXPECT_EQ(rec.nMessageCode, 0);
    EXPECT_EQ(rec.nErrorCode, 0);
    EXPECT_STREQ(rec.pszBoxText1, "Download in progress!");
    EXPECT_STREQ(rec.pszBoxText2, "Please wait...");
    EXPECT_EQ(rec.nShowControls, 1);
    EXPECT_EQ(rec.pszConnectionName, nullptr);
    EXPECT_EQ(rec.pConnectionNames, nullptr);
}

// Mode 4 is not a valid mode, so the call returns 0 and traces the error. Unregistering a handle
// that was never registered also gives 0.
TEST_F(ExportsTest, BrowserIndexModes)
{
    CWebpaneApp& app = theWebpaneApp();
    EXPECT_EQ(app.BrowserIndex(platform::WindowHandle::fromParam(987654), 4), 0);
    EXPECT_TRUE(traced("Fehler in Funktion BrowserIndex. Ungültiger Modus!\n")) << m_traces;
    EXPECT_EQ(app.BrowserIndex(platform::WindowHandle::fromParam(987654), CWebpaneApp::kUnregister), 0);
}

TEST_F(ExportsTest, TwentyFirstFrameEnlargesTheList)
{
    const std::size_t before = theWebpaneApp().frameCount();
    std::vector<platform::WindowHandle> frames;
    for (std::size_t i = before; i < 21; ++i)
        frames.push_back(makeFrame());
    // When 21 or more frames already exist the loop adds none, hence the max. For example, with 4
    // frames before, 17 are made and the count is 21.
    EXPECT_EQ(theWebpaneApp().frameCount(), std::max<std::size_t>(21, before));
    // Registering the 21st frame leaves room for at least 30.
    EXPECT_GE(theWebpaneApp().reservedRoom(), 30u);
    for (platform::WindowHandle f : frames)
        EXPECT_EQ(Webpane_CheckBrowserFrame(f, nullptr), 1);
}

// A first argument of 0 makes the call fail at once. The count stays where it stood before
// Webpane_CreateBrowser, so creating the frame alone registers nothing.
TEST_F(ExportsTest, InitFrameWndChecks)
{
    CWebpane_PARAMETERS rec = record();
    const std::size_t before = theWebpaneApp().frameCount();
    Webpane_CreateBrowser();
    const platform::WindowHandle created = theWebpaneApp().lastCreatedFrame();
    m_frames.push_back(created);
    // Departure: the host's command line is not read, so a new frame opens nothing by itself.
    settle(50);
    EXPECT_FALSE(frameOf(created)->view()->hasPage());
    EXPECT_FALSE(frameOf(created)->view()->isLoading());
    EXPECT_TRUE(Webpane_InitFrameWnd(0, {}, &rec).isNull());
    EXPECT_TRUE(traced("Fehler CreateResult  - Funktion <Webpane_InitFrameWnd> kann nicht ausgeführt werden!\n"));
    EXPECT_EQ(theWebpaneApp().frameCount(), before);

    // The parent's handle, passed as the frame, is refused as an invalid frame pointer.
    EXPECT_TRUE(Webpane_InitFrameWnd(1, m_parentHandle, &rec).isNull());
    EXPECT_TRUE(traced("Fehler - Frame-Pointer zeigt auf ungültigen Wert - Funktion <Webpane_InitFrameWnd> kann nicht ausgeführt werden!\n"));

    CWebpane_PARAMETERS noParent;
    // A record without pParentWnd is refused.
    EXPECT_TRUE(Webpane_InitFrameWnd(1, {}, &noParent).isNull());
    EXPECT_TRUE(traced("Fehler: pParentWnd nicht definiert - Funktion <Webpane_InitFrameWnd> kann nicht ausgeführt werden!\n"));
    EXPECT_EQ(Webpane_CheckBrowserFrame(created, nullptr), 1); // the frame taken stays registered

    rec.pszTitle = "Hilfe";
    // Given the created frame, the call returns that same handle and applies the record's title to
    // it.
    EXPECT_EQ(Webpane_InitFrameWnd(1, created, &rec), created);
    EXPECT_EQ(frameOf(created)->windowTitle(), "Hilfe");
}

// Departure: a frame registered twice is listed once, so a closed frame never passes the
// frame test again.
TEST_F(ExportsTest, AClosedFrameNeverPassesTheFrameTest)
{
    // After close() the frame check fails, and the text calls return their failure values
    // (nullptr, -1, false).
    const platform::WindowHandle frame = makeFrame();
    CWebpane_PARAMETERS rec = record();
    EXPECT_EQ(Webpane_InitFrameWnd(1, frame, &rec), frame);
    EXPECT_EQ(Webpane_CheckBrowserFrame(frame, &rec), 1);
    frameOf(frame)->close();
    EXPECT_EQ(Webpane_CheckBrowserFrame(frame, &rec), 0);
    // The traces are cleared here so that the final empty check covers only the four calls that
    // follow.
    m_traces.clear();
    Webpane_GoTo(frame, &rec);
    EXPECT_EQ(Webpane_GetText(frame, &rec), nullptr);
    EXPECT_EQ(Webpane_GetTextQuantity(frame, &rec), -1);
    EXPECT_FALSE(Webpane_PutText(frame, &rec));
    EXPECT_EQ(m_traces, ""); // no message for a frame that is not registered
}

// Mode 5 places and shows the frame at the record's rectangle. Mode 6 keeps it hidden but sized
// and registered. Mode 4 makes the frame cover the parent.
TEST_F(ExportsTest, Placement)
{
    CWebpane_PARAMETERS rec = record();
    const platform::WindowHandle placed = makeFrame(5, {100, 50, 640, 480});
    EXPECT_EQ(frameOf(placed)->geometry(), QRect(100, 50, 640, 480));
    EXPECT_TRUE(frameOf(placed)->isVisible());

    const platform::WindowHandle hidden = makeFrame(6);
    EXPECT_FALSE(frameOf(hidden)->isVisible());
    EXPECT_GT(frameOf(hidden)->width(), 100);
    EXPECT_EQ(Webpane_CheckBrowserFrame(hidden, &rec), 1);

    CWebpane_PARAMETERS cover = record();
    cover.nWindowMode = 4;
    m_parent->setGeometry(30, 40, 500, 300);
    Webpane_CreateBrowser();
    const platform::WindowHandle covering = Webpane_InitFrameWnd(1, {}, &cover);
    m_frames.push_back(covering);
    // Mode 4 writes the parent's client size (500x300 from setGeometry) back into the record's
    // rectangle, and the frame takes that size.
    EXPECT_EQ(cover.rcWindow.right, 500);
    EXPECT_EQ(cover.rcWindow.bottom, 300);
    EXPECT_EQ(frameOf(covering)->size(), QSize(500, 300));
}

// Webpane_GoTo overwrites pszCommand with its own word, so the "CloseBrowser" set by the caller is
// never run. The frame is still registered after the queue has had time to work.
TEST_F(ExportsTest, TheExportsOwnCommandWordIsQueued)
{
    const platform::WindowHandle frame = makeFrame();
    CWebpane_PARAMETERS rec = record("");
    rec.pszCommand = "CloseBrowser";
    Webpane_GoTo(frame, &rec);
    EXPECT_STREQ(rec.pszCommand, "GoTo");
    settle(100);
    EXPECT_EQ(Webpane_CheckBrowserFrame(frame, &rec), 1);
}

// A default record has a null pParentWnd, so the call traces the error, queues nothing and starts
// no worker.
TEST_F(ExportsTest, SendMessageToParentNeedsAParent)
{
    const platform::WindowHandle frame = makeFrame();
    CWebpane_PARAMETERS rec;
    Webpane_SendMessageToParent(frame, &rec);
    EXPECT_TRUE(traced("Zeiger auf ParentWnd = NULL  - Funktion <Webpane_SendMessageToParent> kann nicht ausgeführt werden!\n"));
    EXPECT_EQ(frameOf(frame)->queue().size(), 0u);
    EXPECT_FALSE(frameOf(frame)->queue().bWorkerRunning());
}

// Queued commands keep their own copies of the caller's texts.
TEST_F(ExportsTest, QueuedCommandsCopyTheTexts)
{
    // The record's title points into a string that is overwritten after the command is built. A
    // copy of the command, made afterwards, still reads the old title, and the command word given
    // to the constructor ends up in the record.
    std::string title = "Titel";
    CWebpane_PARAMETERS rec;
    rec.pszTitle = title.c_str();
    QueuedCommand command(rec, "GoTo");
    title.assign(100, 'x');
    QueuedCommand copy = command;
    EXPECT_STREQ(copy.record().pszTitle, "Titel");
    EXPECT_STREQ(copy.record().pszCommand, "GoTo");
}

} // namespace
