#pragma once
// The common base of every element window (board, register page, chart, panel): an overlay
// window that keeps its own copy of the record, the init-pending and active flags, applies the
// common styles of a record and places itself in a tile of its parent's client area.
//
// Usage (a chart, say):
//   class CPlotwerkDlg : public CElementWindow {
//   public:
//       explicit CPlotwerkDlg(CElementWindowFamily& f) : CElementWindow(f, TileTable::Elements) {}
//       bool Create(platform::WindowHandle parent, const CLayoutor_PARAMETERS* rec) {
//           if (!CreateElement(parent, rec)) return false;   // copy, pParent, app name, hidden
//           ... build controls; SetProperties(&Params()) ...
//       }
//       bool SetProperties(CLayoutor_PARAMETERS* rec) override {
//           bool changed = ApplyCommonStyles(*rec, AllCommonStyles);
//           ... own fields ...
//           PlaceInTile();  return changed;
//       }
//       void LayoutControls() override { ... use clientRect() ... }
//   };
// Destroy with destroyWindow(); the WM_DESTROY handler (onDestroy) takes the window out of its
// library's list. A window closed by the user leaves the list and is hidden; its owner's
// destruction removes it for good.

#include "CLayoutor_PARAMETERS.h"
#include "platform/OverlayWindow.h"

#include <QRect>

#include <optional>
#include <utility>

class CElementWindowFamily;

class CElementWindow : public platform::OverlayWindow {
public:
    // Which arrangements a window places itself in: boards know 1, 2, 4, 6, 8; charts and
    // panels all nine.
    enum class TileTable { Boards, Elements };
    // The common styles of a record (combine with |).
    enum CommonStyles {
        StyleArrangement = 1, // nArrangement and nGraficElementNo
        StyleVisible = 2,     // nVisible
        StyleTitle = 4,       // nTitle
        StyleFrame = 8,       // nFrame
        StyleSysMenu = 16,    // nSysMenue
        BoardStyles = StyleArrangement | StyleVisible | StyleFrame,
        AllCommonStyles = 31,
    };

    CElementWindow(CElementWindowFamily& family, TileTable table);

    CLayoutor_PARAMETERS& Params() { return m_Params; }
    const CLayoutor_PARAMETERS& Params() const { return m_Params; }
    CElementWindowFamily& Family() const { return m_family; }
    bool IsInitPending() const { return m_bInitPending; }
    bool IsActive() const { return m_bActive; }

    // Applies a record; returns whether anything changed. rec may be written back to.
    virtual bool SetProperties(CLayoutor_PARAMETERS* rec) = 0;
    // Places the window in its tile of the parent's client area (at the top of the z-order,
    // then LayoutControls); false, and nothing moves, for an arrangement or tile the table lacks.
    virtual bool PlaceInTile();
    virtual void LayoutControls() {}

    // The family's calls. Init complete: clear init pending, show (placed) if active.
    virtual void OnInitComplete();
    // The parent page was left: hide and clear the active flag.
    virtual void OnParentLeft();
    // The parent page is shown again: when ShowsWithParent(), set active and, unless init is
    // pending, place in the tile and show.
    virtual void OnParentShown();
    // Whether the window comes back with its page: a stored nVisible other than 0, so a chart or
    // panel whose visibility was never set (-1) does not stay away once its page was left.
    virtual bool ShowsWithParent() const { return m_Params.nVisible != 0; }
    // Whether board changes reach this window at all (register pages say no).
    virtual bool TakesPartInBoardChange() const { return true; }

    // The tile grid (columns, rows) of an arrangement in a table; nullopt when it lacks it.
    static std::optional<std::pair<int, int>> TileGrid(TileTable table, int arrangement);
    // The tile rectangle in screen coordinates; nullopt for an arrangement or tile outside.
    static std::optional<QRect> TileRect(const QRect& parentClientOnScreen, TileTable table,
                                         int arrangement, int tile);

protected:
    // Copies the record (pParent set to parent), sets the library's application name from
    // pszAppName and creates the window hidden, owned by parent. False when parent is dead.
    bool CreateElement(platform::WindowHandle parent, const CLayoutor_PARAMETERS* rec);
    // Applies the chosen common styles of rec to the copy and the window; whether any counted.
    bool ApplyCommonStyles(const CLayoutor_PARAMETERS& rec, int which);
    // Places in the tile and shows, unless init is pending or the window is not active.
    void ShowIfReady();

    void onDestroy() override;
    void onClose() override;

    CLayoutor_PARAMETERS m_Params;
    bool m_bInitPending = true;
    bool m_bActive = true;

private:
    bool ApplyTitle(int nTitle);
    void ApplyFrame(int nFrame);

    CElementWindowFamily& m_family;
    TileTable m_tileTable;
};
