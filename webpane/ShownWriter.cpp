/*
 * Writes the page's node list into a QTextDocument through one cursor. Nodes are in document order
 * with every parent before its children, and node 0 is the document. run visits each node in turn.
 * When a node's parent is not the node just before it, closeElements first unwinds the elements
 * that ended between them. special handles tags with a structure of their own (body background,
 * lists, tables, images, rules, headings), block opens or reuses a block and sets its margins,
 * indent and list, and appendText writes text with white space handled by the node's mode. They
 * share the cursor, a flag saying whether the current block is still empty, the white-space state,
 * the stacks of open lists and tables, and anchor names waiting for the next character or block.
 */
#include "ShownWriter.h"

#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <vector>

namespace {
// Named apart from the helpers of the library's other sources (the test build compiles them in
// one unit).
namespace writer {

using Tag = ShownNode::Tag;
using WhiteSpace = ShownNode::WhiteSpace;

// The cells of a table in the order their elements come: row by row, a cell that spans several
// columns or rows once, where it begins.
class CellWalk {
public:
    CellWalk() = default;
    explicit CellWalk(QTextTable* table) : m_table(table) {}
    bool atEnd() const { return !m_table || m_row >= m_table->rows(); }
    QTextTableCell cell() const { return m_table->cellAt(m_row, m_column); }
    int row() const { return m_row; }
    // Steps past the current cell by its column span and wraps to the next row. It then skips
    // positions covered by a cell that began on an earlier row, where cellAt returns that cell and
    // its row() differs. With two columns and a cell at (0,0) spanning two rows, next from (0,1)
    // reaches (1,0), which is covered, and stops at (1,1). An invalid cell stops the walk in
    // place.
    void next()
    {
        if (atEnd())
            return;
        do {
            const QTextTableCell current = m_table->cellAt(m_row, m_column);
            if (!current.isValid())
                break;
            m_column += current.columnSpan();
            if (m_column >= m_table->columns()) {
                m_column = 0;
                ++m_row;
            }
        } while (m_row < m_table->rows() && m_table->cellAt(m_row, m_column).row() != m_row);
    }

private:
    // If the document deletes the table, this becomes null and atEnd turns true, so cell() is then
    // not reached through the checks callers make.
    QPointer<QTextTable> m_table;
    int m_row = 0;
    int m_column = 0;
};

class Writer {
public:
    // Depth relies on each parent index being smaller than its child's; node 0 has depth 0 and its
    // parent is never read.
    Writer(const std::deque<ShownNode>& nodes, QTextDocument& document)
        : m_nodes(nodes), m_document(document), m_cursor(&document), m_depth(nodes.size(), 0)
    {
        for (std::size_t i = 1; i < nodes.size(); ++i)
            m_depth[i] = m_depth[std::size_t(nodes[i].parent)] + 1;
    }

    void run()
    {
        // All edits form one edit block of the document, so undo sees the whole write as one step.
        m_cursor.beginEditBlock();
        for (m_index = 0; m_index < int(m_nodes.size()); ++m_index)
            node();
        m_cursor.endEditBlock();
    }

private:
    enum class Next { ThisNode, NextNode };
    enum class Spaces { Preserve, Remove, Collapse };

    // The format is made when <ol> or <ul> opens; the QTextList is created at its first <li>. node
    // is the list element, whose top margin the first item may take.
    struct List {
        QTextListFormat format;
        // The document deletes a list when its last block leaves it (a block format set anew).
        QPointer<QTextList> list;
        int node = 0;
    };
    // lastIndent is the list indent outside the table, restored when it closes. currentRow counts
    // the <tr> elements ended, and cell walks the cells in element order.
    struct Table {
        QPointer<QTextTable> table;
        int lastIndent = 0;
        int currentRow = 0;
        CellWalk cell;
    };

    const ShownNode& at(int i) const { return m_nodes[std::size_t(i)]; }
    const ShownNode& current() const { return at(m_index); }

