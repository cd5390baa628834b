/*
 * Holds the library's single application object, which lists the panel windows, and reaches panels
 * through that list.
 */
#include "CDialdeckApp.h"

#include "CDialdeckDlg.h"

namespace {

// Built during static initialization of the library; theDialdeckApp() is the only way to reach it
// from other files.
CDialdeckApp theApp;

} // namespace

CDialdeckApp::CDialdeckApp()
    : CElementWindowFamily(50, SetResult::AnyChanged, "Dialdeck")
{
}

// Both a window missing from the list and a listed window that is not a CDialdeckDlg give nullptr,
// because dynamic_cast of a null or foreign pointer yields null.
CDialdeckDlg* CDialdeckApp::FindPanel(platform::WindowHandle window) const
{
    return dynamic_cast<CDialdeckDlg*>(Find(window));
}

CDialdeckApp& theDialdeckApp()
{
    return theApp;
}
