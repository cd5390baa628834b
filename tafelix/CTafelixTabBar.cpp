#include "CTafelixTabBar.h"

#include <QPainter>

namespace {

// The tab bar reads "&" as a mnemonic marker; a doubled one shows literally.
QString escapeAmpersands(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

CTafelixTabBar::CTafelixTabBar(QWidget* parent) : QTabBar(parent)
{
    setExpanding(false);
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideNone);
    setDrawBase(false);
}

int CTafelixTabBar::InsertItem(int index, const QString& text)
{
    return insertTab(index, escapeAmpersands(text));
}

void CTafelixTabBar::SetItemText(int index, const QString& text)
{
    setTabText(index, escapeAmpersands(text));
}

QString CTafelixTabBar::ItemText(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return tabText(index).replace(QLatin1String("&&"), QLatin1String("&"));
}

void CTafelixTabBar::paintEvent(QPaintEvent* event)
{
    QTabBar::paintEvent(event);
    if (m_headerPainter) {
        QPainter painter(this);
        m_headerPainter(painter);
    }
}