    void node()
    {
        const ShownNode& n = current();
        m_whiteSpace = n.whiteSpace;
        // An end of elements between the last node and this one.
        if (m_index > 0 && n.parent != m_index - 1) {
            m_blockTagClosed = closeElements();
            // After a block ended, an inline node starts a fresh block when it writes text.
            // Otherwise a still-empty block takes this node's block format at the current indent.
            if (m_blockTagClosed && !n.isBlock() && n.id != Tag::Unknown) {
                m_hasBlock = false;
            } else if (m_blockTagClosed && m_hasBlock) {
                QTextBlockFormat format = n.blockFormat;
                format.setIndent(m_indent);
                m_cursor.setBlockFormat(format);
            }
        }
        // Nothing of such a node is written, apart from a <title>, whose text becomes the
        // document's title.
        if (n.display == ShownNode::Display::None) {
            if (n.id == Tag::Title)
                m_document.setMetaInformation(QTextDocument::DocumentTitle, n.text);
            return;
        }
        if (special() == Next::NextNode)
            return;
        // A block of its own for text after a list or other block.
        if (m_blockTagClosed && !m_hasBlock && !n.isBlock() && !n.text.isEmpty() && !n.onlyWhiteSpace()
            && n.display == ShownNode::Display::Inline) {
            QTextBlockFormat format = n.blockFormat;
            format.setIndent(m_indent);
            appendBlock(format, n.charFormat);
            m_hasBlock = true;
        }
        if (n.isBlock() && block() == Next::NextNode)
            return;
        // Only the first name is kept; it goes onto the next block or character written and is
        // then cleared.
        if (n.charFormat.isAnchor()) {
            const QStringList names = n.charFormat.anchorNames();
            if (!names.isEmpty())
                m_namedAnchors.append(names.constFirst());
        }
        // Text written means the current block is no longer empty, so the next block element must
        // start a new one.
        if (appendText())
            m_hasBlock = false;
    }

    // Ends the elements from the last node up to the parent of this one; true when a block
    // element ended (the next text then begins a block of its own).
    bool closeElements()
    {
        // Walks from the last node up its parents while they are deeper than this node's parent.
        // Example: ul (depth 2), li (3), text (4), then a p at depth 2: endDepth is 1, so the
        // text, the li and the ul end.
        int closed = m_index - 1;
        const int endDepth = m_depth[std::size_t(m_index)] - 1;
        bool blockClosed = false;
        for (int depth = m_depth[std::size_t(closed)]; depth > endDepth; --depth, closed = at(closed).parent) {
            const ShownNode& n = at(closed);
            Table* table = m_tables.empty() ? nullptr : &m_tables.back();
            switch (n.id) {
            case Tag::Tr:
                if (table) {
                    // Moves the walk to the first cell of the next row, skipping the cells of a
                    // row that had fewer cell elements than columns.
                    ++table->currentRow;
                    while (!table->cell.atEnd() && table->cell.row() < table->currentRow)
                        table->cell.next();
                }
                blockClosed = true;
                break;
            case Tag::Table:
                if (!table)
                    break;
                // The cursor goes after the table: to the end of the document if it was the
                // outermost table, else to the end of the enclosing table's current cell.
                // Resetting blockClosed drops what the table's inner elements set.
                m_indent = table->lastIndent;
                m_tables.pop_back();
                if (m_tables.empty())
                    m_cursor = m_document.rootFrame()->lastCursorPosition();
                else if (!m_tables.back().cell.atEnd())
                    m_cursor = m_tables.back().cell.cell().lastCursorPosition();
                blockClosed = false;
                m_spaces = Spaces::Remove;
                break;
            case Tag::Td:
            case Tag::Th:
                if (table)
                    table->cell.next();
                blockClosed = true;
                m_spaces = Spaces::Remove;
                break;
            case Tag::Ol:
            case Tag::Ul:
                if (m_lists.empty())
                    break;
                m_lists.pop_back();
                --m_indent;
                blockClosed = true;
                break;
            case Tag::Br:
                m_spaces = Spaces::Remove;
                break;
            case Tag::Div:
                // A <div> ends a block only if it had children and the text does not already end
                // in a line separator; at the start of the document it ends none.
                if (m_cursor.position() > 0 && n.firstChild >= 0
                    && m_document.characterAt(m_cursor.position() - 1) != QChar::LineSeparator)
                    blockClosed = true;
                break;
            case Tag::H1: case Tag::H2: case Tag::H3: case Tag::H4: case Tag::H5: case Tag::H6:
                m_headingLevel = 0;
                blockClosed = true;
                break;
            default:
                if (n.isBlock())
                    blockClosed = true;
                break;
            }
        }
        return blockClosed;
    }

