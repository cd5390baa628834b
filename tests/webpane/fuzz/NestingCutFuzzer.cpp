// A coverage-guided search for pages the nesting cut misjudges: the first byte picks a limit
// (3 to 22), the rest is the page; it stops when gumbo nests the cut page deeper than the limit
// and the parser's own few levels. Not part of the build (needs clang's libFuzzer):
//   clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address -Iwebpane -Itests/webpane tests/webpane/fuzz/NestingCutFuzzer.cpp \
//       webpane/HtmlNestingLimit.cpp webpane/HtmlTagReader.cpp -lgumbo -o nesting-cut-fuzzer
//   taskset -c 2-7 ./nesting-cut-fuzzer -max_len=4000 -max_total_time=1200 corpus/
// A page it finds becomes a row of the tests in HtmlNestingLimitTest.cpp.
#include "HtmlNestingLimit.h"
#include "ParsedDepth.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t limit = 3 + data[0] % 20;
    const std::string html(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string out;
    const std::size_t depth = parsedDepth(HtmlNestingLimit::cut(html, limit, out) ? out : html);
    if (depth > limit + kParserOwn) {
        std::fprintf(stderr, "gumbo nests the cut page %zu deep, limit %zu\n", depth, limit);
        std::abort();
    }
    return 0;
}
