// What showing a page costs the GUI thread once its tree has come from the page helper: the view
// builds its text document from the tree (ShownPage) and lays it out at its width, on a view
// 800 x 600 on the screen (offscreen). Against the way before, the page written as HTML and read
// by Qt's HTML import (QTextBrowser::setHtml), and against the anchor of the same text as plain
// text in a text document of the view's width. Each iteration shows the page in all three ways,
// each laid out to its end; the figure is the new way's, the thread's CPU time (counters:
// before_ms, anchor_ms, before_ratio = before / new, anchor_ratio = new / anchor).
#include "BenchPages.h"
#include "QtImportReference.h"

#include "PageEngine.h"
#include "PageParser.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCoreApplication>
#include <QTextBrowser>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <ctime>
#include <fstream>
#include <string>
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

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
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
    bool complete = false;
    QObject::connect(&engine, &PageEngine::documentComplete, [&] { complete = true; });
    engine.navigate(QString::fromStdString(path));
    while (!complete)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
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

        start = threadMs();
        QTextDocument anchor;
        anchor.setDefaultFont(engine.document()->defaultFont());
        anchor.setPlainText(text);
        anchor.setTextWidth(engine.viewport()->width());
        anchor.documentLayout()->documentSize();
        anchorMs += threadMs() - start;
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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
