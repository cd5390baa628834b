#pragma once
// A register page: an invisible window that marks the display area of its tab in its board.
// Elements of the page are created with the page as parent and placed over its area.

#include "CElementWindow.h"

class CTafelixApp;
class CTafelixDlg;

class CTafelixRegisterDlg : public CElementWindow {
public:
    CTafelixRegisterDlg(CTafelixApp& app, CTafelixDlg& board);

    // Copies the record (pParent = the board), creates the page owned by the board and applies
    // its own copy: while the page is not listed yet, texts are only stored.
    bool Create(const CLayoutor_PARAMETERS* rec);
    // chName (tab text), chKurzbezeichnung (stored) and nRegisterPos (moves the tab; the
    // effective position is written back into rec); always placed in the tab area.
    bool SetProperties(CLayoutor_PARAMETERS* rec) override;
    // Pages sit in their board's tab area, not in a tile.
    bool PlaceInTile() override { PlaceInTabArea(); return true; }
    void PlaceInTabArea();

    platform::WindowHandle Board() const { return m_board; }

    // Pages are never shown and take no part in board changes or init complete.
    void OnInitComplete() override {}
    void OnParentLeft() override {}
    void OnParentShown() override {}
    bool TakesPartInBoardChange() const override { return false; }

protected:
    void onDestroy() override;
    void onClose() override;

private:
    CTafelixDlg* BoardDlg() const;
    // Takes the page's tab out of its board (while the board is listed) and the page out of
    // the list, closing the gap in the tab indices.
    void LeaveBoard();
    void MoveTab(int position, CLayoutor_PARAMETERS* rec);

    CTafelixApp& m_app;
    platform::WindowHandle m_board;
};
