/*
 * Draws a multi-row tab strip as a plain widget that stores the tab texts, the current index and
 * one rectangle per tab itself, and draws each tab through the style. Each change to the texts,
 * and each font or style change, goes through ItemsChanged. ItemsChanged recomputes the rectangles
 * in Relayout, repaints, and calls the rows-changed handler so the owner can ask heightForWidth
 * again. Rows wraps the tabs by their measured widths. Relayout turns the rows so that the
 * selected tab's row is the lowest, and stretches the rows when there is more than one. Measured
 * sizes are cached by text and dropped when the font or style changes.
 */
#include "CTafelixTabBar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>

#include <algorithm>

namespace {

// The style draws "&" as a mnemonic marker; a doubled one shows literally.
QString escapeAmpersands(QString text)
{
    // Each "&" becomes "&&", so "A&B" is stored as "A&&B"; ItemText turns it back.
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

CTafelixTabBar::CTafelixTabBar(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    // A fixed vertical policy with height-for-width makes a layout size the bar through
    // heightForWidth at its actual width, rather than through a single size hint.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int CTafelixTabBar::InsertItem(int index, const QString& text)
{
    // An out-of-range index is clamped rather than rejected. With 3 tabs, index 9 appends at 3 and
    // -1 inserts at 0; the clamped index is returned.
    index = std::clamp(index, 0, count());
    m_texts.insert(m_texts.begin() + index, escapeAmpersands(text));
    // As a tab control: the first tab becomes the selection; later ones keep it on its tab.
    if (m_current < 0)
        m_current = 0;
    else if (index <= m_current)
        ++m_current;
    // No currentChanged is emitted here, even when the first tab moves the selection from -1 to 0.
    ItemsChanged();
    return index;
}

void CTafelixTabBar::SetItemText(int index, const QString& text)
{
    if (index < 0 || index >= count())
        return;
    // The size cache needs no update, because TabSize looks sizes up by the new text.
    m_texts[static_cast<std::size_t>(index)] = escapeAmpersands(text);
    ItemsChanged();
}

QString CTafelixTabBar::ItemText(int index) const
{
    return tabText(index).replace(QLatin1String("&&"), QLatin1String("&"));
}

QString CTafelixTabBar::tabText(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return m_texts[static_cast<std::size_t>(index)];
}

void CTafelixTabBar::removeTab(int index)
{
    if (index < 0 || index >= count())
        return;
    m_texts.erase(m_texts.begin() + index);
    // Trace with tabs 0..3 and current 2. Removing 1 moves current to 1, the same tab. Removing 2
    // keeps current 2, now the next tab. With tabs 0..2 and current 2, removing 2 gives 1.
    // Removing the only tab gives -1.
    const int before = m_current;
    if (count() == 0)
        m_current = -1;
    else if (index < m_current || m_current >= count())
        --m_current;
    ItemsChanged();
    // The signal is also sent when the index number stays the same but the selected tab itself was
    // removed.
    if (m_current != before || index == before)
        emit currentChanged(m_current);
}

void CTafelixTabBar::setCurrentIndex(int index)
{
    // Out-of-range indices and reselecting the current tab are ignored, so -1 cannot be set here.
    if (index < 0 || index >= count() || index == m_current)
        return;
    m_current = index;
    // A relayout is needed because the selected tab's row must move to the bottom; the row count
    // does not change, so the rows-changed handler is not called.
    Relayout();
    update();
    emit currentChanged(index);
}

QRect CTafelixTabBar::tabRect(int index) const
{
    // The rectangles are the ones from the last Relayout.
    if (index < 0 || index >= static_cast<int>(m_rects.size()))
        return {};
    return m_rects[static_cast<std::size_t>(index)];
}

QSize CTafelixTabBar::TabSize(int index) const
{
    // Equal texts share one cache entry. TabSize(-1) measures the empty text.
    const QString text = tabText(index);
    const auto known = m_tabSizes.constFind(text);
    if (known != m_tabSizes.constEnd())
        return *known;
    const QSize size = MeasureTab(text);
    m_tabSizes.insert(text, size);
    return size;
}

QSize CTafelixTabBar::MeasureTab(const QString& tabText) const
{
    const QFontMetrics metrics(font());
    QStyleOptionTab option;
    option.initFrom(this);
    option.shape = QTabBar::RoundedNorth;
    option.text = tabText;
    // TextShowMnemonic measures a doubled "&" as the single "&" that is drawn.
    const QSize text = metrics.size(Qt::TextShowMnemonic, option.text);
    const int hspace = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
    const int vspace = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
    // The height is at least the font's line height, so the empty text used by RowHeight still
    // gives a full row.
    const QSize contents(text.width() + hspace, std::max(text.height(), metrics.height()) + vspace);
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, this);
}

int CTafelixTabBar::RowHeight() const
{
    // Every row uses this one height, the height of a tab with no text.
    return TabSize(-1).height();
}

std::vector<std::vector<int>> CTafelixTabBar::Rows(int width) const
{
    std::vector<std::vector<int>> rows;
    int used = 0;
    // Example at width 100 with tabs 60, 50 and 30 wide: row 0 holds [0]; 60+50 exceeds 100, so
    // row 1 holds [1, 2] (80). No tabs gives no rows.
    for (int i = 0; i < count(); ++i) {
        const int tab = TabSize(i).width();
        // A tab that does not fit begins a new row; a row takes at least one tab.
        if (rows.empty() || (used + tab > width && !rows.back().empty())) {
            rows.emplace_back();
            used = 0;
        }
        rows.back().push_back(i);
        used += tab;
    }
    return rows;
}

int CTafelixTabBar::RowCount(int width) const
{
    return static_cast<int>(Rows(width).size());
}

int CTafelixTabBar::heightForWidth(int width) const
{
    // With no tabs, the height is still one row.
    return std::max(1, RowCount(width)) * RowHeight();
}

void CTafelixTabBar::Relayout()
{
    const int width = this->width();
    const std::vector<std::vector<int>> rows = Rows(width);
    const int rowCount = static_cast<int>(rows.size());
    const int rowHeight = RowHeight();
    m_rects.assign(static_cast<std::size_t>(count()), QRect());
    // The rows turn round until the selected tab's row is the lowest.
    int selectedRow = rowCount - 1;
    for (int r = 0; r < rowCount; ++r)
        if (std::find(rows[r].begin(), rows[r].end(), m_current) != rows[r].end())
            selectedRow = r;
    for (int r = 0; r < rowCount; ++r) {
        const int line = ((r - selectedRow - 1) % rowCount + rowCount) % rowCount;
        int natural = 0;
        for (int i : rows[r])
            natural += TabSize(i).width();
        // With several rows each row fills the width, its extra shared among its tabs.
        const int extra = rowCount > 1 ? std::max(0, width - natural) : 0;
        const int tabs = static_cast<int>(rows[r].size());
        int x = 0;
        for (int k = 0; k < tabs; ++k) {
            const int i = rows[r][static_cast<std::size_t>(k)];
            // The remainder goes one pixel each to the first tabs; an extra of 10 over 3 tabs
            // gives 4, 3 and 3.
            const int share = extra / tabs + (k < extra % tabs ? 1 : 0);
            // The width is cut to what is left of the bar, and is at least 1, so a single tab
            // wider than the bar ends at its edge.
            const int w = std::min(TabSize(i).width() + share, std::max(width - x, 1));
            m_rects[static_cast<std::size_t>(i)] = QRect(x, line * rowHeight, w, rowHeight);
            x += w;
        }
    }
}

void CTafelixTabBar::ItemsChanged()
{
    Relayout();
    update();
    if (m_rowsChanged)
        m_rowsChanged();
}

void CTafelixTabBar::resizeEvent(QResizeEvent* event)
{
    // The rows-changed handler is not called here, only the rectangles are recomputed.
    QWidget::resizeEvent(event);
    Relayout();
}

void CTafelixTabBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Cached sizes depend on the font and the style, so they are measured again.
        m_tabSizes.clear();
        ItemsChanged();
    }
}

