/*
 * Runs a register page: a window laid over its board's tab area, with one tab whose index is the
 * page's index under the board in the application's list. The board is held by handle and looked
 * up on each use, so if the board is gone, BoardDlg yields nullptr and the tab work is skipped.
 * SetProperties takes the name (which becomes the tab text), the short name and a new tab
 * position. MoveTab reorders list and tabs together. On close or destroy, LeaveBoard removes the
 * page's tab and its list entry, so the remaining tabs still match the indices.
 */
#include "CTafelixRegisterDlg.h"

#include "CTafelixApp.h"
#include "CTafelixDlg.h"
#include "CTafelixTabBar.h"

#include <algorithm>

using namespace platform;

namespace {
// The page's template size (186 x 95 dialog units of an 8-point dialog font).
constexpr QSize templateSize(279, 154);
} // namespace

CTafelixRegisterDlg::CTafelixRegisterDlg(CTafelixApp& app, CTafelixDlg& board)
    : CElementWindow(app, TileTable::Boards), m_app(app), m_board(board.handle())
{
    resize(templateSize);
}

CTafelixDlg* CTafelixRegisterDlg::BoardDlg() const
{
    return dynamic_cast<CTafelixDlg*>(OverlayWindow::fromHandle(m_board));
}

bool CTafelixRegisterDlg::Create(const CLayoutor_PARAMETERS* rec)
{
    // The board is the parent.
    if (!CreateElement(m_board, rec))
        return false;
    SetProperties(&m_Params);
    return true;
}

bool CTafelixRegisterDlg::SetProperties(CLayoutor_PARAMETERS* rec)
{
    const bool listed = m_app.List().IsWindowRegistered(handle());
    bool changed = false;
    // A field reading "PROPERTIES" leaves the current value unchanged.
    if (rec->chName != "PROPERTIES") {
        m_Params.chName = rec->chName.view();
        if (listed) {
            if (CTafelixDlg* board = BoardDlg())
                board->TabBar().SetItemText(m_app.List().GetWindowIndex(handle()),
                                            QString::fromUtf8(m_Params.chName.c_str()));
        }
        changed = true;
    }
    if (rec->chKurzbezeichnung != "PROPERTIES") {
        m_Params.chKurzbezeichnung = rec->chKurzbezeichnung.view();
        changed = true;
    }
    // A negative position means no move; a page that is not listed is never moved.
    if (rec->nRegisterPos >= 0 && listed) {
        MoveTab(rec->nRegisterPos, rec);
        changed = true;
    }
    // The page is placed again after every call, changed or not.
    PlaceInTabArea();
    return changed;
}

void CTafelixRegisterDlg::MoveTab(int position, CLayoutor_PARAMETERS* rec)
{
    CTafelixDlg* board = BoardDlg();
    if (!board)
        return;
    // The tab to delete is the one at the page's current index.
    const int current = m_app.List().GetWindowIndex(handle());
    // Removing closes the gap, then the page is inserted at the asked position. The index actually
    // taken is read back and written to both the own copy and the caller's record.
    m_app.RemoveWindow(handle());
    board->DeleteTabItem(current);
    m_app.AddWindowAt(handle(), m_board, position);
    const int effective = m_app.List().GetWindowIndex(handle());
    m_Params.nRegisterPos = effective;
    rec->nRegisterPos = effective;
    board->InsertTabItem(effective, QString::fromUtf8(m_Params.chName.c_str()));
    // The tab operations block the signal, so the selection handling is run here by hand.
    board->SelectTabItem(effective);
    board->OnSelChangeTab();
}

void CTafelixRegisterDlg::PlaceInTabArea()
{
    CTafelixDlg* board = BoardDlg();
    if (!board)
        return;
    const QWidget& tabControl = board->TabControl();
    const QRect client = tabControl.rect();
    const QRect item = board->SelectedItemRect();
    const QPoint corner = tabControl.mapToGlobal(QPoint(0, 0));
    // With no selected item, the page starts right at the top of the control.
    const int itemBottom = item.isNull() ? 0 : item.y() + item.height();
    // Example: with a client 300 high, an item bottom of 25 and an edgeY of 2, the page goes 29
    // below the control's corner and is 300 - 25 - 6 = 269 high.
    const int y = corner.y() + itemBottom + 2 * SystemMetrics::edgeY;
    const int height = client.height() - itemBottom - 3 * SystemMetrics::edgeY;
    // The tab control has no buttons style: the page sits inside its border.
    const int x = corner.x() + SystemMetrics::edgeX / 2;
    const int width = client.width() - SystemMetrics::edgeX;
    // The size is clamped at 0 for a control too small to hold the page.
    setScreenGeometry(QRect(x, y, std::max(0, width), std::max(0, height)));
    bringToTop();
}

void CTafelixRegisterDlg::onDestroy()
{
    LeaveBoard();
}

void CTafelixRegisterDlg::onClose()
{
    // A closed page must not leave its tab behind: the tabs would no longer match the indices.
    LeaveBoard();
    CElementWindow::onClose();
}

void CTafelixRegisterDlg::LeaveBoard()
{
    // Tabs are touched only while the board is still listed; the page leaves the list in every
    // case.
    if (m_app.List().IsWindowRegistered(m_board)) {
        if (CTafelixDlg* board = BoardDlg()) {
            const int index = m_app.List().GetWindowIndex(handle());
            if (index >= 0)
                board->DeleteTabItem(index);
            // Tab 0 is selected with the signal blocked, so no report is made; the posted WM_PAINT
            // repaints the board and its header.
            board->SelectTabItem(0);
            postMessage(m_board, WM_PAINT);
        }
    }
    m_app.RemoveWindow(handle());
}
