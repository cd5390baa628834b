// Reading a logger status page: parsing it and the shell's reads of every inverter's texts;
// and a hostile page of n nested (or mis-nested) elements against a flat page of n elements
// (the anchor).
#include "PageDocument.h"
#include "PageTexts.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A status page of n inverters, each its address and 16 value texts in table cells.
std::string loggerPage(int inverters)
{
    std::string html = "<html><head><title>Sonnlog</title></head><body><table>";
    for (int i = 1; i <= inverters; ++i) {
        html += "<tr><td><b>" + std::to_string(1000 + i) + "</b></td></tr>";
        for (int v = 0; v < 16; ++v)
            html += "<tr><td>" + std::to_string(i * 100 + v) + ".5</td><td>kWh</td></tr>";
    }
    return html + "</table><p></p></body></html>";
}

void ParseLoggerPage(benchmark::State& state)
{
    const std::string html = loggerPage(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PageDocument::parse(html));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(html.size()));
}
BENCHMARK(ParseLoggerPage)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

// The counted-text list made anew (first read after a page arrived).
void FirstGetText(benchmark::State& state)
{
    const PageDocument doc = PageDocument::parse(loggerPage(int(state.range(0))));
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
    const PageDocument doc = PageDocument::parse(loggerPage(inverters));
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
        const PageDocument doc = PageDocument::parse(html);
        PageTexts texts;
        benchmark::DoNotOptimize(texts.quantity(&doc, "x"));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(html.size()));
}
BENCHMARK_CAPTURE(ReadPage, nested, true)->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadPage, flat, false)->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Mis-nested tags the parser nests a level deeper each time (n times <dt><ol>, or <li><ul>x</li>),
// against the flat page above: parsing must stay proportional to the size.
void ParseMisNestedPage(benchmark::State& state, const char* piece)
{
    std::string html = "<html><body>";
    for (int i = 0; i < state.range(0); ++i)
        html += piece;
    for (auto _ : state)
        benchmark::DoNotOptimize(PageDocument::parse(html));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(html.size()));
}
BENCHMARK_CAPTURE(ParseMisNestedPage, dt_ol, "<dt><ol>")->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseMisNestedPage, li_ul, "<li><ul>x</li>")->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace
