/*
 * Provides the C exports of the element-window family. Each export runs its body on the GUI thread
 * through CElementWindowFamily::OnGuiThread and returns that result. Most exports hand straight on
 * to the application object. A board is made by CreateElementWindow from a factory and a create
 * step. A register page is built here: it is listed under its board, and then a tab is added at
 * the page's list index.
 */
#include "Tafelix.h"

#include "CTafelixApp.h"
#include "CTafelixDlg.h"
#include "CTafelixRegisterDlg.h"

#include <algorithm>

using platform::WindowHandle;

namespace {

WindowHandle CreateTabRegister(WindowHandle board, CLayoutor_PARAMETERS* rec)
{
    CTafelixApp& app = TafelixApp();
    CTafelixDlg* boardDlg = app.FindBoard(board);
    // A null record or a handle that is not a known board yields a null handle, and nothing is
    // created.
    if (!rec || !boardDlg)
        return {};
    auto* page = new CTafelixRegisterDlg(app, *boardDlg);
    // A page whose Create fails is deleted here and never listed.
    if (!page->Create(rec)) {
        delete page;
        return {};
    }
    // A negative position would break the dense tab indices; it counts as the first tab.
    app.AddWindowAt(page->handle(), board, std::max(0, rec->nRegisterPos));
    // The index is read back from the list instead of reusing the requested position. It is
    // written to the caller's record and to the page's own copy, so that both match the tab index.
    const int index = app.List().GetWindowIndex(page->handle());
    rec->nRegisterPos = index;
    page->Params().nRegisterPos = index;
    // The tab goes in at the same index, so tab indices and list indices stay equal.
    boardDlg->InsertTabItem(index, QString::fromUtf8(rec->chName.c_str()));
    // The new tab is selected and handled first. Then tab 0 is selected and handled, so the board
    // always ends on its first tab.
    boardDlg->SelectTabItem(index);
    boardDlg->OnSelChangeTab();
    boardDlg->SelectTabItem(0);
    boardDlg->OnSelChangeTab();
    return page->handle();
}

} // namespace

extern "C" {

WindowHandle Tafelix_CreateWindow(WindowHandle parent, CLayoutor_PARAMETERS* rec)
{
    return CElementWindowFamily::OnGuiThread([&] {
        // Requires an owner. The factory makes the board object, and the second step creates its
        // window on parent.
        return TafelixApp().CreateElementWindow(
            parent, rec, /*requireOwner*/ true,
            [](CElementWindowFamily&) { return new CTafelixDlg(TafelixApp()); },
            [&](CElementWindow* window) { return static_cast<CTafelixDlg*>(window)->Create(parent, rec); });
    });
}

WindowHandle Tafelix_CreateTabRegister(WindowHandle board, CLayoutor_PARAMETERS* rec)
{
    return CElementWindowFamily::OnGuiThread([&] { return CreateTabRegister(board, rec); });
}

bool Tafelix_SetAllWindows(CLayoutor_PARAMETERS* rec)
{
    return CElementWindowFamily::OnGuiThread([&] { return TafelixApp().SetWindowProperties({}, {}, rec); });
}

bool Tafelix_SetAllChildWindows(WindowHandle parent, CLayoutor_PARAMETERS* rec)
{
    return CElementWindowFamily::OnGuiThread(
        [&] { return TafelixApp().SetChildWindows(parent, rec); });
}

bool Tafelix_SetSingleWindow(WindowHandle window, CLayoutor_PARAMETERS* rec)
{
    return CElementWindowFamily::OnGuiThread([&] { return TafelixApp().SetSingleWindow(window, rec); });
}

bool Tafelix_OnActiveBoardChanged(WindowHandle parent, CLayoutor_PARAMETERS* rec)
{
    return CElementWindowFamily::OnGuiThread([&] { return TafelixApp().OnActiveBoardChanged(parent, rec); });
}

bool Tafelix_DestroyAllWindows(int)
{
    // The integer argument is ignored by this export and by both other destroy exports.
    return CElementWindowFamily::OnGuiThread([] { return TafelixApp().DestroyAllWindows(); });
}

bool Tafelix_DestroyAllChildWindows(WindowHandle parent, int)
{
    return CElementWindowFamily::OnGuiThread([&] { return TafelixApp().DestroyChildWindows(parent); });
}

bool Tafelix_DestroySingleWindow(WindowHandle window, int)
{
    return CElementWindowFamily::OnGuiThread([&] { return TafelixApp().DestroySingleWindow(window); });
}

bool Tafelix_SetInitComplete()
{
    return CElementWindowFamily::OnGuiThread([] { return TafelixApp().SetInitComplete(); });
}

} // extern "C"
