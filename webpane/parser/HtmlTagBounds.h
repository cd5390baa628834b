#pragma once
// Holds a page's tags to bounds before the parser sees them (see PageParser): each start and end
// tag keeps at most maxAttributes attributes (the parser compares each attribute with those before
// it in its tag, also on end tags, which it then drops), and all <html> and <body> start tags
// together as many (it merges theirs); the start tags are counted, up to one more than
// maxStartTags (the reading stops there).
//
// Tags are read as the tokenizer reads them (HtmlTagReader). Where the tokenizer reads on as the
// tree builder tells it, the page is read both ways, and every tag of either reading is bounded:
// - the text of script, style and the other raw-text elements (HTML reads text up to the end
//   tag; SVG and MathML, and a tree builder that ignores the tag, read markup). When that markup,
//   read on its own, ends at the end tag with nothing open and holds no such element, no
//   <plaintext> and no CDATA section, its tags are bounded too; else every '<' in the text is
//   written "&lt;" (the same text where it is read as text with character references: title,
//   textarea; a script's, a style sheet's or an xmp's text then says "&lt;"), so both readings
//   meet at the end tag. Without an end tag the rest is markup read on;
// - "<![CDATA[" (HTML: a bogus comment up to '>'; SVG and MathML: a section up to "]]>"), what
//   lies between the two ends the same way;
// - after <plaintext> the rest is markup read on.
// So the bound may act on text (a tag-like text of more than maxAttributes attributes, which no
// site writes) but misses no tag the parser reads. Its time stays linear in the page: each end is
// looked for once per name; scripts' texts that run to the page's end through their escapes are
// looked through up to twice the page's size in all, after which the rest of the page is made text.

#include <cstddef>
#include <string>
#include <string_view>

class HtmlTagBounds {
public:
    struct Result {
        bool changed = false;       // out holds the page with attributes left out
        std::size_t startTags = 0;  // start tags counted
    };

    static Result apply(std::string_view html, std::size_t maxAttributes, std::size_t maxStartTags,
                        std::string& out);
};
