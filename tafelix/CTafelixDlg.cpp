/*
 * Runs a board: one tab control fills the client area, with a tab bar across the top and the
 * selected register page placed beneath it. Tab operations made by the code block the bar's
 * signal. Only a selection by the user reaches OnSelChangeTab, which places the page, reports the
 * change and starts a 1 ms one-shot timer. When that timer fires, a WM_PAINT is posted, and it
 * repaints both the board and the bar. The tab header is painted through OnPaint, using the
 * largest font height that fits the selected tab.
 */
#include "CTafelixDlg.h"

#include "CTafelixApp.h"
#include "CTafelixRegisterDlg.h"
#include "CTafelixTabBar.h"
#include "Tafelix.h"
#include "platform/Colour.h"
#include "platform/WindowTimers.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QSignalBlocker>

using namespace platform;

namespace {

// The board's template size (395 x 209 dialog units of an 8-point dialog font).
constexpr QSize templateSize(593, 340);
// The header shows at most this many characters of the tab text.
constexpr int headerTextLimit = 195;

QFont headerFont(int height)
{
    QFont font(QStringLiteral("Arial"));
    font.setWeight(QFont::Bold);
    Colour::applyFontHeight(font, height);
    return font;
}

} // namespace

CTafelixDlg::CTafelixDlg(CTafelixApp& app) : CElementWindow(app, TileTable::Boards), m_app(app)
{
    resize(templateSize);
    m_tabControl = new QWidget(this);
    m_tabBar = new CTafelixTabBar(m_tabControl);
    // The bar paints the header through the board; when its row count changes, the board refits
    // the bar.
    m_tabBar->SetHeaderPainter([this](QPainter& painter) { OnPaint(painter); });
    m_tabBar->SetRowsChangedHandler([this] { FitTabBar(); });
    // Only a selection by the user runs the handling from here; our own changes block it.
    QObject::connect(m_tabBar, &CTafelixTabBar::currentChanged, m_tabBar, [this](int) { OnSelChangeTab(); });
}

bool CTafelixDlg::Create(WindowHandle parent, const CLayoutor_PARAMETERS* rec)
{
    if (!CreateElement(parent, rec))
        return false;
    // The owner in the record becomes the library-wide owner, so the board created last decides
    // where library reports go.
    m_app.SetOwnerWindow(rec->pOwnerWnd);
    // Dialog initialisation: no frame styles, the own copy applied, placed in the tile.
    m_Params.nFrame = 0;
    SetProperties(&m_Params);
    LayoutControls();
    return true;
}

bool CTafelixDlg::SetProperties(CLayoutor_PARAMETERS* rec)
{
    const bool changed = ApplyCommonStyles(*rec, BoardStyles);
    PlaceInTile();
    return changed;
}

QRect CTafelixDlg::ControlRect(int w, int h, int sx, int sy, int cx, int cy)
{
    // Worked example with the template client area of 593 x 340, size 1000, 1000 and centre 0, 0:
    // left = 0 + 296 - 296 = 0, top = 0 + 170 - 170 = 0, size 593 x 340, so the control fills the
    // client area. The integer divisions round towards zero.
    const int left = (cx * w / 2000) + w / 2 - (sx * (w / 2) / 1000);
    const int top = (cy * h / -2000) + h / 2 - (sy * (h / 2) / 1000);
    return QRect(left, top, sx * w / 1000, sy * h / 1000);
}

void CTafelixDlg::LayoutControls()
{
    const QRect client = clientRect();
    m_tabControl->setGeometry(ControlRect(client.width(), client.height(), 1000, 1000, 0, 0)
                                  .translated(client.topLeft()));
    FitTabBar();
}

void CTafelixDlg::FitTabBar()
{
    // The tab rows take what the width needs; the page area below shrinks by their height.
    const QRect bar(0, 0, m_tabControl->width(), m_tabBar->heightForWidth(m_tabControl->width()));
    // Unchanged geometry returns early, so neither a repaint nor a page move happens.
    if (m_tabBar->geometry() == bar)
        return;
    m_tabBar->setGeometry(bar);
    update();
    // The page area's height changed with the bar, so the selected page is placed again.
    if (auto* pageDlg = dynamic_cast<CTafelixRegisterDlg*>(m_app.Find(SelectedPage())))
        pageDlg->PlaceInTabArea();
}

WindowHandle CTafelixDlg::SelectedPage() const
{
    const int selected = m_tabBar->currentIndex();
    // The tab index is looked up as the page's index under this board in the list, so tabs and
    // list indices must stay in step.
    return selected < 0 ? WindowHandle() : m_app.List().FindWindowByIndex(handle(), selected);
}

void CTafelixDlg::InsertTabItem(int index, const QString& text)
{
    {
        // The inner scope ends the blocker right after the insertion.
        QSignalBlocker block(m_tabBar);
        m_tabBar->InsertItem(index, text);
    }
}

void CTafelixDlg::DeleteTabItem(int index)
{
    QSignalBlocker block(m_tabBar);
    m_tabBar->removeTab(index);
}

void CTafelixDlg::SelectTabItem(int index)
{
    QSignalBlocker block(m_tabBar);
    m_tabBar->setCurrentIndex(index);
}

QRect CTafelixDlg::SelectedItemRect() const
{
    const int selected = m_tabBar->currentIndex();
    // The tab rectangle is shifted by the bar's position into tab-control coordinates.
    return selected < 0 ? QRect() : m_tabBar->tabRect(selected).translated(m_tabBar->pos());
}

