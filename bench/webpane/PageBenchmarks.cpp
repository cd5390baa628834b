// Reading a logger status page: parsing it and the shell's reads of every inverter's texts; pages
// read by the page helper (a process of their own) against the same bytes parsed in this
// process, and what starting a program costs; the attribute shapes gumbo would need time in the
// square of their size for, against ordinary markup of the same size.
#include "PageDocument.h"
#include "PageParser.h"
#include "PageReader.h"
#include "PageShapes.h"
#include "PageTexts.h"

#include "platform/ChildProcess.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void ParseLoggerPage(benchmark::State& state)
{
    const std::string html = loggerPage(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PageParser::parse(html));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(html.size()));
}
BENCHMARK(ParseLoggerPage)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

// The counted-text list made anew (first read after a page arrived).
void FirstGetText(benchmark::State& state)
{
    const PageDocument doc = PageParser::parse(loggerPage(int(state.range(0)))).document;
    PageTexts texts;
    for (auto _ : state) {
        texts.invalidate();
        benchmark::DoNotOptimize(texts.text(&doc, 2, 1, "1001", 1));
    }
}
BENCHMARK(FirstGetText)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

// All reads of the shell for every inverter: from each address up to the next one.
void ReadAllInverters(benchmark::State& state)
{
    const int inverters = int(state.range(0));
    const PageDocument doc = PageParser::parse(loggerPage(inverters)).document;
    PageTexts texts;
    for (auto _ : state) {
        texts.invalidate();
        for (int i = 1; i <= inverters; ++i) {
            const std::string address = std::to_string(1000 + i);
            for (int d = 0; d < 40; ++d)
                benchmark::DoNotOptimize(texts.text(&doc, 2, d, address, 1));
        }
    }
}
BENCHMARK(ReadAllInverters)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

// n elements of the tag around one text: nested, or side by side (each with its text).
std::string elementsPage(int n, bool nested)
{
    std::string html = "<html><body>";
    for (int i = 0; i < n; ++i)
        html += nested ? "<div>" : "<div>x</div>";
    if (nested) {
        html += "x";
        for (int i = 0; i < n; ++i)
            html += "</div>";
    }
    return html + "</body></html>";
}

// A page arrives: parsed, and its counted-text list made.
void ReadPage(benchmark::State& state, bool nested)
{
    const std::string html = elementsPage(int(state.range(0)), nested);
    for (auto _ : state) {
        const PageDocument doc = PageParser::parse(html).document;
        PageTexts texts;
        benchmark::DoNotOptimize(texts.quantity(&doc, "x"));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(html.size()));
}
BENCHMARK_CAPTURE(ReadPage, nested, true)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadPage, flat, false)->Arg(5000)->Unit(benchmark::kMillisecond);

