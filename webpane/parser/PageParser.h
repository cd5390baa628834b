#pragma once
// Parses a page with gumbo into an element tree held to the bounds of PageDocument. Runs in the
// page helper program (webpane-parse, see PageReader), never in the program's own process: gumbo
// 0.10 aborts on some pages, and its work grows faster than the page on others.
//
// Before gumbo sees the page, each start tag keeps at most PageDocument::kMaxAttributes
// attributes, and all <html> and <body> tags together as many (HtmlTagBounds): gumbo compares
// each attribute with those before it in the tag, and merges the attributes of repeated <html>
// and <body> tags one by one, so such tags would cost time in the square of their attributes. A
// page of more start tags than PageDocument::kMaxElements is not parsed at all. gumbo keeps no
// error reports (max_errors = 0): each would hold a copy of the stack of open elements.
//
// From gumbo's tree, elements deeper than PageDocument::kMaxDepth are left out (their contents
// hung at the deepest element kept), attributes beyond the bound too; a tree of more elements or
// nodes than the bounds is refused.

#include "PageDocument.h"

#include <cstddef>
#include <string_view>

class PageParser {
public:
    enum class Failure { None, TooManyElements };

    struct Outcome {
        PageDocument document;
        Failure failure = Failure::None;
    };

    // Where the parser takes its memory from and gives it back (the same signatures as gumbo's
    // allocator hooks); by default malloc and free.
    struct ParserMemory {
        void* (*allocate)(void* userdata, std::size_t size);
        void (*release)(void* userdata, void* block);
        void* userdata;
    };

    struct Options {
        ParserMemory memory;
        // False: the parser's own tree is left to the end of the process (the helper ends right
        // after the page; giving it back walks the whole tree, recursively).
        bool releaseParserTree = true;
    };
    static Options defaultOptions();

    // Parses UTF-8 HTML. Any input within the bounds gives at least html, head and body.
    static Outcome parse(std::string_view utf8Html);
    static Outcome parse(std::string_view utf8Html, const Options& options);
};