void CTafelixDlg::StartRepaintTimer()
{
    WindowTimers::set(handle(), IDT_REPAINT_HEADER, 1);
}

void CTafelixDlg::OnSelChangeTab()
{
    StartRepaintTimer();
    const WindowHandle page = SelectedPage();
    if (!page)
        return;
    if (auto* pageDlg = dynamic_cast<CTafelixRegisterDlg*>(m_app.Find(page)))
        pageDlg->PlaceInTabArea();
    // This report goes to the board's own record owner, with the page shown before as the first
    // parameter; the page is then remembered for the next report.
    postMessage(m_Params.pOwnerWnd, WM_TAFELIX_BOARD_CHANGED, m_lastShownPage.toParam(), page.toParam());
    m_lastShownPage = page;
}

void CTafelixDlg::ReportToLibraryOwner(WindowHandle left, WindowHandle shown)
{
    // This reports to the library-wide owner, which can differ from the board's own owner.
    postMessage(m_app.OwnerWindow(), WM_TAFELIX_BOARD_CHANGED, left.toParam(), shown.toParam());
}

void CTafelixDlg::OnParentLeft()
{
    hide();
    // When the board is hidden, a selected page is reported as left, with a null page shown.
    m_bActive = false;
    if (const WindowHandle page = SelectedPage())
        ReportToLibraryOwner(page, {});
}

void CTafelixDlg::OnParentShown()
{
    // The board's own nVisible is not consulted.
    if (!m_bInitPending) {
        PlaceInTile();
        OnSelChangeTab();
        show();
    }
    m_bActive = true;
    if (const WindowHandle page = SelectedPage())
        ReportToLibraryOwner({}, page);
}

bool CTafelixDlg::windowMessage(WindowMessageEvent& message)
{
    // WM_PAINT is consumed here and turned into repaints of both the board and the tab bar.
    if (message.message().message == WM_PAINT) {
        update();
        m_tabBar->update();
        return true;
    }
    return CElementWindow::windowMessage(message);
}

void CTafelixDlg::onDestroy()
{
    WindowTimers::kill(handle(), IDT_REPAINT_HEADER);
    // Pages are closed first, then the board leaves the list.
    m_app.List().CloseChildWindows(handle());
    m_app.RemoveWindow(handle());
}

void CTafelixDlg::onClose()
{
    // Closed, not destroyed: the board leaves the list as on destruction, its pages with it,
    // and hides.
    m_app.List().CloseChildWindows(handle());
    CElementWindow::onClose();
}

void CTafelixDlg::onTimer(std::uintptr_t id)
{
    // Only the header timer is handled; any other id is ignored.
    if (id != IDT_REPAINT_HEADER)
        return;
    postMessage(handle(), WM_PAINT);
    // The timer is killed right after it fires, so it runs once per start.
    WindowTimers::kill(handle(), IDT_REPAINT_HEADER);
}

void CTafelixDlg::onActivationChanged(bool)
{
    // The id is kept only when the timer could be set, and 0 otherwise; RepaintTimerId reports it.
    m_nTimerId = WindowTimers::set(handle(), IDT_REPAINT_HEADER, 1) ? IDT_REPAINT_HEADER : 0;
}

int CTafelixDlg::HeaderFontHeight(const QString& text, const QSize& rect)
{
    const auto fits = [&](int height) {
        const QFontMetrics metrics(headerFont(height));
        return metrics.horizontalAdvance(text) <= rect.width() && metrics.height() <= rect.height();
    };
    if (fits(16))
        return 16;
    // One unit smaller at a time, down to nothing: a tiny header shows no text.
    for (int height = -static_cast<int>(0.82 * rect.height()); height < 0; ++height) {
        if (fits(height))
            return height;
    }
    return 0;
}

void CTafelixDlg::OnPaint(QPainter& painter)
{
    const int selected = m_tabBar->currentIndex();
    if (selected < 0)
        return;
    // The tab rectangle is shrunk by half the edge size on each side.
    const QRect item = m_tabBar->tabRect(selected).adjusted(
        SystemMetrics::edgeX / 2, SystemMetrics::edgeY / 2, -SystemMetrics::edgeX / 2, -SystemMetrics::edgeY / 2);
    const QString text = m_tabBar->ItemText(selected).left(headerTextLimit);
    // The area is filled white even when no text fits.
    painter.fillRect(item, Qt::white);
    const int height = HeaderFontHeight(text, item.size());
    if (height == 0)
        return;
    painter.setFont(headerFont(height));
    painter.setPen(Qt::black);
    painter.setBackground(Qt::white);
    painter.drawText(item, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
}

void CTafelixDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintFrame(painter);
    // The tab control's display area below the tab row.
    QRect pane = m_tabControl->geometry();
    // The pane begins below the tab rows.
    pane.setTop(pane.top() + m_tabBar->height());
    // Below 2 pixels, there is no room for a border.
    if (pane.width() < 2 || pane.height() < 2)
        return;
    // One pixel is taken off so the right and bottom lines fall inside the pane.
    pane.adjust(0, 0, -1, -1);
    // Light lines on the top and left and dark ones on the bottom and right give a raised border.
    painter.setPen(palette().light().color());
    painter.drawLine(pane.topLeft(), pane.topRight());
    painter.drawLine(pane.topLeft(), pane.bottomLeft());
    painter.setPen(palette().dark().color());
    painter.drawLine(pane.bottomLeft(), pane.bottomRight());
    painter.drawLine(pane.topRight(), pane.bottomRight());
}
