#pragma once
// The tab row of a board's tab control. Texts are shown literally ("&" is no mnemonic), and
// after the tabs are drawn the board paints the selected tab's header over them.

#include <QString>
#include <QTabBar>

#include <functional>

class QPainter;

class CTafelixTabBar : public QTabBar {
public:
    explicit CTafelixTabBar(QWidget* parent);

    int InsertItem(int index, const QString& text);
    void SetItemText(int index, const QString& text);
    // The item's text as given; empty for an index out of range.
    QString ItemText(int index) const;

    // Painted after the tabs, into the tab bar.
    void SetHeaderPainter(std::function<void(QPainter&)> painter) { m_headerPainter = std::move(painter); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(QPainter&)> m_headerPainter;
};
