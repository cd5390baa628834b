// The command queue of a browser frame against a real HTTP server on loopback.
#include "BrowserFixture.h"
#include "HttpTestServer.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include <cstring>

namespace {

const char* const kLogger =
    "<html><head><title>Sonnlog</title></head><body><p>1</p><p>a</p><p>b</p><p>4711</p><p>kWh</p>"
    "<p>2</p><p>c</p><p>815</p><p></p></body></html>";

class CommandQueueTest : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        ASSERT_TRUE(server.isListening());
        server.route("/logger", {200, "text/html", kLogger});
        server.route("/a", {200, "text/html", "<p>Seite A</p>"});
        server.route("/b", {200, "text/html", "<p>Seite B</p>"});
        server.route("/c", {200, "text/html", "<p>Seite C</p>"});
    }

    std::string anchoredText(platform::WindowHandle frame, const char* anchor, int index)
    {
        CWebpane_PARAMETERS rec = record();
        rec.nSearchMode = 2;
        rec.pszSearchText = anchor;
        rec.nIndex = index;
        const char* text = Webpane_GetText(frame, &rec);
        return text ? text : "<null>";
    }

    HttpTestServer server;
};

TEST_F(CommandQueueTest, PageReadyOnlyAfterThePageWasServedAndTextsUntilContinue)
{
    const platform::WindowHandle frame = makeFrame();
    CWebpane_PARAMETERS rec = record(server.url("/logger"));
    rec.nErrorCode = 2;
    Webpane_GoTo(frame, &rec);
    rec.nMessageCode = 1;
    Webpane_SendMessageToParent(frame, &rec);
    EXPECT_EQ(count(WM_WEBPANE_PAGE_READY), 0); // queued, not carried out during the call

    ASSERT_TRUE(waitFor([&] { return count(WM_WEBPANE_PAGE_READY) == 1; }));
    const Received* ready = first(WM_WEBPANE_PAGE_READY);
    EXPECT_EQ(ready->message.wParam, 1);
    EXPECT_EQ(ready->message.lParam, frame.toParam());
    ASSERT_EQ(server.requestCount("/logger"), 1);
    EXPECT_TRUE(frameOf(frame)->view()->hasPage());
    EXPECT_EQ(anchoredText(frame, "1", 3), "4711");
    EXPECT_EQ(anchoredText(frame, "2", 2), "815");
    EXPECT_EQ(anchoredText(frame, "2", 3), ""); // the end of the page's values
    CWebpane_PARAMETERS query = record();
    query.pszSearchText = "kWh";
    EXPECT_EQ(Webpane_GetTextQuantity(frame, &query), 1);
    query.nSearchMode = 3;
    EXPECT_STREQ(Webpane_GetText(frame, &query), "ERROR\nIllegal search mode!");
    query.nSearchMode = 1;
    query.nIndex = 0;
    EXPECT_STREQ(Webpane_GetText(frame, &query), "ERROR\nElement not found!");

    Webpane_Continue(frame, &rec);
    m_traces.clear();
    EXPECT_EQ(anchoredText(frame, "1", 3), "<null>");
    EXPECT_TRUE(traced("MessageQueue wurde nicht angehalten  - Funktion <Webpane_GetText> kann nicht ausgeführt werden!\n"))
        << m_traces;
    EXPECT_EQ(count(WM_WEBPANE_NAVIGATE_ERROR), 0);
}

TEST_F(CommandQueueTest, ClosedPortReportsTheErrorCodeAndDropsThePageReady)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();

    const platform::WindowHandle frame = makeFrame();
    CWebpane_PARAMETERS rec = record("http://user:geheim@127.0.0.1:" + std::to_string(closedPort) + "/status");
    rec.nErrorCode = 2;
    Webpane_GoTo(frame, &rec);
    rec.nMessageCode = 1;
    Webpane_SendMessageToParent(frame, &rec);

    ASSERT_TRUE(waitFor([&] { return count(WM_WEBPANE_NAVIGATE_ERROR) == 1; }));
    const Received* error = first(WM_WEBPANE_NAVIGATE_ERROR);
    EXPECT_EQ(error->message.wParam, 2);
    EXPECT_EQ(error->message.lParam, frame.toParam());
    settle(300);
    EXPECT_EQ(count(WM_WEBPANE_PAGE_READY), 0);
    EXPECT_FALSE(frameOf(frame)->queue().bWorkerRunning());
    EXPECT_NE(m_traces.find("NavigateError - Connection to http://127.0.0.1:"), std::string::npos) << m_traces;
    EXPECT_EQ(m_traces.find("geheim"), std::string::npos) << "a trace carries the password";
    // The error page is shown in German.
    EXPECT_EQ(frameOf(frame)->view()->pageTitle(), "Die Seite kann nicht angezeigt werden");
}

