#pragma once
// Cuts the nesting of a page's tags at a fixed depth before the page is parsed. The HTML parser
// looks through the whole stack of open elements for many start tags, so a page of 100,000
// nested elements would take minutes to parse; beyond the limit start and end tags are left
// out and their text stays, as if the deeper elements had never been there.
//
// The depth is estimated on the tags alone: void elements open nothing, the usual implied ends
// (a <p> before a block, <li>, <dt>/<dd>, <option>, table rows, cells and sections, headings)
// close what they close, an end tag closes up to its own open element. Comments, declarations
// and the contents of script, style and the other raw-text elements are passed over unchanged.

#include <cstddef>
#include <string>
#include <string_view>

class HtmlNestingLimit {
public:
    // False when the page stays within maxDepth (out is left alone); else true with the cut
    // page in out.
    static bool cut(std::string_view html, std::size_t maxDepth, std::string& out);
};