// The page's texts as today's yield reads them (the counted-text list made anew) of a logger
// page and of 512 nested <template> around 1 MB of text, whose depth multiplied its text when
// each element's text was made anew; the anchor is parsing the same page in this process.
// Counters: anchor_ms (the parse), ratio (texts / parse).
void PageTextsAgainstParse(benchmark::State& state, std::string (*page)())
{
    const std::string html = page();
    const PageDocument doc = PageParser::parse(html).document;
    double anchorMs = 0;
    double textsMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(PageParser::parse(html));
        anchorMs += millisecondsSince(start);
        state.ResumeTiming();
        start = Clock::now();
        PageTexts texts;
        benchmark::DoNotOptimize(texts.quantity(&doc, "x"));
        textsMs += millisecondsSince(start);
    }
    const double n = double(state.iterations());
    state.counters["anchor_ms"] = anchorMs / n;
    state.counters["ratio"] = anchorMs > 0 ? textsMs / anchorMs : 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(html.size()));
}
BENCHMARK_CAPTURE(PageTextsAgainstParse, logger_50_inverters, [] { return loggerPage(50); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PageTextsAgainstParse, template_512_deep_1mb, [] {
    std::string html;
    for (int i = 0; i < 512; ++i)
        html += "<template>";
    return html + std::string(1024000, 'x');
})->Unit(benchmark::kMillisecond);

struct OrdinaryPage {
    const char* name;
    std::string html;
};

const std::vector<OrdinaryPage>& ordinaryPages()
{
    static const std::vector<OrdinaryPage> pages = {
        {"readme_example", kReadmePage},
        {"logger_5_inverters", loggerPage(5)},
        {"logger_50_inverters", loggerPage(50)},
        {"ordinary_1mb", ordinaryPage(1u << 20)},
    };
    return pages;
}

// The page read by the helper (start, parse, the tree sent and checked) against the same bytes
// parsed in this process, both in each iteration (wall time: the helper's work is another
// process's). The figure is the helper's; counters: in_process_ms, helper_ms, ratio.
void HelperAgainstInProcess(benchmark::State& state)
{
    const OrdinaryPage& page = ordinaryPages()[std::size_t(state.range(0))];
    state.SetLabel(page.name);
    double inProcess = 0;
    double helper = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(PageParser::parse(page.html));
        inProcess += millisecondsSince(start);
        state.ResumeTiming();
        start = Clock::now();
        const PageReader::Result result = PageReader::readNow(page.html);
        helper += millisecondsSince(start);
        if (!result.read)
            state.SkipWithError(result.failure.c_str());
    }
    const double n = double(state.iterations());
    state.counters["in_process_ms"] = inProcess / n;
    state.counters["helper_ms"] = helper / n;
    state.counters["ratio"] = inProcess > 0 ? helper / inProcess : 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.html.size()));
}
BENCHMARK(HelperAgainstInProcess)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a start costs: /bin/true through the child-process runner (fork, exec, the death signal,
// the limits, the group's watcher, collecting it), and the helper on an empty page. The anchor:
// /bin/true started bare (posix_spawn, waitpid) in the same iteration. Counters: anchor_ms, ratio.
void StartTrue(benchmark::State& state)
{
    platform::ChildProcess::Spec spec;
    spec.arguments = {"/bin/true"};
    spec.limits.cpuTime = PageReader::kCpuTime;
    spec.limits.addressSpace = PageReader::kAddressSpace;
    spec.limits.coreDump = false;
    char program[] = "/bin/true";
    char* const argv[] = {program, nullptr};
    double anchorMs = 0;
    double runMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Clock::time_point start = Clock::now();
        pid_t pid = 0;
        if (::posix_spawn(&pid, program, nullptr, nullptr, argv, environ) == 0)
            ::waitpid(pid, nullptr, 0);
        anchorMs += millisecondsSince(start);
        state.ResumeTiming();
        start = Clock::now();
        benchmark::DoNotOptimize(platform::ChildProcess::run(spec));
        runMs += millisecondsSince(start);
    }
    const double n = double(state.iterations());
    state.counters["anchor_ms"] = anchorMs / n;
    state.counters["ratio"] = anchorMs > 0 ? runMs / anchorMs : 0;
}
BENCHMARK(StartTrue)->Unit(benchmark::kMillisecond)->UseRealTime();

void HelperOnEmptyPage(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PageReader::readNow(std::string()));
}
BENCHMARK(HelperOnEmptyPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// Attributes gumbo compares (one tag) or merges (repeated <html>) one by one, held to the bound
// before it sees them: parsed in this process, against ordinary markup of the same size (the
// anchor). Counters: anchor_ms, ratio. One tag is oneTagOfAttributes; the <html> tags:
std::string htmlTagsOfAttributes(std::size_t bytes)
{
    return tagsOfOneAttribute("html", bytes);
}

// The attributes on an end tag, which gumbo compares as it does a start tag's.
std::string endTagOfAttributes(std::size_t bytes)
{
    std::string html = "<p>x</p";
    for (std::size_t i = 0; html.size() < bytes; ++i)
        html += attributes(1, i);
    return html + ">";
}

// One tag of attributes in an SVG style sheet, which SVG reads as markup and HTML as text.
std::string svgStyleOfAttributes(std::size_t bytes)
{
    return "<svg><style>" + oneTagOfAttributes(bytes) + "</style></svg>";
}

void AttributeShape(benchmark::State& state, std::string (*shape)(std::size_t))
{
    const std::size_t bytes = std::size_t(state.range(0)) << 10;
    const std::string html = shape(bytes);
    const std::string anchor = ordinaryPage(html.size());
    double anchorMs = 0;
    double shapeMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(PageParser::parse(anchor));
        anchorMs += millisecondsSince(start);
        state.ResumeTiming();
        start = Clock::now();
        benchmark::DoNotOptimize(PageParser::parse(html));
        shapeMs += millisecondsSince(start);
    }
    const double n = double(state.iterations());
    state.counters["anchor_ms"] = anchorMs / n;
    state.counters["ratio"] = anchorMs > 0 ? shapeMs / anchorMs : 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(html.size()));
}
BENCHMARK_CAPTURE(AttributeShape, one_tag, oneTagOfAttributes)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(AttributeShape, html_tags, htmlTagsOfAttributes)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(AttributeShape, end_tag, endTagOfAttributes)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(AttributeShape, svg_style, svgStyleOfAttributes)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
