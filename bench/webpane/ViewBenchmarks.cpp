// What showing a page costs the GUI thread once its tree has come from the page helper: the view
// builds its text document from the tree (ShownPage) and lays it out at its width, on a view
// 800 x 600 on the screen (offscreen). Against the way before, the page written as HTML and read
// by Qt's HTML import (QTextBrowser::setHtml), and against the anchor of the same text as plain
// text in a text document of the view's width. Each iteration shows the page in all three ways,
// each laid out to its end; the figure is the new way's, the thread's CPU time (counters:
// before_ms, anchor_ms, before_ratio = before / new, anchor_ratio = new / anchor).
//
// And the hostile pages, each at its full size, loaded from the disk by the engine after a small
// page: the GUI thread's CPU time from the navigation to the page laid out (gui_ms), the longest
// single event of it (longest_event_ms), the growth of the process's resident memory the first
// time (grown_mb); the helper's own time, in another process, is the anchor (wall time of the
// whole load, load_ms).
//
// And what the budget's units cost: pages of one kind each (characters, paragraphs, cells,
// line breaks, list items, pictures, nested tables), all cut by the budget, shown again and
// again by the engine (its memory reused): the time per page (the CPU column: the process's CPU
// time, the GUI thread's), and the same text as plain text (anchor_ms).
#include "PageShapes.h"
#include "ProcessMemory.h"
#include "QtImportReference.h"

#include "PageEngine.h"
#include "PageParser.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCoreApplication>
#include <QTextBrowser>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

double threadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct ShownPage {
    const char* name;
    std::string html;
};

const std::vector<ShownPage>& shownPages()
{
    static const std::vector<ShownPage> pages = {
        {"readme_example", kReadmePage},
        {"logger_5_inverters", loggerPage(5)},
        {"logger_50_inverters", loggerPage(50)},
        {"ordinary_1mb", ordinaryPage(1u << 20)},
    };
    return pages;
}

// What the shown page leaves to the event loop: the document shown before goes, the view paints.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The anchor: the page's text as plain text in a document of the view's font and width, laid
// out; the GUI thread's time for it.
double plainTextMs(const PageEngine& engine, const QString& text)
{
    const double start = threadMs();
    QTextDocument anchor;
    anchor.setDefaultFont(engine.document()->defaultFont());
    anchor.setPlainText(text);
    anchor.setTextWidth(engine.viewport()->width());
    anchor.documentLayout()->documentSize();
    return threadMs() - start;
}

void navigate(PageEngine& engine, const std::string& path)
{
    bool complete = false;
    const auto done = QObject::connect(&engine, &PageEngine::documentComplete, [&] { complete = true; });
    engine.navigate(QString::fromStdString(path));
    while (!complete)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(done);
    for (int i = 0; i < 20; ++i) // the layout the view does after the page is there
        settle();
}

