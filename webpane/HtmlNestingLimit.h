#pragma once
// Cuts the nesting of a page's tags at a fixed depth before the page is parsed. The HTML parser
// looks through the whole stack of open elements for many start tags, so a page of 100,000
// nested elements would take minutes to parse; beyond the limit start tags are left out (with
// the end tags that follow them) and their text stays, as if the deeper elements had never been
// there.
//
// The depth counted is an upper bound of the parser's stack of open elements, for any page: the
// bound follows the parser's own rules (scopes, implied ends, tables, select, SVG and MathML,
// the formatting elements it moves and reopens) and removes an element only where the parser
// certainly removes it; where the outcome is unclear (mis-nested tags) the elements stay counted.
// Mis-nested pages are therefore cut early rather than late, while ordinary pages, sloppy ones
// included, are counted as deep as they are. The tags are read as the parser's tokenizer reads
// them (HtmlTagReader); comments, declarations and the contents of script, style and the other
// raw-text elements are passed over unchanged. Where the bound cannot tell whether the parser
// reads on as raw text (or CDATA) or as markup (in templates, framesets, doubtful modes), that
// start tag (or "<![CDATA[") is left out, so that both read markup.

#include <cstddef>
#include <string>
#include <string_view>

class HtmlNestingLimit {
public:
    // False when the page stays within maxDepth (out is left alone); else true with the cut
    // page in out. The parser then nests the cut page at most maxDepth levels, and a few of its
    // own (html, body, a table's implied parts, and at the bottom an element without contents or
    // the form, label and field of an <isindex>).
    static bool cut(std::string_view html, std::size_t maxDepth, std::string& out);
};
