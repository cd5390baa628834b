#pragma once
// The element tree as the page helper (webpane-parse) sends it to the program: flat, in document
// order, each node with its depth, every length given before its bytes. Reading checks all of
// it (lengths within the message, depths that nest, the bounds of PageDocument) and makes
// nothing bigger than the message allows; anything else is no tree.
//
//   "SWPT" version(u32) nodes(u32)
//   per node: kind(u8: 0 element, 1 text, 2 comment, 3 document type) depth(u32, 1 = a child
//             of the document), then an element's tag and attributes(u32, each name and
//             value), or the node's text
//   "ENDE"
// Numbers are little-endian, texts a length (u32) and UTF-8 bytes.
//
// The helper's exit code tells why it sends no tree (Exit).

#include "PageDocument.h"

#include <cstddef>
#include <string>
#include <string_view>

class PageWire {
public:
    enum Exit : int {
        kRead = 0,            // the tree follows on standard output
        kTooManyElements = 3, // more elements or nodes than the bounds
        kOutOfMemory = 4,     // an allocation failed
        kTooLarge = 5,        // the page, or its tree, is larger than the bounds
    };

    // The largest page the helper reads, and the largest tree it sends for a page of pageBytes
    // bytes (a NUL byte becomes three bytes of U+FFFD; the elements gumbo adds take a few each).
    static constexpr std::size_t kMaxPageBytes = 16u << 20;
    static constexpr std::size_t maxTreeBytes(std::size_t pageBytes) { return 4 * pageBytes + (4u << 20); }

    static std::string write(const PageDocument& document);
    // False (document left alone) when bytes hold no valid tree.
    static bool read(std::string_view bytes, PageDocument& document);
};
