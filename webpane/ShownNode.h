#pragma once
// One node of a page as Qt's HTML reader makes it, for the view that builds its text document
// from the page's tree (ShownPage): an element with the formats the reader gives it, or a node
// without tag that holds the text following an element's end inside the element around it.
// Nodes live in one sequence (index 0: the document); parents, children and siblings by index.
// What only pictures, tables and their cells have is kept apart, for the few nodes that have it.

#include <QBrush>
#include <QString>
#include <QTextFormat>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct PageNode;

struct ShownNode {
    // The elements the text document knows; any other is Unknown (shown as inline text).
    enum class Tag : unsigned char {
        Unknown, A, Address, B, Big, Blockquote, Body, Br, Caption, Center, Cite, Code, Dd, Dfn, Div, Dl,
        Dt, Em, Font, H1, H2, H3, H4, H5, H6, Head, Hr, Html, I, Img, Kbd, Li, Link, Meta, Nobr, Ol, P, Pre,
        S, Samp, Script, Small, Span, Strong, Style, Sub, Sup, Table, Tbody, Td, Tfoot, Th, Thead, Title,
        Tr, Tt, U, Ul, Var
    };
    enum class Display : unsigned char { Inline, Block, Table, None };
    enum class WhiteSpace : unsigned char { Undefined, Normal, Pre, NoWrap, PreWrap, PreLine };
    enum Side { Top, Right, Bottom, Left };

    struct Details {
        QString imageName;
        qreal imageWidth = -1;
        qreal imageHeight = -1;
        QTextFrameFormat::Position position = QTextFrameFormat::InFlow;
        qreal tableBorder = 0;
        int rowSpan = 1;
        int columnSpan = 1;
        qreal cellSpacing = 2;
        qreal cellPadding = 0;
        QBrush borderBrush = QBrush(Qt::darkGray);
        QTextFrameFormat::BorderStyle borderStyle = QTextFrameFormat::BorderStyle_Outset;
        QTextLength width;
        QTextLength height;
    };

    int parent = -1;
    int firstChild = -1; // elements only
    int lastChild = -1;
    int nextSibling = -1;
    Tag id = Tag::Unknown;
    Display display = Display::Inline;
    WhiteSpace whiteSpace = WhiteSpace::Undefined;
    bool tagged = false;
    bool ownListStyle = false;
    bool hasHref = false;
    QTextListFormat::Style listStyle = QTextListFormat::ListStyleUndefined;
    const std::string* name = nullptr;      // the tag as written
    const PageNode* element = nullptr;      // the page's element (for style sheets)
    // The declarations of style sheets the elements inside this one inherit, outermost first.
    std::shared_ptr<const std::vector<std::pair<QString, QString>>> inheritedDeclarations;
    QString text;
    QTextCharFormat charFormat;
    QTextBlockFormat blockFormat;
    std::array<int, 4> margin = {0, 0, 0, 0};
    std::array<int, 4> padding = {-1, -1, -1, -1};

    bool isBlock() const { return display == Display::Block; }
    bool isCell() const { return id == Tag::Td || id == Tag::Th; }
    bool isList() const { return id == Tag::Ul || id == Tag::Ol; }
    bool preservesWhiteSpace() const
    {
        return whiteSpace == WhiteSpace::Pre || whiteSpace == WhiteSpace::PreWrap || whiteSpace == WhiteSpace::PreLine;
    }
    // Text of white space only (a line separator is text).
    bool onlyWhiteSpace() const
    {
        for (QChar c : text)
            if (!c.isSpace() || c == QChar::LineSeparator)
                return false;
        return true;
    }
    const Details& details() const
    {
        static const Details none;
        return m_details ? *m_details : none;
    }
    Details& details()
    {
        if (!m_details)
            m_details = std::make_unique<Details>();
        return *m_details;
    }
    bool hasDetails() const { return bool(m_details); }

private:
    std::unique_ptr<Details> m_details;
};
