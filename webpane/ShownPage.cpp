#include "ShownPage.h"

#include "ShownNode.h"
#include "ShownStyle.h"
#include "ShownStyleSheet.h"
#include "ShownWriter.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QUrl>

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <deque>
#include <vector>

const char* const ShownPage::kShortened = "Die Seite ist zu umfangreich; sie wird gekürzt angezeigt.";

namespace {
// Named apart from the helpers of the library's other sources (the test build compiles them in
// one unit).
namespace shown {

using Tag = ShownNode::Tag;

bool isOneOf(const std::string& tag, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return tag == n; });
}

// Elements not shown, nor anything inside them.
bool isLeftOut(const std::string& tag)
{
    return isOneOf(tag, {"script", "template", "object", "embed", "iframe", "applet", "svg", "math", "col",
                         "colgroup"});
}

// The parts of a table: plain blocks in a table nested too deep.
bool isTablePart(const std::string& tag)
{
    return isOneOf(tag, {"caption", "thead", "tbody", "tfoot", "tr", "td", "th"});
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// A tag or attribute name the text document read as we do: a letter, then letters, digits and
// "-_:.". An element of another name stood for its contents alone.
bool isPlainName(const std::string& name)
{
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (name.empty() || !letter(name.front()))
        return false;
    return std::all_of(name.begin(), name.end(), [&](char c) {
        return letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.';
    });
}

// A span attribute as Qt reads it (a whole number, blanks around it), within 1 and bound.
int spanOf(const PageNode& cell, const char* name, int bound)
{
    const std::string* value = cell.attribute(name);
    if (!value)
        return 1;
    std::string_view text(*value);
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    long long span = 1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), span);
    if (error != std::errc() || end != text.data() + text.size())
        return 1;
    return int(std::clamp<long long>(span, 1, bound));
}

// Elements without contents, written without their end. Those the text document does not know
// as such stay open in it: what follows goes into them.
bool isVoid(const std::string& tag)
{
    return isOneOf(tag, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source",
                         "track", "wbr"});
}

// The elements the text document knows that end at their start (their text follows them).
bool isEmptyElement(Tag tag)
{
    return tag == Tag::Img || tag == Tag::Hr || tag == Tag::Br || tag == Tag::Meta;
}

bool allowedIn(Tag tag, Tag parent)
{
    switch (tag) {
    case Tag::Dd:
    case Tag::Dt: return parent == Tag::Dl;
    case Tag::Tr: return parent == Tag::Table || parent == Tag::Thead || parent == Tag::Tbody || parent == Tag::Tfoot;
    case Tag::Th:
    case Tag::Td: return parent == Tag::Tr;
    case Tag::Thead:
    case Tag::Tbody:
    case Tag::Tfoot:
    case Tag::Caption: return parent == Tag::Table;
    case Tag::Body: return parent != Tag::Head;
    default: return true;
    }
}

// A table's grid as Qt makes it: each cell goes to the next column of its row that no cell of a
// row above spans into; the table has as many columns as its widest row, and Qt fills every row
// up to them.
class TableGrid {
public:
    // A row begins: the cells it gets at least.
    std::size_t beginRow()
    {
        ++m_rows;
        m_column = 0;
        return m_columns;
    }
    // A cell of the row: the cells the grid gains with it (when it widens the table, each row
    // so far gains as many).
    std::size_t addCell(std::size_t rows, std::size_t columns)
    {
        const std::size_t row = m_rows - 1;
        while (m_column < m_spanAt.size() && m_spanAt[m_column].row + m_spanAt[m_column].rows > row)
            m_column += m_spanAt[m_column].columns;
        const std::size_t first = m_column;
        m_column += columns;
        if (m_spanAt.size() < m_column)
            m_spanAt.resize(m_column);
        std::fill(m_spanAt.begin() + std::ptrdiff_t(first), m_spanAt.begin() + std::ptrdiff_t(m_column), Span{row, rows, columns});
        if (m_column <= m_columns)
            return 0;
        const std::size_t gained = (m_column - m_columns) * m_rows;
        m_columns = m_column;
        return gained;
    }
    bool inRow() const { return m_rows > 0; }
    std::size_t columns() const { return m_columns; }

private:
    struct Span {
        std::size_t row = 0;
        std::size_t rows = 0;
        std::size_t columns = 1;
    };
    std::size_t m_rows = 0;
    std::size_t m_columns = 0;
    std::size_t m_column = 0;   // the next cell's column in the row
    std::vector<Span> m_spanAt; // by column: the cell that took it last
};

