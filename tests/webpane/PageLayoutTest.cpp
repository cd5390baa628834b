// What showing a page the helper read costs the program, through the real engine and a view
// on the screen, each page at its full size: the longest stretch the GUI thread is busy (its
// CPU time between the ticks of a 10 ms timer, GuiStall) and the growth of the process's memory
// stay within bounds that no page can exceed, and a page cut by the budget ends with the German
// line. The ordinary page of the README still shows and reads its values.
#include "EventPump.h"
#include "GuiStall.h"
#include "HttpTestServer.h"
#include "PageShapes.h"
#include "ProcessMemory.h"
#include "Screenshot.h"

#include "PageEngine.h"
#include "PageTexts.h"
#include "ShownPage.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Bounds that catch the seconds a layout took before (2 to 60 s and more for these pages, many
// times that with the sanitizers) and hold in the sanitizer build on a busy machine, whose
// allocator makes Qt's layout several times slower. A release build on a quiet machine stays
// within 250 ms (docs/performance.md). The memory a page takes is bounded alike in every build.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kStallBoundMs = 3000;
#else
constexpr double kStallBoundMs = 1000;
#endif
constexpr long kMemoryBoundMb = 50;

#if defined(__SANITIZE_ADDRESS__)
// The heap is counted from the start of the program on.
const bool kHeapCounted = (HeapBytes::install(), true);
#endif

std::string fixture(const char* name)
{
    std::ifstream in(std::string(SW_TEST_DATA_DIR) + "/webpane/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct LaidOutPage {
    const char* name;
    std::string (*html)();
    bool shortened; // the budget cuts it
};

void PrintTo(const LaidOutPage& page, std::ostream* out)
{
    *out << page.name;
}

const LaidOutPage kPages[] = {
    {"one_word_500k", [] { return "<html><body><p>" + std::string(500000, 'a'); }, true},
    {"one_word_4mb", [] { return "<p>" + std::string(std::size_t(PageEngine::kMaxNetworkPageBytes) - 10, 'a'); }, true},
    {"tables_6_wide_6_deep", [] { return "<html><body>" + nestedTables(6, 6); }, true},
    {"tables_3_wide_10_deep", [] { return "<html><body>" + nestedTables(3, 10); }, true},
    {"rows_1000_of_100_cells", [] { return "<table>" + repeated(1000, "<tr>" + repeated(100, "<td>x</td>") + "</tr>") + "</table>"; }, true},
    {"table_of_100000_cells", [] { return "<table>" + repeated(100000, "<td>x") + "</table>"; }, true},
    {"line_breaks_200000", [] { return repeated(PageDocument::kMaxElements - 3, "<br>"); }, true},
    {"templates_512_deep_text_1mb", [] { return repeated(512, "<template>") + std::string(1u << 20, 'x'); }, false},
    // Style sheets: 200 rules each tried on 64 elements around each paragraph; on an element
    // with a class of 100 KB; 200 inherited declarations piling up 400 elements deep; @media
    // nested 100,000 deep.
    {"style_rules_tried_64_levels_out",
     [] { return "<style>" + repeated(200, "q p { color: red }\n") + "</style>" + repeated(64, "<div>") + repeated(50000, "<p>x</p>"); },
     true},
    {"style_rules_on_a_class_of_100kb",
     [] {
         return "<style>" + repeated(200, ".a .b { color: red }\n") + "</style><div class=\"" + std::string(100000, 'z') + "\">"
             + repeated(50000, "<p class=b>x</p>");
     },
     true},
    {"style_declarations_inherited_400_deep",
     [] { return "<style>" + repeated(200, "* { font-weight: bold }\n") + "</style>" + repeated(400, "<div>") + "x"; }, true},
    {"style_media_nested_100000",
     [] { return "<style>" + repeated(100000, "@media screen {") + "p { color: red }" + repeated(100000, "}") + "</style><p>x"; },
     true},
    // Lengths of millions of pixels (spacings, margins, widths, fonts) in nested tables, which
    // overflow the layout's arithmetic: it did not end in minutes. The fixture is a random page
    // cut down to what still did it.
    {"tables_6_deep_spaced_a_million",
     [] { return repeated(6, "<table cellspacing=999999><tr><td>wort<td>x"); }, false},
    {"huge_lengths_in_tables", [] { return fixture("huge-lengths-in-tables.htm"); }, false},
    {"readme_example", [] { return kReadmePage; }, false},
};

class LaidOutPages : public ::testing::TestWithParam<LaidOutPage> {
protected:
    void SetUp() override
    {
        engine.resize(800, 600);
        engine.show();
        QObject::connect(&engine, &PageEngine::documentComplete, [this] { complete = true; });
        // A page first, as the program has shown one before: what the first page costs once
        // (the fonts, their caches) counts for no page.
        server.route("/vorher", {200, "text/html", kReadmePage});
        ASSERT_TRUE(engine.navigate(QString::fromStdString(server.url("/vorher"))));
        ASSERT_TRUE(pumpUntil([this] { return complete; }, 20000));
        pumpUntil([] { return false; }, 100);
        complete = false;
    }

    HttpTestServer server;
    PageEngine engine;
    bool complete = false;
};

TEST_P(LaidOutPages, NeverBlockTheWindowLongNorSwallowMemory)
{
    const LaidOutPage& page = GetParam();
    server.route("/seite", {200, "text/html", page.html()});
    GuiStall stall;
    MemoryGrowth memory;
    memory.start();
    stall.start();
    ASSERT_TRUE(engine.navigate(QString::fromStdString(server.url("/seite"))));
    ASSERT_TRUE(pumpUntil([&] { return complete; }, 20000));
    pumpUntil([] { return false; }, 300); // the layout the view does after the page is there
    engine.verticalScrollBar()->setValue(engine.verticalScrollBar()->maximum()); // the rest of it
    pumpUntil([] { return false; }, 300);
    const double longest = stall.longestMs();
    const long grown = memory.peakMb();
    RecordProperty("longest_stall_ms", int(longest));
    RecordProperty("memory_growth_mb", int(grown));
    EXPECT_LT(longest, kStallBoundMs);
    EXPECT_LT(grown, kMemoryBoundMb);

    QTextDocument* shown = engine.document();
    const QString line = QString::fromUtf8(ShownPage::kShortened);
    EXPECT_EQ(shown->lastBlock().text() == line, page.shortened) << shown->lastBlock().text().left(100).toStdString();
    EXPECT_FALSE(engine.toPlainText().contains(QStringLiteral("Die Seite konnte nicht gelesen werden")));
}

INSTANTIATE_TEST_SUITE_P(Pages, LaidOutPages, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<LaidOutPage>& info) { return std::string(info.param.name); });