    Next special()
    {
        const ShownNode& n = current();
        switch (n.id) {
        case Tag::Body:
            // The body's background goes to the document's root frame. The index is kept so
            // block() and bodyChars do not also put it on the body's block and text.
            if (n.charFormat.background().style() != Qt::NoBrush) {
                QTextFrameFormat format = m_document.rootFrame()->frameFormat();
                format.setBackground(n.charFormat.background());
                m_document.rootFrame()->setFrameFormat(format);
                m_bodyWithoutBackground = m_index;
            }
            m_spaces = Spaces::Remove;
            break;
        case Tag::Ol:
        case Tag::Ul: {
            QTextListFormat::Style style = n.listStyle;
            // A <ul> inside another <ul>, without a list style of its own, moves its style one
            // step (disc to circle), however many <ul> enclose it.
            if (n.id == Tag::Ul && !n.ownListStyle)
                for (int p = n.parent; p > 0; p = at(p).parent)
                    if (at(p).id == Tag::Ul)
                        style = nextListStyle(n.listStyle);
            QTextListFormat format;
            format.setStyle(style);
            // The indent rises before it is stored, so a first-level list has indent 1.
            format.setIndent(++m_indent);
            m_lists.push_back({format, nullptr, m_index});
            m_spaces = Spaces::Remove;
            // A list's own text before its first item is shown only when it is more than spaces.
            const QString simplified = n.text.simplified();
            // A list's own text made only of white space is not written.
            if (simplified.isEmpty() || simplified.at(0).isSpace())
                return Next::NextNode;
            break;
        }
        case Tag::Table:
            // The whole table is built here from the node tree. Its cells are filled later, as
            // block() moves the cursor into each cell node.
            beginTable();
            m_hasBlock = false;
            m_spaces = Spaces::Remove;
            return Next::NextNode;
        case Tag::Tr:
            // A row writes nothing itself; its cells place the cursor.
            return Next::NextNode;
        case Tag::Img: {
            QTextImageFormat format;
            const ShownNode::Details& picture = n.details();
            format.setName(picture.imageName);
            format.merge(n.charFormat);
            if (picture.imageWidth != -1)
                format.setWidth(picture.imageWidth);
            if (picture.imageHeight != -1)
                format.setHeight(picture.imageHeight);
            // After the image is inserted, the cursor selects that one character to merge in the
            // node's formats, then moves past it. Collapse lets one following space through.
            m_cursor.insertImage(format, picture.position);
            m_cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
            m_cursor.mergeCharFormat(n.charFormat);
            m_cursor.movePosition(QTextCursor::NextCharacter);
            m_spaces = Spaces::Collapse;
            m_hasBlock = false;
            return Next::NextNode;
        }
        case Tag::Hr: {
            QTextBlockFormat format = n.blockFormat;
            format.setTopMargin(n.margin[ShownNode::Top]);
            format.setBottomMargin(n.margin[ShownNode::Bottom]);
            // The rule is a property of a block: it is merged into the current block while that is
            // empty, else a new block is appended.
            format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, n.details().width);
            if (m_hasBlock)
                m_cursor.mergeBlockFormat(format);
            else
                appendBlock(format);
            m_hasBlock = false;
            m_spaces = Spaces::Remove;
            return Next::NextNode;
        }
        case Tag::H1: m_headingLevel = 1; break;
        case Tag::H2: m_headingLevel = 2; break;
        case Tag::H3: m_headingLevel = 3; break;
        case Tag::H4: m_headingLevel = 4; break;
        case Tag::H5: m_headingLevel = 5; break;
        case Tag::H6: m_headingLevel = 6; break;
        default: break;
        }
        return Next::ThisNode;
    }