// Reads the page's tree into nodes as Qt's HTML reader read the page's HTML, within the budget.
class Reader {
public:
    Reader(ShownBudget& budget, const QTextDocument* resources) : m_budget(budget), m_resources(resources)
    {
        m_nodes.emplace_back(); // the document
    }

    void root(const PageNode& element) { node(element, Context()); }
    std::deque<ShownNode> take() { return std::move(m_nodes); }

private:
    struct Context {
        std::size_t tables = 0;           // tables around it shown as tables
        bool flatTable = false;           // the nearest table around it is shown as plain blocks
        TableGrid* grid = nullptr;        // the nearest table shown as table
        std::size_t* listItems = nullptr; // the items of the nearest list so far
    };

    void node(const PageNode& n, const Context& context)
    {
        if (m_budget.spent())
            return;
        if (n.kind == PageNode::Kind::Text)
            text(n.text, context);
        else if (n.isElement() && !isLeftOut(n.tag) && !(n.tag == "style" && holdsAngleBracket(n)))
            element(n, context);
    }

    // A style sheet holding "<" is left out (a page cannot have written it as a sheet).
    static bool holdsAngleBracket(const PageNode& style)
    {
        return std::any_of(style.children.begin(), style.children.end(), [](const auto& child) {
            return child->kind == PageNode::Kind::Text && child->text.find('<') != std::string::npos;
        });
    }

    const ShownNode& at(int i) const { return m_nodes[std::size_t(i)]; }

    void addChild(int parent, int child)
    {
        ShownNode& p = m_nodes[std::size_t(parent)];
        if (p.lastChild >= 0)
            m_nodes[std::size_t(p.lastChild)].nextSibling = child;
        else
            p.firstChild = child;
        p.lastChild = child;
    }

    // The element a new one goes into: the one around the last node (as the reader keeps it,
    // which an end it could not match leaves as it was).
    int openElement() const
    {
        int p = int(m_nodes.size()) - 1;
        while (p && !at(p).tagged)
            p = at(p).parent;
        return p;
    }

    // A node for what comes next, in parent. Qt's reader takes the last node again when it holds
    // nothing, or a single white space after a block (that space is then gone); a node taken
    // again keeps the formats the reader does not set anew.
    int newNode(int parent)
    {
        const int last = int(m_nodes.size()) - 1;
        bool reuse = false;
        if (last > 0 && !m_nodes[std::size_t(last)].tagged) {
            const QString& text = m_nodes[std::size_t(last)].text;
            if (text.isEmpty()) {
                reuse = true;
            } else if (text.size() == 1 && text.at(0).isSpace()) {
                int sibling = last - 1;
                while (sibling && m_nodes[std::size_t(sibling)].parent != m_nodes[std::size_t(last)].parent
                       && m_nodes[std::size_t(sibling)].display == ShownNode::Display::Inline)
                    sibling = m_nodes[std::size_t(sibling)].parent;
                reuse = m_nodes[std::size_t(sibling)].display != ShownNode::Display::Inline;
            }
        }
        if (reuse) {
            ShownNode& again = m_nodes[std::size_t(last)];
            again.tagged = false;
            again.text.clear();
            again.id = Tag::Unknown;
        } else {
            m_nodes.emplace_back();
        }
        const int index = int(m_nodes.size()) - 1;
        m_nodes[std::size_t(index)].parent = parent;
        return index;
    }

