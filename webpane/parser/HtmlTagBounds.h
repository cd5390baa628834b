#pragma once
// Holds a page's start tags to bounds before the parser sees them (see PageParser): each keeps at
// most maxAttributes attributes, and all <html> and <body> tags together as many; the start tags
// are counted, up to one more than maxStartTags (the reading stops there). Tags are read as the tokenizer reads them (HtmlTagReader); the text of script,
// style and the other raw-text elements is passed over by their names alone. Where the parser
// reads otherwise (in SVG or MathML), the bound may act on text or miss a tag: both change only
// pages that no site writes, and the helper's time limit holds for those.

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
