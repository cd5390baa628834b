// What a page from the network may cost: a page of 100,000 nested elements, a picture or link
// that names a local file, an endless body and a body that trickles in past the deadline. The
// pages come from a test server on 127.0.0.1; each load ends within its limits and the
// process's memory grows by less than 200 MB.
#include "EventPump.h"
#include "HttpTestServer.h"

#include "PageEngine.h"
#include "PageTexts.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// The process's resident memory in MB: its peak since resetPeak(), or now.
long memoryMb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size())) / 1024;
    return -1;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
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

TEST_F(PageLoadLimitsTest, PageOf100000NestedElementsIsRead)
{
    std::string html = "<html><head><title>tief</title></head><body>";
    for (int i = 0; i < 100000; ++i)
        html += "<div>";
    html += "x";
    for (int i = 0; i < 100000; ++i)
        html += "</div>";
    server.route("/tief", {200, "text/html", html + "</body></html>"});

    const Outcome outcome = load(server.url("/tief"));
    EXPECT_TRUE(outcome.complete);
    EXPECT_FALSE(outcome.error) << outcome.reason.toStdString();
    EXPECT_EQ(engine.pageTitle(), "tief");
    PageTexts texts;
    EXPECT_EQ(texts.quantity(&engine.page(), "x"), 2); // html's text, and body's after the title's
    EXPECT_EQ(texts.text(&engine.page(), 1, 3, "", 1).text, "x");
    EXPECT_LT(grownMb, 200);
}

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
        EXPECT_NE(resource.userType(), QMetaType::QPixmap) << url.toStdString();
        EXPECT_TRUE(resource.toByteArray().isEmpty()) << url.toStdString();
    }
    EXPECT_LT(grownMb, 200);

    bool started = false;
    QObject::connect(&engine, &PageEngine::navigationStarting, [&] { started = true; });
    emit engine.anchorClicked(QUrl(pictureUrl));
    QCoreApplication::processEvents();
    EXPECT_FALSE(started);
    EXPECT_EQ(engine.address().toString().toStdString(), server.url("/bild"));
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
    EXPECT_EQ(picture.userType(), QMetaType::QPixmap);
    const QVariant device = engine.document()->resource(QTextDocument::ImageResource, QUrl("file:///dev/zero"));
    EXPECT_TRUE(device.toByteArray().isEmpty()); // no regular file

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
    EXPECT_TRUE(outcome.error);
    EXPECT_EQ(outcome.reason.toStdString(), "Die Seite ist größer als 16 MB.");
    EXPECT_LT(server.bytesSent("/endlos"), PageEngine::kMaxPageBytes + 8 * 1024 * 1024);
    EXPECT_LT(grownMb, 200);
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
