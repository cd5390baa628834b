// What a page from the network may cost: a picture or link that names a local file, an endless
// body and a body that trickles in past the deadline. The pages come from a test server on
// 127.0.0.1; each load ends within its limits and the process's memory grows by less than
// 200 MB. (Hostile pages themselves: PageHelperTest.)
#include "EventPump.h"
#include "HttpTestServer.h"
#include "ProcessMemory.h"

#include "PageEngine.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Whether the engine answered a picture with the empty one it gives for what it refuses: a
// valid image of one transparent pixel, never the bytes of the named file.
::testing::AssertionResult isRefusedPicture(const QVariant& resource)
{
    if (resource.userType() != QMetaType::QImage)
        return ::testing::AssertionFailure() << "no QImage but " << resource.typeName();
    const QImage image = resource.value<QImage>();
    if (image.size() != QSize(1, 1) || image.pixelColor(0, 0).alpha() != 0)
        return ::testing::AssertionFailure() << "a picture of " << image.width() << "x" << image.height();
    return ::testing::AssertionSuccess();
}

class PageLoadLimitsTest : public ::testing::Test {
protected:
    struct Outcome {
        bool complete = false;
        bool error = false;
        QString reason;
    };

    // Loads address and waits for its end; the memory growth of the load is kept in grownMb.
    Outcome load(const std::string& address)
    {
        Outcome outcome;
        auto c1 = QObject::connect(&engine, &PageEngine::navigateError,
                                   [&](const QUrl&, const QString& reason) { outcome.error = true, outcome.reason = reason; });
        auto c2 = QObject::connect(&engine, &PageEngine::documentComplete, [&] { outcome.complete = true; });
        resetPeak();
        const long before = memoryMb("VmRSS:");
        EXPECT_TRUE(engine.navigate(QString::fromStdString(address)));
        pumpUntil([&] { return outcome.complete; }, 30000);
        grownMb = memoryMb("VmHWM:") - before;
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        return outcome;
    }

    HttpTestServer server;
    PageEngine engine;
    long grownMb = 0;
};

// A page from the network gets no local file: neither a picture (a device that never ends, a
// real picture) nor a link.
TEST_F(PageLoadLimitsTest, NetworkPageReadsNoLocalFile)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath("bild.png");
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    const QString pictureUrl = QUrl::fromLocalFile(picture).toString();
    server.route("/bild", {200, "text/html",
                           "<html><body><p>Bild</p><img src=\"" + pictureUrl.toStdString()
                               + "\"><img src=\"file:///dev/zero\"><a href=\"" + pictureUrl.toStdString()
                               + "\">Datei</a></body></html>"});

    const Outcome outcome = load(server.url("/bild"));
    ASSERT_TRUE(outcome.complete);
    EXPECT_FALSE(outcome.error);
    for (const QString& url : {pictureUrl, QStringLiteral("file:///dev/zero")}) {
        const QVariant resource = engine.document()->resource(QTextDocument::ImageResource, QUrl(url));
        EXPECT_FALSE(resource.isNull()) << url.toStdString(); // a null value would let Qt read it
        EXPECT_TRUE(isRefusedPicture(resource)) << url.toStdString();
    }
    EXPECT_LT(grownMb, 200);

    bool started = false;
    QObject::connect(&engine, &PageEngine::navigationStarting, [&] { started = true; });
    emit engine.anchorClicked(QUrl(pictureUrl));
    QCoreApplication::processEvents();
    EXPECT_FALSE(started);
    EXPECT_EQ(engine.address().toString().toStdString(), server.url("/bild"));
}