    // The node after an element's end: the text that follows it.
    void nodeAfter(int parent)
    {
        const int index = newNode(parent);
        ShownStyle::text(m_nodes, index);
    }

    // A cell with no row around it gets a table and a row of its own, a row with no table a
    // table, as Qt's reader makes them (bare nodes before the element's): the parent they give.
    int implicitTable(Tag tag, int parent)
    {
        const Tag needed = tag == Tag::Td ? Tag::Tr : tag == Tag::Tr ? Tag::Table : Tag::Unknown;
        if (needed == Tag::Unknown)
            return parent;
        for (int n = parent; n; n = at(n).parent)
            if (at(n).id == needed)
                return parent;
        ShownNode element = std::move(m_nodes.back());
        m_nodes.pop_back();
        // (The element has no children yet, nor a place in its parent.)
        const auto bare = [this](Tag id, const std::string& name, int under) {
            ShownNode& node = m_nodes.emplace_back();
            node.tagged = true;
            node.id = id;
            node.name = &name;
            node.parent = under;
            return int(m_nodes.size()) - 1;
        };
        int p = bare(Tag::Table, kTable, parent);
        if (tag == Tag::Td) {
            const int row = bare(Tag::Tr, kRow, p);
            addChild(p, row);
            p = row;
        }
        m_nodes.push_back(std::move(element));
        return p;
    }

    // The element's own node under parent (or under the nearest element around that may hold it).
    int placeElement(Tag tag, int parent) const
    {
        int p = parent;
        if (tag == Tag::P) {
            while (p && !at(p).isBlock())
                p = at(p).parent;
            if (!p || at(p).id != Tag::P)
                p = parent;
        }
        if (tag == at(p).id && (tag == Tag::P || tag == Tag::Li))
            p = at(p).parent;
        while ((p && !allowedIn(tag, at(p).id)) || isEmptyElement(at(p).id))
            p = at(p).parent;
        return p;
    }

    void element(const PageNode& e, Context context)
    {
        bool flat = false;
        std::unique_ptr<TableGrid> grid;
        if (e.tag == "table") {
            flat = context.flatTable = context.tables >= PageDocument::kMaxShownTableDepth;
            context.tables += flat ? 0 : 1;
            context.grid = nullptr;
            if (!flat)
                grid = std::make_unique<TableGrid>();
        } else if (isTablePart(e.tag)) {
            flat = context.flatTable;
        }
        if (!isPlainName(e.tag)) {
            // Shown as its contents.
            for (const auto& child : e.children)
                node(*child, context);
            return;
        }
        const std::string& name = flat ? kDiv : e.tag;
        const Tag tag = ShownStyle::tagOf(name);
        if (!m_budget.take(cost(e, tag, flat, context), context.tables))
            return;
        const int parent = openElement();
        int index = newNode(parent);
        {
            ShownNode& n = m_nodes[std::size_t(index)];
            n.tagged = true;
            n.id = tag;
            n.name = &name;
            if (tag != Tag::Unknown)
                n.display = ShownStyle::displayOf(tag);
        }
        const int placed = placeElement(tag, implicitTable(tag, parent));
        index = int(m_nodes.size()) - 1;
        m_nodes[std::size_t(index)].parent = placed;
        addChild(placed, index);
        ShownStyle::element(m_nodes, index, flat ? kNoAttributes : e, m_sheets, m_resources, m_budget, context.tables);
        if (tag == Tag::Link && !flat)
            linkedStyleSheet(e, context);
        if (isEmptyElement(tag)) {
            m_run = 0;
            const bool preserved = at(index).isBlock() && at(index).preservesWhiteSpace();
            nodeAfter(placed);
            m_stripLineEnd = preserved ? int(m_nodes.size()) - 1 : -1;
            return;
        }
        if (grid)
            context.grid = grid.get();
        std::size_t listItems = 0;
        if (tag == Tag::Ul || tag == Tag::Ol)
            context.listItems = &listItems;
        const ShownNode& n = m_nodes[std::size_t(index)];
        const bool preserved = n.isBlock() && n.preservesWhiteSpace();
        if (n.display != ShownNode::Display::Inline)
            m_run = 0;
        // A line end right after the start of a preformatted block, and right before its end,
        // belongs to neither.
        m_stripLineEnd = preserved ? index : -1;
        for (const auto& child : e.children)
            node(*child, context);
        m_stripLineEnd = -1;
        if (at(index).display != ShownNode::Display::Inline)
            m_run = 0;
        if (!isVoid(e.tag))
            close(name);
        if (tag == Tag::Style && !flat)
            styleSheet(index);
    }