    // disc, circle, square; any other style stays as it is.
    static QTextListFormat::Style nextListStyle(QTextListFormat::Style style)
    {
        if (style == QTextListFormat::ListDisc)
            return QTextListFormat::ListCircle;
        if (style == QTextListFormat::ListCircle)
            return QTextListFormat::ListSquare;
        return style;
    }

    // Margins at the left and right add up over the blocks around, up to a table's cell.
    int sideMargin(int i, int side) const
    {
        // Adds the margins of the node and of the blocks and tables around it, stopping at an
        // inline element, a cell (whose own margin is left out) or the document. A node with left
        // margin 0 in a ul of 40 in a div of 10 gets 50.
        int margin = 0;
        for (; i; i = at(i).parent) {
            const ShownNode& n = at(i);
            if ((!n.isBlock() && n.id != Tag::Table) || n.isCell())
                break;
            margin += n.margin[side];
        }
        return margin;
    }
    // The document node (0) has no margins here.
    int topMargin(int i) const { return i ? at(i).margin[ShownNode::Top] : 0; }
    int bottomMargin(int i) const { return i ? at(i).margin[ShownNode::Bottom] : 0; }

    // The rows of a table: its own, and those of its head, body and foot (the head's rows are
    // the table's header rows).
    void rowsOf(int table, std::vector<int>& rows, int& headerRows) const
    {
        // Rows further down, such as a <tr> inside a cell or other wrapper, are not counted.
        // headerRows counts <thead> rows wherever the <thead> comes among the children.
        for (int child = at(table).firstChild; child >= 0; child = at(child).nextSibling) {
            const ShownNode& n = at(child);
            if (n.id == Tag::Tr) {
                rows.push_back(child);
            } else if (n.id == Tag::Thead || n.id == Tag::Tbody || n.id == Tag::Tfoot) {
                for (int row = n.firstChild; row >= 0; row = at(row).nextSibling) {
                    if (at(row).id != Tag::Tr)
                        continue;
                    rows.push_back(row);
                    headerRows += n.id == Tag::Thead ? 1 : 0;
                }
            }
        }
    }

