/*
 * Turns a parsed page back into HTML for Qt's import and writes any text document out as lines of
 * text, so that two documents can be compared as strings. html() hands the page's root to write(),
 * which recurses through the tree. It drops the filtered elements, unwraps tags with odd names,
 * and turns tables past kMaxShownTableDepth into divs. structure() starts at the root frame, and
 * writeFrame() and writeFlow() call each other for frames nested in flows and cells. properties()
 * and value() render every format as text in the same way for both documents.
 */
#pragma once
// What the view showed before it built its text document itself: the page written as HTML for
// Qt's HTML import, under the same display rules (no scripts, embedded objects, SVG, MathML,
// comments; a style sheet only without "<"; tables at most six deep, deeper ones as plain
// blocks; names the import reads as we do), and a written form of a text document (its frames, tables, cells, blocks, fragments and
// all their formats) to compare documents by.

#include "PageDocument.h"

#include <QColor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <initializer_list>
#include <string>

namespace qtimport {

// The match is exact and case-sensitive.
inline bool isOneOf(const std::string& tag, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return tag == n; });
}

// The name must start with an ASCII letter, and the rest may be letters, digits, '-', '_', ':' or
// '.'. For example "h1" and "xml:lang" pass, while "1a", "x y" and the empty name fail.
inline bool isPlainName(const std::string& name)
{
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    return !name.empty() && letter(name.front()) && std::all_of(name.begin(), name.end(), [&](char c) {
        return letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.';
    });
}

// The quoted flag is set only for attribute values, which are written inside double quotes, so '"'
// is escaped only there. Single quotes pass through as they are.
inline void escape(std::string& out, const std::string& text, bool quoted)
{
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"' && quoted)
            out += "&quot;";
        else
            out += c;
    }
}

// tables counts the shown (non-flat) tables enclosing the node, and flatTable says whether the
// nearest enclosing table was flattened. Both are passed by value, so each subtree sees only its
// own ancestors.
inline void write(const PageNode& node, std::string& out, std::size_t tables, bool flatTable)
{
    if (node.kind == PageNode::Kind::Text) {
        escape(out, node.text, false);
        return;
    }
    // A node that is neither text nor an element, or one of these tags, is dropped together with
    // everything inside it.
    if (!node.isElement()
        || isOneOf(node.tag, {"script", "template", "object", "embed", "iframe", "applet", "svg", "math", "col",
                              "colgroup"}))
        return;
    // Only the style element's direct text children make up the sheet, and a sheet containing '<'
    // is dropped whole.
    if (node.tag == "style") {
        std::string sheet;
        for (const auto& child : node.children)
            if (child->kind == PageNode::Kind::Text)
                sheet += child->text;
        if (sheet.find('<') == std::string::npos)
            out += "<style>" + sheet + "</style>";
        return;
    }
    bool flat = false;
    if (node.tag == "table") {
        // Once tables reaches the limit it stops growing, so every table nested further down also
        // meets the test and becomes a div.
        flat = flatTable = tables >= PageDocument::kMaxShownTableDepth;
        tables += flat ? 0 : 1;
    } else if (isOneOf(node.tag, {"caption", "thead", "tbody", "tfoot", "tr", "td", "th"})) {
        // Captions, row groups, rows and cells become divs only when their nearest table was
        // flattened. Outside any table, flatTable is still false.
        flat = flatTable;
    }
    // An element whose tag is not a plain name writes no tags of its own, but its children are
    // still written, so its content stays.
    const bool named = isPlainName(node.tag);
    const std::string tag = flat ? "div" : node.tag;
    if (named) {
        out += "<" + tag;
        for (const auto& [name, value] : node.attributes) {
            // Flattened elements lose all of their attributes, and any attribute with a name that
            // is not plain is skipped.
            if (flat || !isPlainName(name))
                continue;
            out += " " + name + "=\"";
            escape(out, value, true);
            out += "\"";
        }
        out += ">";
        // Void tags get no children and no end tag.
        if (isOneOf(node.tag, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
                               "source", "track", "wbr"}))
            return;
    }
    for (const auto& child : node.children)
        write(*child, out, tables, flatTable);
    if (named)
        out += "</" + tag + ">";
}

