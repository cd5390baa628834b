#pragma once
// How deep gumbo nests a page: what the nesting cut's tests and its fuzzer check the cut against.

#include <gumbo.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// What the parser adds beyond the bound: html and body, a table's implied tbody and tr, and at the
// deepest place an element that holds nothing (<img>), or the form, label and field of an
// <isindex>.
inline constexpr std::size_t kParserOwn = 7;

// The most elements the parser nests in one another for the page (html is 1).
inline std::size_t parsedDepth(const std::string& html)
{
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0; // the page engine keeps none either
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