    void beginTable()
    {
        struct Span {
            int row = 0;
            int column = 0;
            int rows = 1;
            int columns = 1;
        };
        const ShownNode& n = current();
        const ShownNode::Details& details = n.details();
        std::vector<int> rows;
        int headerRows = 0;
        rowsOf(m_index, rows, headerRows);
        std::vector<Span> spans;
        std::vector<Span> spanAt;
        QList<QTextLength> widths;
        int columns = 0;
        // First pass: places each cell in the grid. spanAt[c] is the last cell placed in column c,
        // and a cell skips columns still covered by a row span from above. Row 0 with a td of
        // rowspan 2 and a plain td, then row 1 with one td, puts row 1's td in column 1.
        for (int row = 0; row < int(rows.size()); ++row) {
            int column = 0;
            for (int child = at(rows[std::size_t(row)]).firstChild; child >= 0; child = at(child).nextSibling) {
                const ShownNode& cellNode = at(child);
                if (!cellNode.isCell())
                    continue;
                const ShownNode::Details& cell = cellNode.details();
                while (column < int(spanAt.size()) && spanAt[std::size_t(column)].row + spanAt[std::size_t(column)].rows > row)
                    column += spanAt[std::size_t(column)].columns;
                const Span span{row, column, cell.rowSpan, cell.columnSpan};
                if (span.rows > 1 || span.columns > 1)
                    spans.push_back(span);
                column += cell.columnSpan;
                if (widths.size() < column)
                    widths.resize(column);
                if (int(spanAt.size()) < int(widths.size()))
                    spanAt.resize(std::size_t(widths.size()));
                for (int c = span.column; c < column; ++c) {
                    // The first cell that gives a column a width keeps it. A spanning cell's width
                    // is shared equally, and value(100.) gives the plain number for fixed and
                    // percentage lengths: 60% over two columns is 30% each.
                    if (widths[c].type() == QTextLength::VariableLength) {
                        QTextLength width = cell.width;
                        if (cell.columnSpan > 1 && width.type() != QTextLength::VariableLength)
                            width = QTextLength(width.type(), width.value(100.) / cell.columnSpan);
                        widths[c] = width;
                    }
                    spanAt[std::size_t(c)] = span;
                }
            }
            columns = std::max(columns, column);
        }
        Table table;
        table.lastIndent = m_indent;
        // Lists inside a cell start again at indent 0; the outer indent becomes the table's left
        // margin instead.
        m_indent = 0;
        // An empty table is still pushed, with no QTextTable, so the closing </table> has an entry
        // to pop.
        if (rows.empty() || columns == 0) {
            m_tables.push_back(table);
            return;
        }
        QTextTableFormat format;
        format.setCellSpacing(details.cellSpacing);
        format.setCellPadding(details.cellPadding);
        if (n.blockFormat.hasProperty(QTextFormat::BlockAlignment))
            format.setAlignment(n.blockFormat.alignment());
        format.setColumns(columns);
        format.setColumnWidthConstraints(widths);
        format.setHeaderRowCount(headerRows);
        format.setTopMargin(topMargin(m_index));
        format.setBottomMargin(bottomMargin(m_index));
        // Each list level around the table adds 40 to its left margin.
        format.setLeftMargin(sideMargin(m_index, ShownNode::Left) + table.lastIndent * 40);
        format.setRightMargin(sideMargin(m_index, ShownNode::Right));
        if (qFuzzyCompare(format.leftMargin(), format.rightMargin()) && qFuzzyCompare(format.leftMargin(), format.topMargin())
            && qFuzzyCompare(format.leftMargin(), format.bottomMargin()))
            format.setProperty(QTextFormat::FrameMargin, format.leftMargin());
        format.setBorderStyle(details.borderStyle);
        format.setBorderBrush(details.borderBrush);
        format.setBorder(details.tableBorder);
        format.setBorderCollapse(false);
        format.setWidth(details.width);
        format.setHeight(details.height);
        if (n.blockFormat.hasProperty(QTextFormat::LayoutDirection))
            format.setLayoutDirection(n.blockFormat.layoutDirection());
        if (n.charFormat.background().style() != Qt::NoBrush)
            format.setBackground(n.charFormat.background());
        format.setPosition(details.position);

        // The cursor goes back before the table; each cell's block() moves it to that cell's first
        // position.
        const int position = m_cursor.position();
        table.table = m_cursor.insertTable(int(rows.size()), columns, format);
        // Cells are merged only after the table exists, from the spans the first pass recorded.
        for (const Span& span : spans)
            table.table->mergeCells(span.row, span.column, span.rows, span.columns);
        table.cell = CellWalk(table.table);
        m_cursor.setPosition(position);
        m_tables.push_back(table);
    }

