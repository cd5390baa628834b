#pragma once
// How Qt's HTML reader formats the nodes of a page, for the view that builds its text document
// from the page's tree (ShownPage) and so shows a page as the text document showed its HTML: the
// elements it knows and how it displays them, the formats a node inherits from the node around
// it, what its tag gives it (bold for <b>, <th> and the headings, the link colour and underline
// for <a href>, the margins of paragraphs, headings and lists, ...), then its attributes and the
// declarations of the page's style sheets and of its inline style that the reader uses (colours,
// font, text alignment and decoration, white space, list style, margins and padding).
//
//   nodes.push_back(ShownNode{});                 // nodes[0]: the document
//   ... node.parent = p; node.tagged = true; node.id = ShownStyle::tagOf(element.tag);
//   ShownStyle::element(nodes, index, element, sheets, document, budget, tables);

#include "PageNode.h"
#include "ShownNode.h"
#include "ShownStyleSheet.h"

#include <string>
#include <deque>

class QTextDocument;
class ShownBudget;

class ShownStyle {
public:
    static ShownNode::Tag tagOf(const std::string& name);
    static ShownNode::Display displayOf(ShownNode::Tag tag);

    // Formats nodes[index], the page's element, inside its parent, with the page's style sheets
    // so far. Pictures its background attribute names come from resources. What the style
    // sheets cost (trying their rules, each declaration applied, ShownBudget::kDeclaration) is
    // taken from the budget at the depth of tables around it; when it is spent, the element
    // goes without them.
    static void element(std::deque<ShownNode>& nodes, int index, const PageNode& element, const ShownStyleSheet& sheets,
                        const QTextDocument* resources, ShownBudget& budget, std::size_t tables);
    // Formats nodes[index], a node without tag, inside its parent.
    static void text(std::deque<ShownNode>& nodes, int index);
};