// The README's example page shows its values, and today's yield reads them from its texts.
TEST(PageLayout, TheReadmePageShowsAndReadsItsValues)
{
    HttpTestServer server;
    server.route("/status.htm", {200, "text/html", kReadmePage});
    PageEngine engine;
    bool complete = false;
    QObject::connect(&engine, &PageEngine::documentComplete, [&] { complete = true; });
    ASSERT_TRUE(engine.navigate(QString::fromStdString(server.url("/status.htm"))));
    ASSERT_TRUE(pumpUntil([&] { return complete; }, 20000));
    const QString shown = engine.toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("1\n512 W\n4711"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("2\n498 W\n4650"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QString::fromUtf8(ShownPage::kShortened)));
    PageTexts texts;
    EXPECT_EQ(texts.text(&engine.page(), 2, 2, "1", 1).text, "4711");
    EXPECT_EQ(texts.text(&engine.page(), 2, 2, "2", 1).text, "4650");
}

// A logger page of 300 inverters is cut: the view shows its first rows and, at its end, the
// line that says so (the screenshot of the documentation); its texts are read whole.
TEST(PageLayout, APageCutByTheBudgetSaysSoAtItsEnd)
{
    HttpTestServer server;
    server.route("/status.htm", {200, "text/html", loggerPage(300)});
    PageEngine engine;
    engine.resize(640, 360);
    engine.show();
    bool complete = false;
    QObject::connect(&engine, &PageEngine::documentComplete, [&] { complete = true; });
    ASSERT_TRUE(engine.navigate(QString::fromStdString(server.url("/status.htm"))));
    ASSERT_TRUE(pumpUntil([&] { return complete; }, 20000));
    engine.verticalScrollBar()->setValue(engine.verticalScrollBar()->maximum());
    pumpUntil([] { return false; }, 200);
    // The view as high as the rows that fit whole: the first row shown begins at its top.
    int top = 0;
    while (top < 40 && engine.cursorRect(engine.cursorForPosition(QPoint(8, top))).top() < 0)
        ++top;
    engine.resize(640, 360 - engine.cursorRect(engine.cursorForPosition(QPoint(8, top))).top());
    engine.verticalScrollBar()->setValue(engine.verticalScrollBar()->maximum());
    pumpUntil([] { return false; }, 200);
    const QString shown = engine.toPlainText();
    EXPECT_TRUE(shown.trimmed().startsWith(QStringLiteral("1001\n\n100.5\nkWh\n101.5"))) << shown.left(60).toStdString();
    EXPECT_TRUE(shown.endsWith(QString::fromUtf8(ShownPage::kShortened)));
    // Today's yield reads the whole page: the last inverter's last value, far beyond the cut.
    EXPECT_FALSE(shown.contains(QStringLiteral("30015.5")));
    PageTexts texts;
    EXPECT_EQ(texts.quantity(&engine.page(), "30015.5"), 1);
    EXPECT_TRUE(saveScreenshot(engine.grab().toImage(), "webpane_seite_gekuerzt.png"));
}

} // namespace
