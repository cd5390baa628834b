/*
 * Keeps one library's element windows in a list of window and parent pairs and runs the library's
 * exported operations over it. A window is added only after its create step succeeded. Set,
 * board-change and init-complete calls walk a copy or a selection of the list and look each entry
 * up again through Find, so windows removed or destroyed meanwhile are skipped. Windows report
 * back through RemoveWindow and OnWindowClosedByUser.
 */
#include "CElementWindowFamily.h"

#include "CElementWindow.h"

using platform::WindowHandle;

CElementWindowFamily::CElementWindowFamily(int initialCapacity, SetResult setResult, const char* libraryAppName)
    : m_WindowList(initialCapacity), m_setResult(setResult), m_libraryAppName(libraryAppName),
      m_appName(libraryAppName)
{
}

CElementWindowFamily::~CElementWindowFamily()
{
    // Never leave the host's string behind as our name.
    m_appName = m_libraryAppName;
}

void CElementWindowFamily::SetAppName(const char* appName)
{
    if (appName)
        m_appName = appName;
}

CElementWindow* CElementWindowFamily::Find(WindowHandle window) const
{
    if (!m_WindowList.IsWindowRegistered(window))
        return nullptr;
    auto* element = window.as<CElementWindow>();
    // The handle must belong to this family rather than to another library's, and the window must
    // not be destroyed.
    return (element && &element->Family() == this && !element->isDestroyed()) ? element : nullptr;
}

WindowHandle CElementWindowFamily::CreateElementWindow(
    WindowHandle parent, CLayoutor_PARAMETERS* rec, bool requireOwner,
    const std::function<CElementWindow*(CElementWindowFamily&)>& make,
    const std::function<bool(CElementWindow*)>& create)
{
    // Every rejection returns a null handle before make is called, so nothing is built.
    if (!parent || !rec || (requireOwner && !rec->pOwnerWnd) || !parent.isAlive())
        return {};
    CElementWindow* window = make(*this);
    if (!window)
        return {};
    if (!create(window)) {
        // Nothing refers to the half-built window.
        if (window->isCreated())
            window->destroyWindow();
        else
            delete window;
        return {};
    }
    // The window joins the list only after create succeeded, so the list never holds a half-built
    // window.
    AddWindow(window->handle(), parent);
    return window->handle();
}

bool CElementWindowFamily::AddWindow(WindowHandle window, WindowHandle parent)
{
    return m_WindowList.AddWindow(window, parent);
}

bool CElementWindowFamily::RemoveWindow(WindowHandle window)
{
    return m_WindowList.RemoveWindow(window);
}

void CElementWindowFamily::OnWindowClosedByUser(CElementWindow& window)
{
    RemoveWindow(window.handle());
    window.hide();
}

bool CElementWindowFamily::SetWindowProperties(WindowHandle window, WindowHandle parent, CLayoutor_PARAMETERS* rec)
{
    const auto selected = m_WindowList.Select(window, parent);
    if (!selected || !rec)
        return false;
    bool any = false;
    bool last = false;
    for (const auto& entry : *selected) {
        // Skip windows that left the list during the walk.
        CElementWindow* element = Find(entry.window);
        if (!element)
            continue;
        // The same rec goes to every selected window in turn and may be written back to, so later
        // windows see what earlier ones wrote.
        last = element->SetProperties(rec);
        any = any || last;
    }
    // Example: two windows reporting true and then false give true under AnyChanged but false
    // under LastReport. An empty selection gives false either way.
    return m_setResult == SetResult::AnyChanged ? any : last;
}

bool CElementWindowFamily::OnActiveBoardChanged(WindowHandle parent, const CLayoutor_PARAMETERS* rec)
{
    if (!parent || !rec)
        return false;
    bool any = false;
    // auto makes a copy of the entries, so the walk stays valid when the handlers change the list.
    const auto entries = m_WindowList.Entries();
    for (const auto& entry : entries) {
        if (entry.parent != parent)
            continue;
        // This is set before the lookup, so a listed window that is dead or opts out of board
        // changes still makes the result true.
        any = true;
        CElementWindow* element = Find(entry.window);
        if (!element || !element->TakesPartInBoardChange())
            continue;
        // An nVisible other than 0 or 1 leaves the windows as they are.
        if (rec->nVisible == 0)
            element->OnParentLeft();
        else if (rec->nVisible == 1)
            element->OnParentShown();
    }
    return any;
}

bool CElementWindowFamily::DestroyWindows(WindowHandle window, WindowHandle parent)
{
    const auto selected = m_WindowList.Select(window, parent);
    if (!selected)
        return false;
    bool any = false;
    for (const auto& entry : *selected) {
        auto* overlay = platform::OverlayWindow::fromHandle(entry.window);
        if (overlay && !overlay->isDestroyed()) {
            overlay->destroyWindow();
            any = true;
        }
        // A listed window that is gone without its destroy handler leaves the list here.
        RemoveWindow(entry.window);
    }
    return any;
}

bool CElementWindowFamily::SetSingleWindow(WindowHandle window, CLayoutor_PARAMETERS* rec)
{
    return window && m_WindowList.IsWindowRegistered(window) && SetWindowProperties(window, {}, rec);
}

bool CElementWindowFamily::SetChildWindows(WindowHandle parent, CLayoutor_PARAMETERS* rec)
{
    return parent && SetWindowProperties({}, parent, rec);
}

bool CElementWindowFamily::DestroySingleWindow(WindowHandle window)
{
    return window && m_WindowList.IsWindowRegistered(window) && DestroyWindows(window, {});
}

bool CElementWindowFamily::DestroyChildWindows(WindowHandle parent)
{
    return parent && DestroyWindows({}, parent);
}

bool CElementWindowFamily::DestroyAllWindows()
{
    // The destruction result is ignored; only an empty list counts as success, so entries left
    // behind show up as false.
    DestroyWindows({}, {});
    return m_WindowList.empty();
}

bool CElementWindowFamily::SetInitComplete()
{
    // The copy keeps the walk independent of list changes made while windows are placed and shown.
    const auto entries = m_WindowList.Entries();
    for (const auto& entry : entries) {
        if (CElementWindow* element = Find(entry.window))
            element->OnInitComplete();
    }
    return true;
}