// Named pipes in place of local files: opening one to read would block the engine until a writer
// comes. A watcher opens each for writing without blocking, which succeeds only while someone
// has it open to read; it then closes it again, so a blocked reader goes on and the test ends.
class PipeWatch {
public:
    explicit PipeWatch(std::vector<std::string> paths) : m_paths(std::move(paths)), m_opened(m_paths.size())
    {
        for (const std::string& path : m_paths)
            EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
        m_thread = std::thread([this] {
            while (!m_stop) {
                for (std::size_t i = 0; i < m_paths.size(); ++i) {
                    const int fd = ::open(m_paths[i].c_str(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0) {
                        m_opened[i] = true;
                        ::close(fd);
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~PipeWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    bool opened(std::size_t i) const { return m_opened[i]; }
    const std::string& path(std::size_t i) const { return m_paths[i]; }
    std::size_t size() const { return m_paths.size(); }

private:
    std::vector<std::string> m_paths;
    std::vector<std::atomic<bool>> m_opened;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A page from the network names local files in every way a picture or style sheet can: absolute
// paths, climbing relative paths, file: addresses, a base address, background pictures. The page
// is laid out, painted and printed, and no name is opened, neither by the engine nor by Qt's own
// fallback of reading a refused picture's name; nothing is fetched either.
TEST_F(PageLoadLimitsTest, NetworkPageOpensNoLocalName)
{
    QTemporaryDir dir;
    const std::string abs = dir.path().toStdString();
    PipeWatch pipes({abs + "/canary.png", abs + "/pipe", abs + "/sheet.css", abs + "/back.png", abs + "/base.png"});
    const std::string up = "../../../../../../.." + abs;
    QImage small(2, 3, QImage::Format_RGB32);
    small.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && small.save(&buffer, "PNG"));
    const std::string dataUrl = "data:image/png;base64," + png.toBase64().toStdString();
    const std::string page = "<html><head><base href=\"file://" + abs + "/\">"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"" + abs + "/sheet.css\">"
        "<style>@import url(\"file://" + abs + "/sheet.css\");</style></head>"
        "<body background=\"" + abs + "/back.png\"><p style=\"background-image: url(" + up + "/back.png)\">Bild</p>"
        "<img src=\"" + abs + "/canary.png\"><img src=\"" + up + "/canary.png\"><img src=\"" + abs + "/pipe\">"
        "<img src=\"file://" + abs + "/pipe\"><img src=\"" + dataUrl + "\"><img src=\"base.png\" width=\"20\" height=\"20\">"
        "<table background=\"" + abs + "/back.png\"><tr><td><img src=\"" + up + "/pipe\"></td></tr></table>"
        "</body></html>";
    server.route("/lokal", {200, "text/html", page});

    const Outcome outcome = load(server.url("/lokal"));
    ASSERT_TRUE(outcome.complete);
    EXPECT_FALSE(outcome.error) << outcome.reason.toStdString();
    engine.resize(600, 400);
    engine.document()->documentLayout()->documentSize();
    engine.grab();
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("seite.pdf"));
    engine.print(&printer);

    for (std::size_t i = 0; i < pipes.size(); ++i)
        EXPECT_FALSE(pipes.opened(i)) << pipes.path(i);
    EXPECT_EQ(server.requests().size(), 1u); // the page alone
    const QVariant picture = engine.document()->resource(QTextDocument::ImageResource, QUrl(QString::fromStdString(abs + "/canary.png")));
    EXPECT_TRUE(isRefusedPicture(picture)); // a valid empty picture: Qt takes it as it is
    const QVariant inline_ = engine.document()->resource(QTextDocument::ImageResource, QUrl(QString::fromStdString(dataUrl)));
    EXPECT_EQ(inline_.value<QImage>().size(), QSize(2, 3)); // a data: picture holds its bytes
}

// A local page still shows its local pictures and follows its local links.
TEST_F(PageLoadLimitsTest, LocalPageReadsLocalFiles)
{
    QTemporaryDir dir;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(dir.filePath("bild.png")));
    QFile page(dir.filePath("seite.htm"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><img src=\"bild.png\"><img src=\"/dev/zero\"></body></html>");
    page.close();

    ASSERT_TRUE(load(page.fileName().toStdString()).complete);
    const QVariant picture = engine.document()->resource(QTextDocument::ImageResource, QUrl("bild.png"));
    ASSERT_EQ(picture.userType(), QMetaType::QImage);
    EXPECT_EQ(picture.value<QImage>().size(), QSize(4, 4));
    EXPECT_EQ(picture.value<QImage>().pixelColor(1, 1), QColor(Qt::red));
    const QVariant device = engine.document()->resource(QTextDocument::ImageResource, QUrl("file:///dev/zero"));
    EXPECT_TRUE(isRefusedPicture(device)); // no regular file

    bool started = false;
    QObject::connect(&engine, &PageEngine::navigationStarting, [&] { started = true; });
    emit engine.anchorClicked(QUrl("bild.png"));
    EXPECT_TRUE(started);
}

TEST_F(PageLoadLimitsTest, EndlessBodyEndsAtTheSizeLimit)
{
    HttpTestServer::Route endless;
    endless.endless = true;
    server.route("/endlos", endless);

    const Outcome outcome = load(server.url("/endlos"));
    EXPECT_TRUE(outcome.complete);
    EXPECT_FALSE(outcome.error); // the page came: no navigation error
    EXPECT_TRUE(engine.toPlainText().contains(QStringLiteral(
        "Die Seite konnte nicht gelesen werden: sie ist größer als 4 MB, die Grenze für Seiten aus dem Netz.")))
        << engine.toPlainText().toStdString();
    EXPECT_LT(server.bytesSent("/endlos"), PageEngine::kMaxNetworkPageBytes + 8 * 1024 * 1024);
    EXPECT_LT(grownMb, 200);
}

// A page from the network that announces more than the bound is refused before its bytes come,
// and a page from the disk above its bound before it is read, each with its size, as a page that
// came but cannot be read (no navigation error: the connection worked); one just within the
// bound is read.
TEST_F(PageLoadLimitsTest, PagesAboveTheirBoundAreRefusedWithTheirSize)
{
    const std::string large = "<html><body>" + std::string(5000000, 'x') + "</body></html>";
    const std::string fits = "<html><body><p>" + std::string(std::size_t(PageEngine::kMaxNetworkPageBytes) - 100, 'x') + "</p></body></html>";
    server.route("/gross", {200, "text/html", large});
    server.route("/passt", {200, "text/html", fits});
    QTemporaryDir dir;
    const std::string onDisk = dir.filePath("gross.htm").toStdString();
    std::ofstream(onDisk) << "<html><body>";
    ASSERT_EQ(::truncate(onDisk.c_str(), 17 << 20), 0); // sparse: no 17 MB written

    const struct {
        std::string address;
        const char* shown;
    } refused[] = {
        {server.url("/gross"), "sie ist 4,8 MB groß, mehr als die Grenze von 4 MB für Seiten aus dem Netz."},
        {onDisk, "sie ist 17,0 MB groß, mehr als die Grenze von 16 MB für lokale Seiten."},
    };
    for (const auto& r : refused) {
        const Outcome outcome = load(r.address);
        EXPECT_TRUE(outcome.complete) << r.address;
        EXPECT_FALSE(outcome.error) << r.address << ": " << outcome.reason.toStdString();
        const QString shown = engine.toPlainText();
        EXPECT_TRUE(shown.contains(QStringLiteral("Die Seite konnte nicht gelesen werden: ") + QString::fromUtf8(r.shown)))
            << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("erreichbar"))) << shown.toStdString();
        EXPECT_LT(grownMb, 50) << r.address;
    }

    const Outcome outcome = load(server.url("/passt"));
    EXPECT_TRUE(outcome.complete);
    EXPECT_FALSE(outcome.error) << outcome.reason.toStdString();
    EXPECT_EQ(engine.page().elements().size(), 4u);
}

// The announced length alone refuses a page: a server that announces 5 MB and then sends one byte
// every 5 s has sent none of them when the page is refused.
TEST_F(PageLoadLimitsTest, AnAnnouncedLengthAboveTheBoundIsRefusedBeforeAnyByte)
{
    HttpTestServer::Route slow{200, "text/html", std::string(5000000, 'x')};
    slow.dripMs = 5000;
    server.route("/langsam", slow);

    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = load(server.url("/langsam"));
    EXPECT_TRUE(outcome.complete);
    EXPECT_EQ(server.bytesSent("/langsam"), 0);
    EXPECT_LT(clock.elapsed(), 5000);
    const QString shown = engine.toPlainText();
    EXPECT_TRUE(shown.contains(QString::fromUtf8("4,8 MB groß, mehr als die Grenze von 4 MB für Seiten aus dem Netz.")))
        << shown.toStdString();
}

// One byte every 400 ms keeps the connection busy; the load still ends at its deadline.
TEST_F(PageLoadLimitsTest, TricklingBodyEndsAtTheDeadline)
{
    HttpTestServer::Route trickle{200, "text/html", "<html><body>" + std::string(40, 'x') + "</body></html>"};
    trickle.dripMs = 400;
    server.route("/tropfen", trickle);
    engine.setLoadTimeout(1500);

    const Outcome outcome = load(server.url("/tropfen"));
    EXPECT_TRUE(outcome.complete);
    EXPECT_TRUE(outcome.error);
    EXPECT_EQ(outcome.reason.toStdString(), "Zeitüberschreitung beim Laden der Seite.");
    EXPECT_LT(server.bytesSent("/tropfen"), qint64(trickle.body.size()));
}

} // namespace