void ShowPage(benchmark::State& state)
{
    const ShownPage& page = shownPages()[std::size_t(state.range(0))];
    state.SetLabel(page.name);
    // The engine with the page read as the program reads it (through the page helper).
    const std::string path = "/tmp/sonnwacht-bench-" + std::to_string(::getpid()) + ".htm";
    std::ofstream(path, std::ios::binary) << page.html;
    PageEngine engine;
    engine.resize(800, 600);
    engine.show();
    navigate(engine, path);
    std::remove(path.c_str());
    const PageDocument tree = PageParser::parse(page.html).document;
    const QString html = QString::fromStdString(qtimport::html(tree));
    QTextBrowser before;
    before.resize(800, 600);
    before.show();
    before.document()->setDefaultFont(engine.document()->defaultFont());
    const QString text = engine.toPlainText();
    settle();

    double newMs = 0;
    double beforeMs = 0;
    double anchorMs = 0;
    for (auto _ : state) {
        double start = threadMs();
        engine.refresh();
        engine.document()->documentLayout()->documentSize();
        settle();
        newMs += threadMs() - start;

        state.PauseTiming();
        before.setHtml(QStringLiteral("<p>x</p>"));
        settle();
        start = threadMs();
        before.setHtml(html);
        before.document()->documentLayout()->documentSize();
        settle();
        beforeMs += threadMs() - start;

        anchorMs += plainTextMs(engine, text);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["new_ms"] = newMs / n;
    state.counters["before_ms"] = beforeMs / n;
    state.counters["anchor_ms"] = anchorMs / n;
    state.counters["before_ratio"] = newMs > 0 ? beforeMs / newMs : 0;
    state.counters["anchor_ratio"] = anchorMs > 0 ? newMs / anchorMs : 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.html.size()));
}
BENCHMARK(ShowPage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The application, timing each event it delivers on the GUI thread (outermost ones).
class TimingApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth++ > 0) {
            const bool done = QApplication::notify(receiver, event);
            --m_depth;
            return done;
        }
        const double start = threadMs();
        const bool done = QApplication::notify(receiver, event);
        longestEventMs = std::max(longestEventMs, threadMs() - start);
        --m_depth;
        return done;
    }
    double longestEventMs = 0;

private:
    int m_depth = 0;
};

struct LargePage {
    const char* name;
    std::string (*html)();
};

const LargePage kLargePages[] = {
    {"one_word_500k", [] { return "<html><body><p>" + std::string(500000, 'a'); }},
    {"one_word_4mb", [] { return "<p>" + std::string(4000000, 'a'); }},
    {"tables_6_wide_6_deep", [] { return "<html><body>" + nestedTables(6, 6); }},
    {"tables_3_wide_10_deep", [] { return "<html><body>" + nestedTables(3, 10); }},
    {"rows_1000_of_100_cells", [] { return "<table>" + repeated(1000, "<tr>" + repeated(100, "<td>x</td>") + "</tr>") + "</table>"; }},
    {"table_of_100000_cells", [] { return "<table>" + repeated(100000, "<td>x") + "</table>"; }},
    {"line_breaks_200000", [] { return repeated(199997, "<br>"); }},
    {"templates_512_deep_text_1mb", [] { return repeated(512, "<template>") + std::string(1u << 20, 'x'); }},
    {"words_15_9mb_from_disk", [] { return "<p>" + repeated(3180000, "wort ") + "</p>"; }},
    {"paragraphs_100000", [] { return repeated(100000, "<p>x</p>"); }},
    {"list_of_100000_items", [] { return "<ul>" + repeated(100000, "<li>x") + "</ul>"; }},
    {"pictures_50000", [] { return repeated(50000, "<img src=bild.png>"); }},
    {"deep_nesting_50000", [] { return "<html><body>" + repeated(50000, "<div>") + "x" + repeated(50000, "</div>") + "</body></html>"; }},
    {"dt_ol_40000", [] { return "<html><body>" + repeated(40000, "<dt><ol>") + "</body></html>"; }},
    {"head_col_noscript_20000", [] { return "<html><head><col>" + repeated(20000, "<noscript>") + repeated(20000, "<li>x"); }},
    {"li_ul_10000", [] { return "<html><body>" + repeated(10000, "<li><ul>x</li>") + "</body></html>"; }},
    {"nesting_5000_texts", [] { return "<html><body>" + repeated(5000, "<div>") + "x" + repeated(5000, "</div>") + "</body></html>"; }},
    {"table_label_isindex_5000", [] { return "<html><body><table>" + repeated(5000, "<label><p/><isindex>"); }},
    {"cdata_in_table", [] { return std::string("<table><svg><foreignObject><![CDATA[x]]>!"); }},
};

