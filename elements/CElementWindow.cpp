/*
 * Gives element windows their shared behaviour: a fixed table of tile grids, placing the window in
 * one tile of its owner's client area, applying the common record styles, and showing or hiding
 * the window on calls from the family. Visibility records, init complete and a returning parent
 * page all go through ShowIfReady. ShowIfReady shows the window only once init is no longer
 * pending and the window is active. Destroy and close notices are passed to the family, which
 * keeps the window list.
 */
#include "CElementWindow.h"

#include "CElementWindowFamily.h"

#include <array>

using namespace platform;

namespace {

struct TileGridRow {
    int arrangement;
    int columns;
    int rows;
    bool boards; // boards place themselves in this arrangement too
};

// Each arrangement number equals its tile count, columns times rows. The rows marked without
// boards can be reached only through the Elements table.
constexpr std::array<TileGridRow, 9> tileTable{{
    {1, 1, 1, true},
    {2, 2, 1, true},
    {4, 2, 2, true},
    {6, 3, 2, true},
    {8, 4, 2, true},
    {9, 3, 3, false},
    {10, 5, 2, false},
    {12, 4, 3, false},
    {15, 5, 3, false},
}};

} // namespace

CElementWindow::CElementWindow(CElementWindowFamily& family, TileTable table)
    : m_family(family), m_tileTable(table)
{
}

std::optional<std::pair<int, int>> CElementWindow::TileGrid(TileTable table, int arrangement)
{
    // A linear search. In the Boards table, arrangements 9, 10, 12 and 15 are skipped and give
    // nullopt.
    for (const TileGridRow& row : tileTable) {
        if (row.arrangement == arrangement && (table == TileTable::Elements || row.boards))
            return std::make_pair(row.columns, row.rows);
    }
    return std::nullopt;
}

std::optional<QRect> CElementWindow::TileRect(const QRect& parentClientOnScreen, TileTable table,
                                              int arrangement, int tile)
{
    const auto grid = TileGrid(table, arrangement);
    if (!grid)
        return std::nullopt;
    const auto [columns, rows] = *grid;
    // Tiles are numbered from 1, left to right and then downwards.
    if (tile < 1 || tile > columns * rows)
        return std::nullopt;
    // Integer division: with an 800x600 client area and arrangement 6 (3x2), each tile is 266x300.
    // Tile 5 gives column 4 % 3 = 1 and row 4 / 3 = 1, so it sits at offset (266, 300). The
    // leftover pixels at the right and bottom stay uncovered.
    const int tileWidth = parentClientOnScreen.width() / columns;
    const int tileHeight = parentClientOnScreen.height() / rows;
    const int column = (tile - 1) % columns;
    const int row = (tile - 1) / columns;
    return QRect(parentClientOnScreen.left() + column * tileWidth,
                 parentClientOnScreen.top() + row * tileHeight, tileWidth, tileHeight);
}

bool CElementWindow::CreateElement(WindowHandle parent, const CLayoutor_PARAMETERS* rec)
{
    if (!rec)
        return false;
    CLayoutor_PARAMETERS::Copy(&m_Params, rec);
    m_Params.pParent = parent;
    m_family.SetAppName(rec->pszAppName);
    return create(parent);
}

bool CElementWindow::PlaceInTile()
{
    // Without the owner's client rectangle on screen there is no tile to place into.
    const auto parentClient = OverlayWindow::screenClientRectOf(owner());
    if (!parentClient)
        return false;
    const auto tile = TileRect(*parentClient, m_tileTable, m_Params.nArrangement, m_Params.nGraficElementNo);
    if (!tile)
        return false;
    setScreenGeometry(*tile);
    bringToTop();
    LayoutControls();
    return true;
}