TEST_F(CommandQueueTest, NavigationErrorsOfEveryKind)
{
    server.route("/missing", {404, "text/html", "<p>weg</p>"});
    server.route("/silent", {200, "text/html", "", "", true});
    server.route("/moved", {302, "text/html", "", server.url("/a")});
    struct Case {
        const char* name;
        std::string url;
        int timeoutMs;
        bool error;
    };
    QTemporaryDir dir;
    const Case cases[] = {
        {"HTTP status 404", server.url("/missing"), 30000, true},
        {"transfer timeout", server.url("/silent"), 300, true},
        {"missing local file", dir.filePath("fehlt.htm").toStdString(), 30000, true},
        {"a redirect is followed", server.url("/moved"), 30000, false},
    };
    int code = 10;
    for (const Case& c : cases) {
        m_received.clear();
        const platform::WindowHandle frame = makeFrame();
        frameOf(frame)->view()->setLoadTimeout(c.timeoutMs);
        CWebpane_PARAMETERS rec = record(c.url);
        rec.nErrorCode = ++code;
        Webpane_GoTo(frame, &rec);
        Webpane_SendMessageToParent(frame, &rec);
        ASSERT_TRUE(waitFor([&] { return count(WM_WEBPANE_NAVIGATE_ERROR) + count(WM_WEBPANE_PAGE_READY) > 0; })) << c.name;
        settle(50);
        EXPECT_EQ(count(WM_WEBPANE_NAVIGATE_ERROR), c.error ? 1 : 0) << c.name;
        EXPECT_EQ(count(WM_WEBPANE_PAGE_READY), c.error ? 0 : 1) << c.name;
        if (c.error)
            EXPECT_EQ(first(WM_WEBPANE_NAVIGATE_ERROR)->message.wParam, code) << c.name;
        else
            EXPECT_EQ(anchoredText(frame, "Seite A", 0), "Seite A") << c.name;
        Webpane_Continue(frame, &rec);
    }
}

TEST_F(CommandQueueTest, DelayCountsFromThePreviousPageComplete)
{
    const platform::WindowHandle frame = makeFrame();
    std::vector<qint64> completes;
    QObject::connect(frameOf(frame)->view(), &PageEngine::documentComplete, [&] { completes.push_back(server.nowMs()); });
    const qint64 queuedAt = server.nowMs();
    CWebpane_PARAMETERS rec = record(server.url("/a"));
    rec.nDelay = 2000;
    Webpane_GoTo(frame, &rec);
    std::snprintf(rec.chURL, sizeof rec.chURL, "%s", server.url("/b").c_str());
    Webpane_GoTo(frame, &rec);

    ASSERT_TRUE(waitFor([&] { return server.requestCount("/b") == 1 && completes.size() == 2; }, 20000));
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_GE(server.requests()[0].atMs - queuedAt, 2000);
    EXPECT_GE(server.requests()[1].atMs - completes[0], 2000);
}

TEST_F(CommandQueueTest, CloseBrowserDropsWhatFollowsAndClosesTheFrame)
{
    const platform::WindowHandle frame = makeFrame();
    CWebpane_PARAMETERS rec = record(server.url("/a"));
    Webpane_GoTo(frame, &rec);
    std::snprintf(rec.chURL, sizeof rec.chURL, "%s", server.url("/b").c_str());
    Webpane_GoTo(frame, &rec);
    Webpane_CloseBrowser(frame, &rec);
    std::snprintf(rec.chURL, sizeof rec.chURL, "%s", server.url("/c").c_str());
    Webpane_GoTo(frame, &rec);

    ASSERT_TRUE(waitFor([&] { return Webpane_CheckBrowserFrame(frame, &rec) == 0; }));
    settle(200);
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requestCount("/c"), 0);
    EXPECT_TRUE(waitFor([&] { return !frame.isAlive(); }));
}

TEST_F(CommandQueueTest, AHaltHoldsLaterCommandsUntilContinue)
{
    const platform::WindowHandle frame = makeFrame();
    CWebpane_PARAMETERS rec = record(server.url("/a"));
    Webpane_GoTo(frame, &rec);
    Webpane_SendMessageToParent(frame, &rec);
    ASSERT_TRUE(waitFor([&] { return count(WM_WEBPANE_PAGE_READY) == 1; }));

    std::snprintf(rec.chURL, sizeof rec.chURL, "%s", server.url("/b").c_str());
    Webpane_GoTo(frame, &rec);
    settle(300);
    EXPECT_EQ(server.requestCount("/b"), 0);
    Webpane_Continue(frame, &rec);
    EXPECT_TRUE(waitFor([&] { return server.requestCount("/b") == 1; }));
}

TEST_F(CommandQueueTest, RefreshReportsAfterTheReloadedDownload)
{
    const platform::WindowHandle frame = makeFrame();
    CWebpane_PARAMETERS rec = record(server.url("/a"));
    Webpane_GoTo(frame, &rec);
    Webpane_Refresh(frame, &rec);
    Webpane_SendMessageToParent(frame, &rec);
    ASSERT_TRUE(waitFor([&] { return count(WM_WEBPANE_PAGE_READY) == 1; }));
    EXPECT_EQ(server.requestCount("/a"), 2);
    EXPECT_GT(first(WM_WEBPANE_PAGE_READY)->atMs, 0);
}