    Next block()
    {
        const ShownNode& n = current();
        QTextBlockFormat format;
        QTextCharFormat chars;
        bool blockChanged = true;
        bool charsChanged = true;
        // A cell reuses the empty block Qt creates in it, so m_hasBlock becomes true and leading
        // white space is dropped. Only paddings the node sets (values of 0 or more) change the
        // cell's format. The cell's background goes onto the block's char format.
        if (n.isCell() && !m_tables.empty()) {
            Table& table = m_tables.back();
            if (!table.cell.atEnd()) {
                QTextTableCell cell = table.cell.cell();
                if (cell.isValid()) {
                    // (A cell's format set again unchanged changes nothing: only paddings are set.)
                    if (std::any_of(n.padding.begin(), n.padding.end(), [](int p) { return p >= 0; })) {
                        QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
                        if (n.padding[ShownNode::Top] >= 0)
                            cellFormat.setTopPadding(n.padding[ShownNode::Top]);
                        if (n.padding[ShownNode::Bottom] >= 0)
                            cellFormat.setBottomPadding(n.padding[ShownNode::Bottom]);
                        if (n.padding[ShownNode::Left] >= 0)
                            cellFormat.setLeftPadding(n.padding[ShownNode::Left]);
                        if (n.padding[ShownNode::Right] >= 0)
                            cellFormat.setRightPadding(n.padding[ShownNode::Right]);
                        cell.setFormat(cellFormat);
                    }
                    m_cursor.setPosition(cell.firstPosition());
                }
            }
            m_hasBlock = true;
            m_spaces = Spaces::Remove;
            if (n.charFormat.background().style() != Qt::NoBrush) {
                chars.setBackground(n.charFormat.background());
                m_cursor.mergeBlockCharFormat(chars);
            }
        }
        // Reusing the current block starts from its formats, and it is only set again when
        // something below changes.
        if (m_hasBlock) {
            format = m_cursor.blockFormat();
            chars = m_cursor.blockCharFormat();
            blockChanged = charsChanged = false;
        }
        // Margins collapse with those of the block this one goes into.
        if (const int top = topMargin(m_index); top > format.topMargin()) {
            format.setTopMargin(top);
            blockChanged = true;
        }
        int bottom = bottomMargin(m_index);
        const ShownNode* parent = n.parent >= 0 ? &at(n.parent) : nullptr;
        if ((n.id == Tag::Li || n.id == Tag::Dt || n.id == Tag::Dd) && parent
            && (parent->isList() || parent->id == Tag::Dl) && parent->lastChild == m_index)
            bottom = std::max(bottom, bottomMargin(n.parent));
        if (format.bottomMargin() != bottom) {
            format.setBottomMargin(bottom);
            blockChanged = true;
        }
        const int left = sideMargin(m_index, ShownNode::Left);
        const int right = sideMargin(m_index, ShownNode::Right);
        if (format.leftMargin() != left) {
            format.setLeftMargin(left);
            blockChanged = true;
        }
        if (format.rightMargin() != right) {
            format.setRightMargin(right);
            blockChanged = true;
        }
        // A block other than an item gets the list indent, unless it is a reused block that
        // already belongs to the innermost list.
        if (n.id != Tag::Li && m_indent != 0
            && (m_lists.empty() || !m_hasBlock || !m_lists.back().list
                || m_cursor.block().textList() != m_lists.back().list)) {
            format.setIndent(m_indent);
            blockChanged = true;
        }
        if (m_headingLevel) {
            format.setHeadingLevel(m_headingLevel);
            blockChanged = true;
        }
        if (n.blockFormat.propertyCount() > 0) {
            blockChanged = true;
            format.merge(n.blockFormat);
        }
        if (n.charFormat.propertyCount() > 0) {
            charsChanged = true;
            chars.merge(bodyChars(n));
        }
        // pre and nowrap text must not wrap, so the whole block is marked non-breakable.
        if (m_whiteSpace == WhiteSpace::Pre || m_whiteSpace == WhiteSpace::NoWrap) {
            format.setNonBreakableLines(true);
            blockChanged = true;
        }
        // Cells got their background above and the body's went to the frame; other blocks carry
        // theirs on the block format.
        if (n.charFormat.background().style() != Qt::NoBrush && !n.isCell() && m_index != m_bodyWithoutBackground) {
            format.setBackground(n.charFormat.background());
            blockChanged = true;
        }
        if (m_hasBlock) {
            if (blockChanged)
                m_cursor.setBlockFormat(format);
            if (charsChanged)
                m_cursor.setBlockCharFormat(chars);
        } else {
            appendBlock(format, chars);
        }
        // The first item creates the list from its block, and its top margin grows to the list
        // element's if larger. Later items join the existing list.
        if (n.id == Tag::Li && !m_lists.empty()) {
            List& list = m_lists.back();
            if (list.list) {
                list.list->add(m_cursor.block());
            } else {
                list.list = m_cursor.createList(list.format);
                if (const int listTop = topMargin(list.node); listTop > format.topMargin()) {
                    format.setTopMargin(listTop);
                    m_cursor.mergeBlockFormat(format);
                }
            }
            // A reused block may still carry an indent set earlier; it is cleared so only the
            // list's indent applies.
            if (m_hasBlock) {
                QTextBlockFormat noIndent;
                noIndent.setIndent(0);
                m_cursor.mergeBlockFormat(noIndent);
            }
        }
        m_hasBlock = true;
        m_blockTagClosed = false;
        return Next::ThisNode;
    }

