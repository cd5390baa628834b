#pragma once
// Tafelix's application object: the window list of boards and pages with their tab indices,
// the library-wide owner window, and destruction level by level with a report per window.

#include "CElementWindowFamily.h"

class CTafelixDlg;

class CTafelixApp : public CElementWindowFamily {
public:
    CTafelixApp();

    // The owner window of the board created last; board changes and destructions report to it.
    platform::WindowHandle OwnerWindow() const { return m_ownerWnd; }
    void SetOwnerWindow(platform::WindowHandle owner) { m_ownerWnd = owner; }

    // A listed board; nullptr for a page, another library's window or a dead one.
    CTafelixDlg* FindBoard(platform::WindowHandle window) const;

    // Boards enter at tab index 0; pages keep their tab indices dense.
    bool AddWindow(platform::WindowHandle window, platform::WindowHandle parent) override;
    bool AddWindowAt(platform::WindowHandle window, platform::WindowHandle parent, int index);
    bool RemoveWindow(platform::WindowHandle window) override;

    bool DestroyWindows(platform::WindowHandle window, platform::WindowHandle parent) override;

private:
    void DestroyAndReport(platform::WindowHandle window);
    bool DestroyLevels(platform::WindowHandle parent);

    platform::WindowHandle m_ownerWnd;
};

// The one application object of the library.
CTafelixApp& TafelixApp();