// The page as Qt's HTML import was given it.
inline std::string html(const PageDocument& page)
{
    std::string out;
    // A page without a root gives an empty string.
    if (const PageNode* root = page.root())
        write(*root, out, 0, false);
    return out;
}

// Each kind of value is rendered so that equal values give equal text. Brushes become their colour
// name and style, colours their name, string lists are joined with '|', and text lengths become
// their type and raw value. Anything else goes through QVariant::toString().
inline QString value(const QVariant& v)
{
    if (v.userType() == QMetaType::QBrush) {
        const QBrush brush = v.value<QBrush>();
        return QStringLiteral("brush(%1,%2)").arg(brush.color().name()).arg(brush.style());
    }
    if (v.userType() == QMetaType::QColor)
        return v.value<QColor>().name();
    if (v.userType() == QMetaType::QStringList)
        return "[" + v.toStringList().join('|') + "]";
    if (v.userType() == qMetaTypeId<QTextLength>()) {
        const QTextLength length = v.value<QTextLength>();
        return QStringLiteral("length(%1,%2)").arg(length.type()).arg(length.rawValue());
    }
    if (v.userType() == qMetaTypeId<QList<QTextLength>>()) {
        QString out = "lengths(";
        for (const QTextLength& length : v.value<QList<QTextLength>>())
            out += QStringLiteral("%1,%2;").arg(length.type()).arg(length.rawValue());
        return out + ")";
    }
    return v.toString();
}

// Every property but the document's own object numbers; anchor names as the list they stand for.
inline QString properties(const QTextFormat& format)
{
    QString out;
    const auto all = format.properties();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it.key() == QTextFormat::ObjectIndex)
            continue;
        // The property key is written in hexadecimal.
        const QString shown = it.key() == QTextFormat::AnchorName ? format.toCharFormat().anchorNames().join('|') : value(it.value());
        out += QStringLiteral(" %1=%2").arg(it.key(), 0, 16).arg(shown);
    }
    return out;
}

// The forward declaration is needed because writeFlow() and writeFrame() call each other.
inline void writeFrame(QTextFrame* frame, QString& out);

// Child frames in the flow are written through writeFrame(). Each block gets its block and
// character formats, plus its list's style, indent and item number when it belongs to a list, and
// then one indented line per fragment.
inline void writeFlow(QTextFrame::iterator it, QString& out)
{
    for (; !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            writeFrame(child, out);
            continue;
        }
        const QTextBlock block = it.currentBlock();
        out += "block" + properties(block.blockFormat()) + " |" + properties(block.charFormat());
        if (QTextList* list = block.textList())
            out += QStringLiteral(" list(%1,%2,%3)").arg(list->format().style()).arg(list->format().indent()).arg(list->itemNumber(block));
        out += "\n";
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            out += "  [" + fragment.fragment().text() + "]" + properties(fragment.fragment().charFormat()) + "\n";
    }
}

inline void writeFrame(QTextFrame* frame, QString& out)
{
    // A plain frame writes its format and then its flow. A table writes its size and format, then
    // each cell followed by that cell's flow.
    auto* table = qobject_cast<QTextTable*>(frame);
    if (!table) {
        out += "frame" + properties(frame->frameFormat()) + "\n";
        writeFlow(frame->begin(), out);
        return;
    }
    out += QStringLiteral("table %1x%2").arg(table->rows()).arg(table->columns()) + properties(table->format()) + "\n";
    for (int row = 0; row < table->rows(); ++row) {
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            // cellAt() returns the spanning cell for every position it covers. Writing a cell only
            // at its own top-left corner writes each merged cell once: a rowspan-2 cell at 0,0
            // comes back at 1,0 and is skipped there.
            if (cell.row() != row || cell.column() != column)
                continue;
            out += QStringLiteral("cell %1,%2 %3x%4").arg(row).arg(column).arg(cell.rowSpan()).arg(cell.columnSpan())
                + properties(cell.format()) + "\n";
            writeFlow(cell.begin(), out);
        }
    }
    // The end marker keeps the text after a table apart from its last cell.
    out += "end of table\n";
}

// The document written out: equal for documents that look and read alike.
inline QString structure(QTextDocument& document)
{
    QString out;
    writeFrame(document.rootFrame(), out);
    // Appending the title makes a difference in the page's title show up as well.
    return out + "title " + document.metaInformation(QTextDocument::DocumentTitle);
}

} // namespace qtimport
