// A coverage-guided search for pages the nesting cut misjudges: the first byte picks a limit
// (3 to 22), the rest is the page; it stops when gumbo nests the cut page deeper than the limit
// and the parser's own few levels. Not part of the build (needs clang's libFuzzer):
//   clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address -Iwebpane tests/webpane/fuzz/NestingCutFuzzer.cpp \
//       webpane/HtmlNestingLimit.cpp webpane/HtmlTagReader.cpp -lgumbo -o nesting-cut-fuzzer
//   taskset -c 2-7 ./nesting-cut-fuzzer -max_len=4000 -max_total_time=1200 corpus/
// A page it finds becomes a row of the tests in HtmlNestingLimitTest.cpp.
#include "HtmlNestingLimit.h"

#include <gumbo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the parser adds beyond the bound (as kParserOwn in the tests).
constexpr std::size_t kParserOwn = 7;

std::size_t parsedDepth(const std::string& html)
{
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
    std::size_t deepest = 0;
    std::vector<std::pair<const GumboNode*, std::size_t>> pending{{output->document, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE && node->type != GUMBO_NODE_DOCUMENT)
            continue;
        const GumboVector& children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE)
                pending.push_back({child, depth + 1});
        }
    }
    gumbo_destroy_output(&options, output);
    return deepest;
}

} // namespace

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
