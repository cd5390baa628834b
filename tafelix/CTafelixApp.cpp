/*
 * Keeps Tafelix's window list and takes windows down. The add and remove calls forward to the
 * list: a board enters at index 0, and a removal closes the gap, so indices stay dense.
 * DestroyWindows destroys one window with all its descendants, only the descendants of a parent,
 * or every listed window. Each destroyed window leaves the list and is reported to the owner
 * window with a posted message carrying its handle.
 */
#include "CTafelixApp.h"

#include "CTafelixDlg.h"
#include "Tafelix.h"

using platform::WindowHandle;

CTafelixApp::CTafelixApp() : CElementWindowFamily(20, SetResult::LastReport, "Tafelix") {}

CTafelixApp& TafelixApp()
{
    static CTafelixApp app;
    return app;
}

CTafelixDlg* CTafelixApp::FindBoard(WindowHandle window) const
{
    // A window that is found but is not a board gives nullptr through the cast.
    return dynamic_cast<CTafelixDlg*>(Find(window));
}

bool CTafelixApp::AddWindow(WindowHandle window, WindowHandle parent)
{
    return m_WindowList.AddWindowAt(window, parent, 0);
}

bool CTafelixApp::AddWindowAt(WindowHandle window, WindowHandle parent, int index)
{
    return m_WindowList.AddWindowAt(window, parent, index);
}

bool CTafelixApp::RemoveWindow(WindowHandle window)
{
    return m_WindowList.RemoveWindowClosingGap(window);
}

void CTafelixApp::DestroyAndReport(WindowHandle window)
{
    if (auto* overlay = platform::OverlayWindow::fromHandle(window))
        overlay->destroyWindow();
    // A listed window that went without its destroy handler leaves the list here.
    RemoveWindow(window);
    // Posted, not sent: the owner handles the report later; the handle goes as the second
    // parameter.
    platform::postMessage(m_ownerWnd, WM_TAFELIX_WINDOW_DESTROYED, 0, window.toParam());
}

bool CTafelixApp::DestroyLevels(WindowHandle parent)
{
    // The snapshot keeps the tree as it was: windows taken down with their owner are still
    // found (and reported) on their level.
    const auto snapshot = m_WindowList.Entries();
    std::vector<CElementWindowList::Entry> level;
    for (const auto& entry : snapshot) {
        if (entry.parent == parent)
            level.push_back(entry);
    }
    bool any = false;
    // Breadth first: each pass destroys one level and collects that level's children from the
    // snapshot. Example: parent P with board B, whose pages are X and Y; the first pass destroys
    // B, the second X and Y, and the third finds nothing.
    while (!level.empty()) {
        std::vector<CElementWindowList::Entry> next;
        for (const auto& entry : level) {
            DestroyAndReport(entry.window);
            any = true;
            for (const auto& candidate : snapshot) {
                if (candidate.parent == entry.window)
                    next.push_back(candidate);
            }
        }
        level = std::move(next);
    }
    return any;
}

bool CTafelixApp::DestroyWindows(WindowHandle window, WindowHandle parent)
{
    // A window and a parent together are refused.
    if (window && parent)
        return false;
    if (window) {
        if (!m_WindowList.IsWindowRegistered(window))
            return false;
        DestroyAndReport(window);
        // The window goes first, then its descendants level by level.
        DestroyLevels(window);
        return true;
    }
    if (parent)
        return DestroyLevels(parent);
    // Neither is given: a copy is iterated because each DestroyAndReport removes an entry from the
    // list.
    const auto all = m_WindowList.Entries();
    for (const auto& entry : all)
        DestroyAndReport(entry.window);
    return !all.empty();
}
