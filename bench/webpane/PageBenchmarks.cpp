// Reading a logger status page: parsing it and the shell's reads of every inverter's texts.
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

} // namespace