    // The body's formats without its background, which went to the document's frame.
    QTextCharFormat bodyChars(const ShownNode& n) const
    {
        if (m_index != m_bodyWithoutBackground)
            return n.charFormat;
        QTextCharFormat chars = n.charFormat;
        chars.clearProperty(QTextFormat::BackgroundBrush);
        return chars;
    }

    static void setAnchorNames(QTextCharFormat& format, const QStringList& names)
    {
        format.setAnchor(true);
        // One name as a text: formats with lists of names are told apart in time of their number.
        if (names.size() == 1)
            format.setProperty(QTextFormat::AnchorName, names.constFirst());
        else
            format.setAnchorNames(names);
    }

    void appendBlock(const QTextBlockFormat& format, QTextCharFormat chars = QTextCharFormat())
    {
        if (!m_namedAnchors.isEmpty()) {
            setAnchorNames(chars, m_namedAnchors);
            m_namedAnchors.clear();
        }
        // Names waiting from an anchor element are put on the new block's char format and are not
        // used again.
        m_cursor.insertBlock(format, chars);
        // White space at the start of a new block is dropped, except in pre and pre-wrap.
        if (m_whiteSpace != WhiteSpace::Pre && m_whiteSpace != WhiteSpace::PreWrap)
            m_spaces = Spaces::Remove;
    }

