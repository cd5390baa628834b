#pragma once
// The tabs of a board's tab control, in as many rows as the board's width needs (a
// multi-line tab control): tabs fill a row in order and wrap to the next; with more than one
// row each row is stretched to the full width. The row of the selected tab is always the one
// next to the page (the lowest); the rows turn round to bring it there, keeping their order.
// Texts are shown literally ("&" is no mnemonic), and after the tabs are drawn the board
// paints the selected tab's header over them.

#include <QString>
#include <QHash>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;

class CTafelixTabBar : public QWidget {
    Q_OBJECT

public:
    explicit CTafelixTabBar(QWidget* parent);

    int InsertItem(int index, const QString& text);
    void SetItemText(int index, const QString& text);
    // The item's text as given; empty for an index out of range.
    QString ItemText(int index) const;

    int count() const { return static_cast<int>(m_texts.size()); }
    // The text as the tab holds it ("&" doubled).
    QString tabText(int index) const;
    void removeTab(int index);
    int currentIndex() const { return m_current; }
    // Selects the tab and emits currentChanged when the selection changes.
    void setCurrentIndex(int index);
    // The tab's rectangle in the bar's coordinates; empty for an index out of range.
    QRect tabRect(int index) const;

    // The number of rows and the bar's height at a width.
    int RowCount(int width) const;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    // The height of one row of tabs.
    int RowHeight() const;

    // Painted after the tabs, into the tab bar.
    void SetHeaderPainter(std::function<void(QPainter&)> painter) { m_headerPainter = std::move(painter); }
    // Called when the number of rows (and so the bar's height) may have changed.
    void SetRowsChangedHandler(std::function<void()> handler) { m_rowsChanged = std::move(handler); }

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The tabs of each row in order, row 0 first, for a width.
    std::vector<std::vector<int>> Rows(int width) const;
    QSize TabSize(int index) const;
    QSize MeasureTab(const QString& tabText) const;
    void Relayout();
    void ItemsChanged();

    std::vector<QString> m_texts;
    std::vector<QRect> m_rects;
    // Tab sizes by text for the current font and style: every change of the tabs lays out all
    // of them again, and measuring a text means shaping it.
    mutable QHash<QString, QSize> m_tabSizes;
    int m_current = -1;
    std::function<void(QPainter&)> m_headerPainter;
    std::function<void()> m_rowsChanged;
};
