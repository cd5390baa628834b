// Stamping Config.xml: a flat file of n Root_Elements (the anchor) against n Root_Elements nested
// inside each other, as a fuzzer made them. Both should grow linearly with n.
#include "Stampfix.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Flat: each element is closed on its own line inside Konfiguration. Nested: count opening tags
// come first and then count closing tags, so the depth equals count and the outer Root_Element is
// the document root. For count 2 this gives two opens, each with its Stand, then two closes.
std::string configFile(bool nested, int count)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n";
    if (!nested)
        text += "<Konfiguration>\r\n";
    for (int k = 0; k < count; ++k)
        text += nested ? "<Root_Element><Stand>01.01.2000</Stand>" : "<Root_Element><Stand>01.01.2000</Stand></Root_Element>\r\n";
    if (nested) {
        for (int k = 0; k < count; ++k)
            text += "</Root_Element>";
        text += "\r\n";
    } else {
        text += "</Konfiguration>\r\n";
    }
    return text;
}

// The file name carries the process id. The file is rewritten outside the timing each iteration,
// so every stamp starts from the same text.
void stamp(benchmark::State& state, bool nested)
{
    const char* folder = std::getenv("TMPDIR");
    const std::string path = std::string(folder ? folder : "/tmp") + "/sonnwacht_bench_config_"
                             + std::to_string(::getpid()) + ".xml";
    const std::string text = configFile(nested, int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        state.ResumeTiming();
        benchmark::DoNotOptimize(Stampfix::WriteStandToConfigXml("15.12.2026", path));
    }
    // This gives Complexity() the n to fit the measured times against.
    state.SetComplexityN(state.range(0));
    std::remove(path.c_str());
}

void StampFlatRootElements(benchmark::State& state)
{
    stamp(state, false);
}
// Multiplier 4 from 1250 to 20000 gives n of 1250, 5000 and 20000.
BENCHMARK(StampFlatRootElements)->RangeMultiplier(4)->Range(1250, 20000)->Complexity()->Unit(benchmark::kMillisecond);

void StampNestedRootElements(benchmark::State& state)
{
    stamp(state, true);
}
BENCHMARK(StampNestedRootElements)->RangeMultiplier(4)->Range(1250, 20000)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace
