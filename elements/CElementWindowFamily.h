#pragma once
// The shared machinery of an element library's application object (CTafelixApp,
// CPlotwerkApp, CDialdeckApp): the window list, the library's application name, creation,
// the selection rule, applying records, board changes, destruction and init complete.
// Every export runs its work on the GUI thread: wrap the body in OnGuiThread.
//
// Usage (Plotwerk, say):
//   class CPlotwerkApp : public CElementWindowFamily {
//   public: CPlotwerkApp() : CElementWindowFamily(50, SetResult::AnyChanged, "Plotwerk") {}
//   };
//   CPlotwerkApp& theApp();  // one per library
//   extern "C" platform::WindowHandle Plotwerk_CreateWindow(platform::WindowHandle parent,
//                                                          CLayoutor_PARAMETERS* rec) {
//       return CElementWindowFamily::OnGuiThread([&] {
//           return theApp().CreateElementWindow(parent, rec, /*requireOwner*/ false,
//               [&](CElementWindowFamily& f) { return new CPlotwerkDlg(f); },
//               [&](CElementWindow* w) { return static_cast<CPlotwerkDlg*>(w)->Create(parent, rec); });
//       });
//   }
//   extern "C" bool Plotwerk_SetAllWindows(CLayoutor_PARAMETERS* rec) {
//       return CElementWindowFamily::OnGuiThread([&] { return theApp().SetWindowProperties({}, {}, rec); });
//   }
//   ... OnActiveBoardChanged / DestroyWindows / DestroyAllWindows / SetInitComplete likewise.

#include "CElementWindowList.h"
#include "CLayoutor_PARAMETERS.h"
#include "platform/GuiBridge.h"

#include <functional>
#include <utility>

class CElementWindow;

class CElementWindowFamily {
public:
    // The result of the Set exports: any window changed (Plotwerk, Dialdeck) or the report of
    // the last window processed (Tafelix).
    enum class SetResult { AnyChanged, LastReport };

    CElementWindowFamily(int initialCapacity, SetResult setResult, const char* libraryAppName);
    virtual ~CElementWindowFamily();
    CElementWindowFamily(const CElementWindowFamily&) = delete;
    CElementWindowFamily& operator=(const CElementWindowFamily&) = delete;

    CElementWindowList& List() { return m_WindowList; }
    const CElementWindowList& List() const { return m_WindowList; }

    // The application name of the library (the last window's pszAppName; the library's own
    // until then, and again when the family goes).
    const char* AppName() const { return m_appName; }
    void SetAppName(const char* appName);

    // A listed, living element window of this library; nullptr otherwise.
    CElementWindow* Find(platform::WindowHandle window) const;

    // Creation: null when parent is null, or requireOwner and rec's pOwnerWnd is null, or
    // create fails (the half-built window is released). On success the window is added.
    platform::WindowHandle CreateElementWindow(
        platform::WindowHandle parent, CLayoutor_PARAMETERS* rec, bool requireOwner,
        const std::function<CElementWindow*(CElementWindowFamily&)>& make,
        const std::function<bool(CElementWindow*)>& create);

    // List maintenance; Tafelix overrides both to keep its tab indices.
    virtual bool AddWindow(platform::WindowHandle window, platform::WindowHandle parent);
    virtual bool RemoveWindow(platform::WindowHandle window);
    // A window closed by the user: it leaves the list (and hides itself).
    virtual void OnWindowClosedByUser(CElementWindow& window);

    // Applies rec to the selected windows (a snapshot; windows that left the list meanwhile are
    // skipped). False when both window and parent are given.
    virtual bool SetWindowProperties(platform::WindowHandle window, platform::WindowHandle parent,
                                     CLayoutor_PARAMETERS* rec);
    // The parent page was left (nVisible 0) or is shown (1). True when the list holds a
    // window of that parent; false for a null parent.
    virtual bool OnActiveBoardChanged(platform::WindowHandle parent, const CLayoutor_PARAMETERS* rec);
    // Flat destruction by the selection rule on a copy of the list.
    virtual bool DestroyWindows(platform::WindowHandle window, platform::WindowHandle parent);
    // The single and child exports: a null or unlisted window, or a null parent, gives false
    // and touches nothing (the flat selection would otherwise take every window).
    bool SetSingleWindow(platform::WindowHandle window, CLayoutor_PARAMETERS* rec);
    bool SetChildWindows(platform::WindowHandle parent, CLayoutor_PARAMETERS* rec);
    bool DestroySingleWindow(platform::WindowHandle window);
    bool DestroyChildWindows(platform::WindowHandle parent);
    // Destroys every window; true when the list is empty afterwards.
    bool DestroyAllWindows();
    // Every window: init pending cleared, shown if active. Always true.
    virtual bool SetInitComplete();

    // Runs fn on the GUI thread (directly when already there) and returns its result; false,
    // null or 0 when there is no GUI thread to run it (a worker during shut-down).
    template <typename F>
    static auto OnGuiThread(F&& fn)
    {
        return platform::GuiBridge::call(std::forward<F>(fn));
    }
    // The same with the export's own failure result.
    template <typename R, typename F>
    static R OnGuiThreadOr(R failure, F&& fn)
    {
        return platform::GuiBridge::callOr<F, R>(std::move(failure), std::forward<F>(fn));
    }

protected:
    CElementWindowList m_WindowList;

private:
    SetResult m_setResult;
    const char* m_libraryAppName;
    const char* m_appName;
};