    // The node's text with its white space collapsed; true when any was written.
    bool appendText()
    {
        // m_spaces decides each white-space character: Remove drops it, Collapse lets one through
        // and then removes, and Preserve (after visible text) writes one. In normal mode "a  b"
        // gives "a b": 'a' sets Preserve, the first space is written and sets Remove, the second
        // is dropped.
        const ShownNode& n = current();
        const int start = m_cursor.position();
        QTextCharFormat format = m_index == m_bodyWithoutBackground ? bodyChars(n) : n.charFormat;
        if (m_whiteSpace == WhiteSpace::Pre || m_whiteSpace == WhiteSpace::PreWrap)
            m_spaces = Spaces::Preserve;
        QString pending;
        pending.reserve(n.text.size());
        // Text is gathered and inserted in runs with one format; each newline or anchor flushes
        // the run.
        const auto flush = [&] {
            if (!pending.isEmpty())
                m_cursor.insertText(pending, format);
            pending.resize(0); // keeps its room
        };
        for (qsizetype i = 0; i < n.text.size();) {
            // One character (a surrogate pair together).
            char32_t c = n.text.at(i).unicode();
            qsizetype length = 1;
            if (QChar::isHighSurrogate(c) && i + 1 < n.text.size() && n.text.at(i + 1).isLowSurrogate()) {
                c = QChar::surrogateToUcs4(n.text.at(i), n.text.at(i + 1));
                length = 2;
            }
            i += length;
            const bool lineEnd = c == u'\n' || c == u'\r';
            // No-break spaces and paragraph separators are not treated as white space here and are
            // always written.
            if (QChar::isSpace(c) && c != QChar::Nbsp && c != QChar::ParagraphSeparator) {
                // In pre-line a line end is never dropped, and below it stays a line end rather
                // than becoming a space.
                if (m_whiteSpace == WhiteSpace::PreLine && lineEnd)
                    m_spaces = Spaces::Preserve;
                if (m_spaces == Spaces::Collapse)
                    m_spaces = Spaces::Remove;
                else if (m_spaces == Spaces::Remove)
                    continue;
                // pre keeps all white space but drops '\r'. pre-wrap keeps it all, and other modes
                // turn it into one space, or a no-break space in nowrap.
                if (m_whiteSpace == WhiteSpace::Pre) {
                    if (c == u'\r')
                        continue;
                } else if (m_whiteSpace != WhiteSpace::PreWrap) {
                    m_spaces = Spaces::Remove;
                    if (m_whiteSpace == WhiteSpace::PreLine && lineEnd)
                        ;
                    else
                        c = m_whiteSpace == WhiteSpace::NoWrap ? char32_t(QChar::Nbsp) : char32_t(u' ');
                }
            } else {
                m_spaces = Spaces::Preserve;
            }
            // A kept line end or paragraph separator starts a new block with the same format. The
            // finished block loses its bottom margin and the new one its top margin, so the
            // element's margins frame the whole run of lines. In pre-line a space before the line
            // end is dropped.
            if (c == u'\n' || c == QChar::ParagraphSeparator) {
                if (m_whiteSpace == WhiteSpace::PreLine && pending.endsWith(' '))
                    pending.chop(1);
                flush();
                QTextBlockFormat block = m_cursor.blockFormat();
                if (block.hasProperty(QTextFormat::BlockBottomMargin)) {
                    QTextBlockFormat withoutBottom = block;
                    withoutBottom.clearProperty(QTextFormat::BlockBottomMargin);
                    m_cursor.setBlockFormat(withoutBottom);
                }
                block.clearProperty(QTextFormat::BlockTopMargin);
                appendBlock(block, m_cursor.charFormat());
            } else if (!m_namedAnchors.isEmpty()) {
                // The names go with the first character; the rest of the text is no anchor
                // then, as in Qt's import.
                flush();
                setAnchorNames(format, m_namedAnchors);
                m_cursor.insertText(QString::fromUcs4(&c, 1), format);
                m_namedAnchors.clear();
                format.clearProperty(QTextFormat::IsAnchor);
                format.clearProperty(QTextFormat::AnchorName);
            } else if (QChar::requiresSurrogates(c)) {
                pending += QChar(QChar::highSurrogate(c));
                pending += QChar(QChar::lowSurrogate(c));
            } else {
                pending += QChar(char16_t(c));
            }
        }
        flush();
        // True whenever the cursor moved, including when only line-end blocks were added.
        return m_cursor.position() != start;
    }

    const std::deque<ShownNode>& m_nodes;
    QTextDocument& m_document;
    QTextCursor m_cursor;
    // Each node's depth below the document, used by closeElements.
    std::vector<int> m_depth;
    int m_index = 0;
    // True while the cursor's block holds nothing yet and the next block element can take it
    // instead of appending one.
    bool m_hasBlock = true;
    // True after an element that ended a block, until block() opens the next one.
    bool m_blockTagClosed = false;
    Spaces m_spaces = Spaces::Remove;
    WhiteSpace m_whiteSpace = WhiteSpace::Normal;
    // The current list level; block indents use it and tables turn it into a left margin.
    int m_indent = 0;
    int m_headingLevel = 0;
    // The body whose background moved to the root frame, or -1.
    int m_bodyWithoutBackground = -1;
    std::vector<List> m_lists;
    std::vector<Table> m_tables;
    QStringList m_namedAnchors;
};

} // namespace writer
} // namespace

void ShownWriter::write(const std::deque<ShownNode>& nodes, QTextDocument& document)
{
    // With no nodes, nothing is written, not even the document node.
    if (nodes.empty())
        return;
    writer::Writer(nodes, document).run();
}