bool CElementWindow::ApplyCommonStyles(const CLayoutor_PARAMETERS& rec, int which)
{
    bool changed = false;
    // A field is applied only when rec gives a value for it: arrangement and tile number from 1,
    // the other fields from 0. Lower values leave the copy and the window untouched, so a record
    // can change one style alone.
    if (which & StyleArrangement) {
        if (rec.nArrangement >= 1) {
            m_Params.nArrangement = rec.nArrangement;
            changed = true;
        }
        if (rec.nGraficElementNo >= 1) {
            m_Params.nGraficElementNo = rec.nGraficElementNo;
            changed = true;
        }
    }
    if ((which & StyleVisible) && rec.nVisible >= 0) {
        m_Params.nVisible = rec.nVisible;
        // Any visibility above 0 makes the window active, but it stays hidden while init is
        // pending, because ShowIfReady checks that first.
        m_bActive = rec.nVisible > 0;
        if (m_bActive)
            ShowIfReady();
        else
            hide();
        changed = true;
    }
    if ((which & StyleTitle) && rec.nTitle >= 0) {
        m_Params.nTitle = rec.nTitle;
        changed = ApplyTitle(rec.nTitle) || changed;
    }
    if ((which & StyleFrame) && rec.nFrame >= 0) {
        m_Params.nFrame = rec.nFrame;
        ApplyFrame(rec.nFrame);
        changed = changed || rec.nFrame != 0; // stripping the frame is no change of its own
    }
    if ((which & StyleSysMenu) && rec.nSysMenue >= 0) {
        m_Params.nSysMenue = rec.nSysMenue;
        if (rec.nSysMenue == 0)
            modifyStyle(WS_SYSMENU, 0);
        else
            modifyStyle(0, WS_SYSMENU);
        changed = true;
    }
    return changed;
}

bool CElementWindow::ApplyTitle(int nTitle)
{
    if (nTitle == 0) {
        modifyStyle(WS_CAPTION, 0);
    } else {
        WindowStyle s = windowStyle();
        s.modify(WS_THICKFRAME | WS_BORDER, WS_CAPTION | DS_MODALFRAME);
        s.modifyEx(WS_EX_WINDOWEDGE, WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE);
        setWindowStyle(s);
    }
    return true;
}

void CElementWindow::ApplyFrame(int nFrame)
{
    WindowStyle s = windowStyle();
    // The frame bits are cleared first so that switching between frame kinds does not pile them
    // up, and a caption the window already had is set again.
    const bool hadCaption = s.hasCaption();
    s.modify(WS_CAPTION | WS_THICKFRAME | DS_MODALFRAME, hadCaption ? WS_CAPTION : 0);
    s.modifyEx(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE, 0);
    // nFrame 0 keeps the bare stripped style, and every value from 4 upward gives the same plain
    // border.
    if (nFrame == 1) {
        s.modify(0, WS_DLGFRAME | DS_MODALFRAME);
        s.modifyEx(0, WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE);
    } else if (nFrame == 2) {
        s.modifyEx(0, WS_EX_CLIENTEDGE);
    } else if (nFrame == 3) {
        s.modifyEx(0, WS_EX_DLGMODALFRAME);
    } else if (nFrame >= 4) {
        s.modify(0, WS_BORDER);
    }
    setWindowStyle(s);
}

void CElementWindow::ShowIfReady()
{
    if (m_bInitPending || !m_bActive || isDestroyed())
        return;
    // Placing before showing makes the window appear straight in its tile and on top.
    PlaceInTile();
    show();
}

void CElementWindow::OnInitComplete()
{
    m_bInitPending = false;
    ShowIfReady();
}

void CElementWindow::OnParentLeft()
{
    hide();
    m_bActive = false;
}

void CElementWindow::OnParentShown()
{
    // With the default ShowsWithParent, a window hidden by a record with nVisible 0 stays hidden
    // when its page comes back.
    if (!ShowsWithParent())
        return;
    m_bActive = true;
    ShowIfReady();
}

void CElementWindow::onDestroy()
{
    // Keeps destroyed handles out of the family's list.
    m_family.RemoveWindow(handle());
}

void CElementWindow::onClose()
{
    // The window is only hidden and taken off the list, not destroyed.
    m_family.OnWindowClosedByUser(*this);
}