void CTafelixTabBar::mousePressEvent(QMouseEvent* event)
{
    // Only the left button is handled. A left click outside every tab is not passed on to the base
    // class.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    for (int i = 0; i < count(); ++i) {
        if (tabRect(i).contains(point)) {
            // Clicking the current tab does nothing, because setCurrentIndex ignores it.
            setCurrentIndex(i);
            return;
        }
    }
}

void CTafelixTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const auto drawTab = [&](int i) {
        QStyleOptionTab option;
        option.initFrom(this);
        option.shape = QTabBar::RoundedNorth;
        option.rect = tabRect(i);
        option.text = tabText(i);
        // Every tab is drawn as row 0 in the middle position, whatever its real row, so the style
        // draws all tabs alike.
        option.row = 0;
        option.position = QStyleOptionTab::Middle;
        // initFrom sets the state from the widget, so the selected flag is set or cleared
        // explicitly for each tab.
        if (i == m_current)
            option.state |= QStyle::State_Selected;
        else
            option.state &= ~QStyle::State_Selected;
        style()->drawControl(QStyle::CE_TabBarTab, &option, &painter, this);
    };
    // The selected tab last, so that it lies over its neighbours.
    for (int i = 0; i < count(); ++i)
        if (i != m_current)
            drawTab(i);
    if (m_current >= 0)
        drawTab(m_current);
    // The first painter is ended before the header painter opens, since a widget allows only one
    // active painter at a time.
    painter.end();
    if (m_headerPainter) {
        QPainter header(this);
        m_headerPainter(header);
    }
}