    // A style sheet applies to the elements after it.
    void styleSheet(int index) { m_sheets.add(at(index).text); }

    // A style sheet a <link> names (of the type text/css), from the resources (a local page's
    // local files; none for a page from the network).
    void linkedStyleSheet(const PageNode& e, const Context& context)
    {
        const std::string* href = e.attribute("href");
        const std::string* type = e.attribute("type");
        if (!m_resources || !href || href->empty() || !type || *type != "text/css")
            return;
        const QVariant sheet = m_resources->resource(QTextDocument::StyleSheetResource, QUrl(QString::fromStdString(*href)));
        // Read as the text of a <style>: each character counts as one not shown.
        const QString css = sheet.userType() == QMetaType::QString ? sheet.toString() : QString();
        const QByteArray bytes = sheet.userType() == QMetaType::QString ? QByteArray() : sheet.toByteArray();
        if (!m_budget.take(double(css.size() + bytes.size()), context.tables))
            return;
        if (!css.isEmpty())
            m_sheets.add(css);
        else if (!bytes.isEmpty())
            m_sheets.add(QString::fromUtf8(bytes));
    }

    // The end of an element: the reader ends the nearest open element of that name, and
    // ignores an end it finds none for.
    void close(const std::string& name)
    {
        int p = int(m_nodes.size()) - 1;
        while (p && !(at(p).tagged && *at(p).name == name))
            p = at(p).parent;
        if (!p)
            return;
        QString& last = m_nodes.back().text;
        if (at(p).isBlock() && at(p).preservesWhiteSpace() && last.endsWith('\n'))
            last.chop(1);
        nodeAfter(at(p).parent);
    }

    // What the element costs: its node, its attributes, and what its kind adds.
    double cost(const PageNode& e, Tag tag, bool flat, const Context& context)
    {
        double units = ShownBudget::kNode;
        if (!flat)
            for (const auto& [name, value] : e.attributes)
                units += double(name.size() + value.size()) * ShownBudget::kCharacter;
        if (tag == Tag::Br)
            units += ShownBudget::kLineEnd;
        if (tag == Tag::Img)
            units += ShownBudget::kPicture;
        if (tag == Tag::Ul || tag == Tag::Ol)
            units += ShownBudget::kList;
        else if (ShownStyle::displayOf(tag) == ShownNode::Display::Block && tag != Tag::Td && tag != Tag::Th)
            units += ShownBudget::kBlock;
        if (tag == Tag::Li && context.listItems)
            units += double(++*context.listItems) * ShownBudget::kListItemStep;
        if (context.grid && !flat) {
            if (tag == Tag::Tr)
                units += double(context.grid->beginRow()) * cellCost(*context.grid);
            else if ((tag == Tag::Td || tag == Tag::Th) && context.grid->inRow()) {
                const std::size_t gained = context.grid->addCell(std::size_t(spanOf(e, "rowspan", ShownBudget::kMaxRowSpan)),
                                                                 std::size_t(spanOf(e, "colspan", ShownBudget::kMaxColumnSpan)));
                units += double(gained) * cellCost(*context.grid);
            }
        }
        return units;
    }