// Departure: a navigation that cannot start completes at once instead of holding the queue.
TEST_F(CommandQueueTest, NavigationsThatCannotStartDoNotHoldTheQueue)
{
    const platform::WindowHandle frame = makeFrame();
    CWebpane_PARAMETERS rec = record("");
    Webpane_GoTo(frame, &rec);         // empty address
    Webpane_GoBack(frame, &rec);       // no history
    Webpane_GoForward(frame, &rec);    // no history
    rec.nMessageCode = 5;
    Webpane_SendMessageToParent(frame, &rec);
    ASSERT_TRUE(waitFor([&] { return count(WM_WEBPANE_PAGE_READY) == 1; }, 3000));
    EXPECT_EQ(first(WM_WEBPANE_PAGE_READY)->message.wParam, 5);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CommandQueueTest, PageCharsetFromHeaderAndMetaTag)
{
    server.route("/utf8-header", {200, "text/html; charset=utf-8", "<p>Gr\xC3\xB6\xC3\x9F" "e</p>"});
    server.route("/utf8-meta", {200, "text/html", "<meta charset=\"utf-8\"><p>Gr\xC3\xB6\xC3\x9F" "e</p>"});
    server.route("/default", {200, "text/html", "<p>Gr\xF6\xDF" "e</p>"});
    for (const char* path : {"/utf8-header", "/utf8-meta", "/default"}) {
        m_received.clear();
        const platform::WindowHandle frame = makeFrame();
        CWebpane_PARAMETERS rec = record(server.url(path));
        Webpane_GoTo(frame, &rec);
        Webpane_SendMessageToParent(frame, &rec);
        ASSERT_TRUE(waitFor([&] { return count(WM_WEBPANE_PAGE_READY) == 1; })) << path;
        rec.nSearchMode = 1;
        rec.nIndex = 1;
        EXPECT_STREQ(Webpane_GetText(frame, &rec), "Gr\xC3\xB6\xC3\x9F" "e") << path;
        Webpane_Continue(frame, &rec);
    }
}

TEST_F(CommandQueueTest, SaveEmptyDocumentCreatesOnlyTheLastFolderLevel)
{
    QTemporaryDir dir;
    const platform::WindowHandle frame = makeFrame();
    CWebpane_PARAMETERS rec = record(server.url("/a"));
    Webpane_GoTo(frame, &rec);
    const std::string oneLevel = dir.filePath("neu/Seite.htm").toStdString();
    const std::string twoLevels = dir.filePath("x/y/Seite.htm").toStdString();
    std::snprintf(rec.chFileName, sizeof rec.chFileName, "%s", oneLevel.c_str());
    Webpane_SaveEmptyDocument(frame, &rec);
    std::snprintf(rec.chFileName, sizeof rec.chFileName, "%s", twoLevels.c_str());
    Webpane_SaveEmptyDocument(frame, &rec);
    Webpane_SaveCompleteDocument(frame, &rec); // accepted, writes nothing
    Webpane_SendMessageToParent(frame, &rec);
    ASSERT_TRUE(waitFor([&] { return count(WM_WEBPANE_PAGE_READY) == 1; }));

    QFile saved(QString::fromStdString(oneLevel));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("<p>Seite A</p>"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(twoLevels)));
    EXPECT_FALSE(QFile::exists(dir.filePath("x")));
}

TEST_F(CommandQueueTest, PutAndSaveWritesTheRootElementOrReportsFailure)
{
    QTemporaryDir dir;
    const platform::WindowHandle frame = makeFrame();
    CWebpane_PARAMETERS rec = record(server.url("/logger"));
    Webpane_GoTo(frame, &rec);
    Webpane_SendMessageToParent(frame, &rec);
    ASSERT_TRUE(waitFor([&] { return count(WM_WEBPANE_PAGE_READY) == 1; }));

    std::vector<std::string> texts{"0815"};
    int numbers[] = {7}; // html, head, title, body, p 1, p a, p b
    rec.pTexts = &texts;
    rec.pElementNumbers = numbers;
    rec.nIndex = 1;
    // Departure: a file that cannot be written is a failure; the element stays changed.
    std::snprintf(rec.chFileName, sizeof rec.chFileName, "%s", dir.filePath("fehlt/Seite.htm").toUtf8().constData());
    EXPECT_FALSE(Webpane_PutAndSaveText(frame, &rec));
    EXPECT_EQ(anchoredText(frame, "a", 1), "0815");

    std::snprintf(rec.chFileName, sizeof rec.chFileName, "%s", dir.filePath("Seite.htm").toUtf8().constData());
    texts = {"b"};
    EXPECT_TRUE(Webpane_PutAndSaveText(frame, &rec));
    QFile saved(dir.filePath("Seite.htm"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.startsWith("<html><head><title>Sonnlog</title></head><body><p>1</p>")) << bytes.constData();
    EXPECT_TRUE(bytes.endsWith("</html>"));

    texts = {"x", "y"};
    int wrongOrder[] = {5, 3};
    rec.pElementNumbers = wrongOrder;
    rec.nIndex = 2;
    EXPECT_FALSE(Webpane_PutText(frame, &rec));
    Webpane_Continue(frame, &rec);
}

} // namespace
