#pragma once
// Layoutor's application object: everything the library keeps between calls. The element list
// (one entry per element of the project's user interface, in Objekt-ID order), the main,
// measurement, cursor ("CurWnd") and progress windows, the window hook, the user-interface and
// data-properties file objects and where their files lie. Nothing of Qt is made before
// InitGraficManagement; the objects live until the process ends.
//
// Usage: CLayoutorApp& app = CLayoutorApp::instance();  (GUI thread only)

#include "CDataPropertiesFile.h"
#include "CLayoutorProgressWnd.h"
#include "CLayoutorSpy.h"
#include "CLayoutor_PARAMETERS.h"
#include "CUserInterfaceFile.h"
#include "FileLocations.h"
#include "platform/WindowHandle.h"

#include <QPointer>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CKel_Cursor1;
class CLayoutorMainWnd;
class CLayoutorMeasureMDI;

class CLayoutorApp {
public:
    static constexpr std::size_t kInitialCapacity = 120;
    static constexpr std::size_t kCapacityStep = 20;

    static CLayoutorApp& instance();

    // Makes Layoutor's windows for the host (frame, view, application name) and starts the
    // hook; false with a message for a missing frame or view or a second call.
    bool InitGraficManagement(const CLayoutor_PARAMETERS* p);
    bool IsInitialised() const { return m_pMainWnd != nullptr; }

    // The element list.
    std::vector<SctLayoutor_PARAMETERS>& ElementList() { return m_ElementList; }
    // Appends an entry; a full list first grows its room by 20.
    void AppendElement(const SctLayoutor_PARAMETERS& entry);
    // Builds the element list from the project's user-interface file.
    bool InitProject();
    // The parent window of an element: the host window for a root board, else the window of
    // the element the parent rule names. False for an invalid id or a parent not listed.
    bool FindParentWindow(platform::WindowHandle& out, std::string_view objektId) const;
    // The window of the first entry with exactly that Objekt-ID.
    bool FindWindowByObjektID(platform::WindowHandle& out, std::string_view objektId) const;

    CLayoutorMainWnd* MainWnd() const { return m_pMainWnd; }
    CLayoutorMeasureMDI* MeasureWnd() const { return m_pMeasureWnd; }
    CKel_Cursor1* Cursor() const { return m_pCursor; }
    CLayoutorProgressWnd* ProgressWnd() const { return m_pProgressWnd.data(); }
    CLayoutorSpy& Spy() { return *m_pSpy; }
    layoutor::CUserInterfaceFile& UserInterfaceFile() { return m_UserInterfaceFile; }
    layoutor::CDataPropertiesFile& DataPropertiesFile() { return m_DataPropertiesFile; }
    layoutor::FileLocations& Locations() { return m_Locations; }

    // Set when "Spy.txt" was missing at initialisation: cursor requests are refused.
    bool HookNotStarted() const { return m_bHookNotStarted; }
    // The host's application name, the caption of every message box of the library.
    const std::string& AppName() const { return m_AppName; }
    void ShowMessage(const std::string& text) const;

    // Progress display of the long operations: wait cursor and the progress window with the
    // caption; positions 0 to 100; End hides it and ends the wait cursor.
    void BeginProgress(const std::string& caption);
    void SetProgress(int percent);
    void EndProgress();

private:
    CLayoutorApp();
    bool readElementEntry(int position, SctLayoutor_PARAMETERS& entry);
    void sortIntoElementList(std::vector<SctLayoutor_PARAMETERS> entries);

    std::vector<SctLayoutor_PARAMETERS> m_ElementList;
    CLayoutorMainWnd* m_pMainWnd = nullptr;
    CLayoutorMeasureMDI* m_pMeasureWnd = nullptr;
    CKel_Cursor1* m_pCursor = nullptr;
    // Owned by the host view's layer: it goes when the host goes.
    QPointer<CLayoutorProgressWnd> m_pProgressWnd;
    std::unique_ptr<CLayoutorSpy> m_pSpy;
    layoutor::CUserInterfaceFile m_UserInterfaceFile;
    layoutor::CDataPropertiesFile m_DataPropertiesFile;
    layoutor::FileLocations m_Locations;
    std::string m_AppName;
    bool m_bHookNotStarted = false;
};
