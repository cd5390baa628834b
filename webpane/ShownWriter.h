#pragma once
// Writes the nodes of a page (ShownNode, as ShownPage reads them from the page's tree) into a
// text document as Qt's HTML import writes the nodes of its own reader: blocks for block
// elements (nested ones merged into one, their margins collapsed), runs of white space collapsed
// as the import collapses them, tables with their spans, lists, pictures, rules and anchors.
// The document is written through its cursor, with no HTML in between.
//
//   ShownWriter::write(nodes, document); // document: empty

#include "ShownNode.h"

#include <deque>

class QTextDocument;

class ShownWriter {
public:
    static void write(const std::deque<ShownNode>& nodes, QTextDocument& document);
};