    // A cell of the grid: the wider the table, the more each cell costs.
    static double cellCost(const TableGrid& grid)
    {
        return ShownBudget::kCell * (1 + double(grid.columns()) / ShownBudget::kWideTable);
    }

    // A text: to the last node, within the budget, with a break opportunity in overlong runs.
    void text(const std::string& content, const Context& context)
    {
        if (!m_budget.take(ShownBudget::kNode, context.tables))
            return;
        ShownNode& target = m_nodes.back();
        // The text of a title or a style sheet is not laid out.
        const bool hidden = target.display == ShownNode::Display::None;
        // A line end of preformatted text begins a block of its own; elsewhere it is a space.
        const double lineEnd = target.preservesWhiteSpace() ? ShownBudget::kNode + ShownBudget::kBlock : 0;
        std::size_t i = 0;
        if (m_stripLineEnd == int(m_nodes.size()) - 1 && target.text.isEmpty() && !content.empty() && content.front() == '\n')
            i = 1;
        m_stripLineEnd = -1;
        std::string out;
        std::size_t lastBreak = 0; // the end of what may be shown when the budget ends here
        out.reserve(content.size() - i + (content.size() - i) / ShownBudget::kMaxRun * 3);
        for (; i < content.size();) {
            std::size_t end = i + 1;
            while (end < content.size() && (static_cast<unsigned char>(content[end]) & 0xC0) == 0x80)
                ++end;
            const std::string_view character(content.data() + i, end - i);
            const bool breakOpportunity = (character.size() == 1 && isSpace(character.front())) || character == "\xE2\x80\x8B";
            const bool broken = !breakOpportunity && m_run >= ShownBudget::kMaxRun;
            const double units = hidden ? 1
                                        : ShownBudget::kCharacter * (broken ? 2 : 1) + (character == "\n" ? lineEnd : 0);
            if (!m_budget.take(units, context.tables)) {
                // Not into the middle of a word (nor of a number): back to its start.
                out.resize(lastBreak);
                break;
            }
            if (broken) {
                out += "\xE2\x80\x8B"; // zero width space: a break opportunity
                lastBreak = out.size();
                m_run = 0;
            }
            m_run = breakOpportunity ? 0 : m_run + 1;
            out.append(character);
            if (breakOpportunity)
                lastBreak = out.size();
            i = end;
        }
        target.text += QString::fromUtf8(out.data(), qsizetype(out.size()));
    }

    inline static const PageNode kNoAttributes{};
    inline static const std::string kDiv = "div";
    inline static const std::string kTable = "table";
    inline static const std::string kRow = "tr";

    ShownBudget& m_budget;
    const QTextDocument* m_resources;
    ShownStyleSheet m_sheets;
    std::deque<ShownNode> m_nodes; // no copies as it grows
    std::size_t m_run = 0;    // characters since the last break opportunity
    int m_stripLineEnd = -1;  // the preformatted block just begun
};

// The line that ends a page the budget cut.
void appendShortened(QTextDocument& document)
{
    QTextCursor cursor = document.rootFrame()->lastCursorPosition();
    QTextBlockFormat block;
    block.setTopMargin(12);
    block.setBottomMargin(12);
    QTextCharFormat chars;
    chars.setFontWeight(QFont::Bold);
    cursor.insertBlock(block, chars);
    cursor.insertText(QString::fromUtf8(ShownPage::kShortened), chars);
}

} // namespace shown
} // namespace

ShownPage ShownPage::build(const PageDocument& page, QTextDocument& document, ShownBudget budget)
{
    ShownPage shown;
    if (const PageNode* root = page.root()) {
        shown::Reader reader(budget, &document);
        reader.root(*root);
        ShownWriter::write(reader.take(), document);
    }
    shown.m_shortened = budget.spent();
    if (shown.m_shortened)
        shown::appendShortened(document);
    shown.m_units = budget.used();
    return shown;
}
