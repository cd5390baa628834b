// Hostile pages through the page engine, each at its full size, and a page helper that fails on
// purpose: the test process goes on, the engine says why a page could not be read, the load
// (with the layout of what is shown) ends within the helper's time limit, and the process's
// memory grows by less than 50 MB. Pages up to the network's bound come from a test server on
// 127.0.0.1, larger ones from the disk.
#include "EventPump.h"
#include "FaultyHelper.h"
#include "HttpTestServer.h"
#include "PageShapes.h"
#include "ParsedPage.h"
#include "ProcessMemory.h"

#include "PageEngine.h"
#include "PageReader.h"
#include "PageTexts.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kRead; // the outcome of a page that is read

std::string fixture(const char* name)
{
    std::ifstream in(std::string(SW_TEST_DATA_DIR) + "/webpane/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct HostilePage {
    const char* name;
    std::string (*html)();
    bool fromDisk;                  // above the network's bound
    std::vector<std::string> ends;  // the outcomes allowed: kRead, or the cause shown
};

void PrintTo(const HostilePage& page, std::ostream* out)
{
    *out << page.name;
}

const std::string kCrash = "das Leseprogramm ist abgestürzt (Signal 6)";
const std::string kTime = "Zeitgrenze überschritten";
const std::string kElements = "zu viele Elemente";

const HostilePage kPages[] = {
    // gumbo 0.10 aborts (an assertion in its tree builder).
    {"cdata_in_table", [] { return fixture("cdata-in-table.htm"); }, false, {kCrash}},
    {"cdata_in_desc", [] { return std::string("<table><svg><desc><![CDATA[x]]>!"); }, false, {kCrash}},
    {"cdata_in_title", [] { return std::string("<table><svg><title><![CDATA[x]]>!"); }, false, {kCrash}},
    {"cdata_in_mi", [] { return std::string("<table><math><mi><![CDATA[x]]>!"); }, false, {kCrash}},
    {"cdata_in_row", [] { return std::string("<table><tr><svg><foreignObject><![CDATA[x]]>!"); }, false, {kCrash}},
    // Nested tables: read; what is shown holds few levels of them.
    {"tables_20_deep", [] { return "<html><body>" + repeated(20, "<table><td>"); }, false, {kRead}},
    {"comment_then_tables", [] { return "<!-- --!>" + repeated(10000, "<table><td>"); }, false, {kRead}},
    {"select_col_in_cells", [] { return repeated(5000, "<table><td><select><col>"); }, false, {kRead}},
    // gumbo nests 20,002 levels: a second or two of its time; read or out of time.
    {"head_col_noscript", [] { return "<html><head><col>" + repeated(20000, "<noscript>") + repeated(20000, "<li>x"); },
     false, {kRead, kTime}},
    // Attributes gumbo would compare or merge one by one: bounded before it sees them.
    {"one_tag_of_attributes", [] { return oneTagOfAttributes(500000); }, false, {kRead}},
    {"html_tags_of_attributes", [] { return tagsOfOneAttribute("html", 500000); }, false, {kRead}},
    {"body_tags_of_attributes", [] { return "<body>" + tagsOfOneAttribute("body", 500000); }, false, {kRead}},
    {"end_tag_of_attributes", [] { return "<p>x</p" + attributes(50000) + ">"; }, false, {kRead}},
    {"tag_cut_off_by_the_end", [] { return "<p" + attributes(50000); }, false, {kRead}},
    {"svg_style_of_attributes", [] { return "<svg><style>" + oneTagOfAttributes(500000) + "</style>"; }, false, {kRead}},
    {"svg_style_left_open", [] { return "<svg><style>" + oneTagOfAttributes(500000); }, false, {kRead}},
    {"one_tag_of_attributes_5mb", [] { return oneTagOfAttributes(5000000); }, true, {kRead}},
    {"html_tags_of_attributes_5mb", [] { return tagsOfOneAttribute("html", 5000000); }, true, {kElements}},
    // Elements by the million.
    {"line_breaks_16mb", [] { return repeated(4u << 20, "<br>"); }, true, {kElements}},
    {"cells_5mb", [] { return "<table>" + repeated(1u << 20, "x<td>"); }, true, {kElements}},
    // Deep nesting: gumbo looks through all open elements for each tag, in time of the square
    // of the depth; a fast machine may finish within the helper's time (then read and shown
    // no deeper than the bound).
    {"deep_nesting_50000", [] { return "<html><body>" + repeated(50000, "<div>") + "x" + repeated(50000, "</div>") + "</body></html>"; },
     false, {kRead, kTime}},
    {"nested_100000", [] { return "<html><body>" + repeated(100000, "<div>") + "x" + repeated(100000, "</div>") + "</body></html>"; },
     false, {kRead, kTime}},
    {"dt_ol_40000", [] { return "<html><body>" + repeated(40000, "<dt><ol>") + "</body></html>"; }, false, {kRead, kTime}},
    {"li_ul_10000", [] { return "<html><body>" + repeated(10000, "<li><ul>x</li>") + "</body></html>"; }, false, {kRead, kTime}},
    {"nesting_5000_texts", [] { return "<html><body>" + repeated(5000, "<div>") + "x" + repeated(5000, "</div>") + "</body></html>"; },
     false, {kRead}},
    {"table_label_isindex", [] { return "<html><body><table>" + repeated(5000, "<label><p/><isindex>"); }, false, {kRead}},
};

class HostilePages : public ::testing::TestWithParam<HostilePage> {
protected:
    HttpTestServer server;
    PageEngine engine;
};

TEST_P(HostilePages, EndWithinTheBoundsAndSayWhy)
{
    const HostilePage& page = GetParam();
    std::string address;
    QTemporaryDir dir;
    {
        const std::string html = page.html();
        if (page.fromDisk) {
            ASSERT_GT(qint64(html.size()), PageEngine::kMaxNetworkPageBytes);
            address = dir.filePath("seite.htm").toStdString();
            std::ofstream(address, std::ios::binary) << html;
        } else {
            ASSERT_LE(qint64(html.size()), PageEngine::kMaxNetworkPageBytes);
            server.route("/seite", {200, "text/html", html});
            address = server.url("/seite");
        }
    }
    bool complete = false;
    bool error = false;
    QObject::connect(&engine, &PageEngine::documentComplete, [&] { complete = true; });
    QObject::connect(&engine, &PageEngine::navigateError, [&] { error = true; });
    engine.resize(800, 600);
    resetPeak();
    const long before = memoryMb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(engine.navigate(QString::fromStdString(address)));
    const int bound = int(std::chrono::milliseconds(PageReader::kTimeLimit).count()) + 5000;
    ASSERT_TRUE(pumpUntil([&] { return complete; }, bound));
    engine.document()->documentLayout()->documentSize();
    EXPECT_LT(clock.elapsed(), bound);
    EXPECT_LT(memoryMb("VmHWM:") - before, 50);
    EXPECT_FALSE(error);

    const QString shown = engine.toPlainText();
    const QString prefix = QStringLiteral("Die Seite konnte nicht gelesen werden: ");
    std::string end = kRead;
    if (shown.contains(prefix)) {
        const qsizetype at = shown.indexOf(prefix) + prefix.size();
        end = shown.mid(at, shown.indexOf('.', at) - at).toStdString();
    }
    EXPECT_NE(std::find(page.ends.begin(), page.ends.end(), end), page.ends.end()) << "ended: " << (end.empty() ? "read" : end);
    EXPECT_LE(tableDepth(engine.document()->rootFrame()), PageDocument::kMaxShownTableDepth);
    if (end == kRead) {
        EXPECT_FALSE(engine.page().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, HostilePages, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<HostilePage>& info) { return std::string(info.param.name); });

// The helper failing on purpose (the tests' own helper, FaultyHelper): whatever it does, the
// engine shows why, completes the navigation and is no worse for it; the next page is read again.
TEST(PageHelper, AFailingHelperIsToldAndTheNextPageReadAgain)
{
    const struct {
        const char* fault;
        std::string shown;
    } cases[] = {
        {"abort", kCrash},
        {"hang", kTime},
        {"spin", kTime},
        {"memory", "Speichergrenze überschritten"},
        {"garbage", "ungültige Antwort des Leseprogramms"},
        {"exit", "das Leseprogramm endete mit dem Fehlercode 7"},
    };
    HttpTestServer server;
    server.route("/seite", {200, "text/html", "<html><body><p>Hallo</p></body></html>"});
    PageEngine engine;
    const FaultyHelper helper;
    for (const auto& c : cases) {
        FaultyHelper::setFault(c.fault);
        bool complete = false;
        bool error = false;
        auto done = QObject::connect(&engine, &PageEngine::documentComplete, [&] { complete = true; });
        auto failed = QObject::connect(&engine, &PageEngine::navigateError, [&] { error = true; });
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(engine.navigate(QString::fromStdString(server.url("/seite"))));
        const int bound = int(std::chrono::milliseconds(PageReader::kTimeLimit).count()) + 5000;
        ASSERT_TRUE(pumpUntil([&] { return complete; }, bound)) << c.fault;
        FaultyHelper::setFault({});
        EXPECT_LT(clock.elapsed(), bound) << c.fault;
        EXPECT_FALSE(error) << c.fault;
        EXPECT_TRUE(engine.toPlainText().contains(QString::fromStdString("Die Seite konnte nicht gelesen werden: " + c.shown + ".")))
            << c.fault << ": " << engine.toPlainText().toStdString();
        EXPECT_EQ(engine.address().toString().toStdString(), server.url("/seite")) << c.fault;

        complete = false;
        ASSERT_TRUE(engine.reloadPage());
        ASSERT_TRUE(pumpUntil([&] { return complete; }, bound)) << c.fault;
        EXPECT_EQ(engine.toPlainText(), QStringLiteral("Hallo")) << c.fault;
        QObject::disconnect(done);
        QObject::disconnect(failed);
    }
}

// An engine that goes while the helper still reads: the helper's result finds no one, and
// nothing happens.
TEST(PageHelper, AnEngineGoneBeforeItsPageIsReadGetsNothing)
{
    const FaultyHelper helper("abort");
    auto engine = std::make_unique<PageEngine>();
    ASSERT_TRUE(engine->navigate(QString::fromStdString(std::string(SW_TEST_DATA_DIR) + "/webpane/logger.htm")));
    pumpUntil([] { return false; }, 50); // the local page is handed to the helper
    engine.reset();
    FaultyHelper::setFault({});
    pumpUntil([] { return false; }, 2000);
    SUCCEED();
}

// The helper's end as the user is told it.
TEST(PageHelper, EveryEndOfTheHelperHasItsText)
{
    using platform::ChildProcess;
    const auto ended = [](bool started, int startError, bool timedOut, int exitCode, int signal) {
        ChildProcess::Result r;
        r.started = started;
        r.startError = startError;
        r.timedOut = timedOut;
        r.exitCode = exitCode;
        r.signal = signal;
        return r;
    };
    const struct {
        ChildProcess::Result helper;
        std::string text;
    } cases[] = {
        {ended(true, 0, false, 0, 0), ""},
        {ended(false, ENOENT, false, -1, 0), "das Leseprogramm fehlt"},
        {ended(false, EACCES, false, -1, 0), "das Leseprogramm konnte nicht gestartet werden (Keine Berechtigung)"},
        {ended(true, 0, true, -1, 0), kTime},
        {ended(true, 0, false, -1, SIGXCPU), kTime},
        {ended(true, 0, false, -1, SIGSEGV),
         "das Leseprogramm ist abgestürzt (Signal 11). Die Seite selbst ist fehlerhaft; beheben kann das nur ihr "
         "Anbieter (bei der Seite des Datenloggers dessen Hersteller)"},
        {ended(true, 0, false, 3, 0), kElements},
        {ended(true, 0, false, 4, 0), "Speichergrenze überschritten"},
        {ended(true, 0, false, 5, 0), "der Inhalt der Seite ist zu umfangreich"},
        {ended(true, 0, false, 1, 0), "das Leseprogramm endete mit dem Fehlercode 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageReader::failureText(c.helper), c.text) << c.text;
}

// An ordinary logger page through the helper gives the tree the parser gives in this process, and
// so the same texts and today's values.
TEST(PageHelper, AnOrdinaryLoggerPageGivesTheSameTree)
{
    const std::string page = "<html><body>\n<table>\n"
                             "<tr><td>WR</td><td>Leistung</td><td>Energie heute</td></tr>\n"
                             "<tr><td>1</td><td>512 W</td><td>4711</td></tr>\n"
                             "<tr><td>2</td><td>498 W</td><td>4650</td></tr>\n"
                             "</table>\n<p></p>\n</body></html>\n";
    const PageReader::Result result = PageReader::readNow(page);
    ASSERT_TRUE(result.read) << result.failure;
    EXPECT_EQ(result.source, page);
    const PageDocument here = parsePage(page);
    EXPECT_EQ(result.document.html(), here.html());
    EXPECT_EQ(result.document.innerTexts().store, here.innerTexts().store);
    PageTexts texts;
    EXPECT_EQ(texts.text(&result.document, 2, 2, "1", 1).text, "4711");
    EXPECT_EQ(texts.text(&result.document, 2, 2, "2", 1).text, "4650");
}

} // namespace