void ShowLargePage(benchmark::State& state)
{
    const LargePage& page = kLargePages[std::size_t(state.range(0))];
    state.SetLabel(page.name);
    auto* app = static_cast<TimingApplication*>(QCoreApplication::instance());
    const std::string folder = "/tmp/sonnwacht-bench-" + std::to_string(::getpid());
    const std::string large = folder + "-large.htm";
    const std::string small = folder + "-small.htm";
    std::ofstream(large, std::ios::binary) << page.html();
    std::ofstream(small, std::ios::binary) << kReadmePage;
    PageEngine engine;
    engine.resize(800, 600);
    engine.show();
    double guiMs = 0;
    double longestMs = 0;
    double loadMs = 0;
    long grownMb = 0;
    bool first = true;
    for (auto _ : state) {
        state.PauseTiming();
        navigate(engine, small);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = memoryMb("VmRSS:");
        app->longestEventMs = 0;
        state.ResumeTiming();
        const auto wallStart = std::chrono::steady_clock::now();
        const double start = threadMs();
        navigate(engine, large);
        guiMs += threadMs() - start;
        loadMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
        longestMs = std::max(longestMs, app->longestEventMs);
        if (first)
            grownMb = memoryMb("VmHWM:") - before; // fresh memory: the first time
        first = false;
    }
    std::remove(large.c_str());
    std::remove(small.c_str());
    const double n = double(state.iterations());
    state.counters["gui_ms"] = guiMs / n;
    state.counters["longest_event_ms"] = longestMs;
    state.counters["load_ms"] = loadMs / n;
    state.counters["grown_mb"] = double(grownMb);
}
BENCHMARK(ShowLargePage)->DenseRange(0, int(std::size(kLargePages)) - 1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

struct OneKind {
    const char* name;
    std::string (*html)();
};

const OneKind kKinds[] = {
    {"characters_one_block", [] { return "<p>" + repeated(400000, "wort "); }},
    {"characters_in_blocks", [] { return repeated(40000, "<p>" + repeated(10, "wort ") + "</p>"); }},
    {"short_paragraphs", [] { return repeated(100000, "<p>x</p>"); }},
    {"line_breaks", [] { return repeated(100000, "x<br>"); }},
    {"cells_two_columns", [] { return "<table>" + repeated(20000, "<tr><td>12.5</td><td>kWh</td></tr>") + "</table>"; }},
    {"cells_100_columns", [] { return "<table>" + repeated(400, "<tr>" + repeated(100, "<td>x</td>") + "</tr>") + "</table>"; }},
    {"cells_in_6_tables", [] { return repeated(5, "<table><tr><td>") + "<table>" + repeated(2000, "<tr><td>1</td><td>2</td></tr>") + "</table>"; }},
    {"list_items", [] { return "<ul>" + repeated(50000, "<li>x") + "</ul>"; }},
    {"pictures", [] { return repeated(50000, "<img src=bild.png>"); }},
    {"preformatted_lines", [] { return "<pre>" + repeated(190000, "x\n") + "</pre>"; }},
};

void ShowBudgetOfOneKind(benchmark::State& state)
{
    const OneKind& kind = kKinds[std::size_t(state.range(0))];
    state.SetLabel(kind.name);
    const std::string path = "/tmp/sonnwacht-bench-kind-" + std::to_string(::getpid()) + ".htm";
    std::ofstream(path, std::ios::binary) << kind.html();
    PageEngine engine;
    engine.resize(800, 600);
    engine.show();
    navigate(engine, path);
    std::remove(path.c_str());
    const QString text = engine.toPlainText();
    double anchorMs = 0;
    for (auto _ : state) {
        engine.refresh();
        engine.document()->documentLayout()->documentSize();
        settle();
        state.PauseTiming();
        anchorMs += plainTextMs(engine, text);
        state.ResumeTiming();
    }
    state.counters["anchor_ms"] = anchorMs / double(state.iterations());
    state.counters["characters"] = double(text.size());
}
BENCHMARK(ShowBudgetOfOneKind)->DenseRange(0, int(std::size(kKinds)) - 1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
