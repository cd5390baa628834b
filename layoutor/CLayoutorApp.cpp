/*
 * Holds the process-wide application object and its start-up. InitGraficManagement creates the
 * main, measure and progress windows and the cursor object, points the shared m_Locations at the
 * host block and starts the spy on the host's windows; InitProject then builds the element list
 * from the SINGLE file and the data-properties file, both of which use m_Locations. The element
 * list is searched by Objekt-ID to find element windows and their parents. BeginProgress and
 * EndProgress pair the progress window with a stacked wait cursor.
 */
#include "CLayoutorApp.h"

#include "CKel_Cursor1.h"
#include "CLayoutorMainWnd.h"
#include "CLayoutorMeasureMDI.h"
#include "ObjektId.h"
#include "platform/MessageService.h"
#include "platform/Trace.h"

#include <QFile>

namespace {

const char* const kInitError = "Fehler beim Initialisieren des USER INTERFACE";
const char* const kInitProjectCaption = "Initialisiere Projekt - Bitte warten...";
const char* const kSingleReadError = "Fehler beim Auslesen der Single-Interface-Datei!";

} // namespace

CLayoutorApp& CLayoutorApp::instance()
{
    // A function-local static: built on first use and kept for the life of the process.
    static CLayoutorApp app;
    return app;
}

CLayoutorApp::CLayoutorApp()
    : m_pSpy(std::make_unique<CLayoutorSpy>([this] {
          if (m_pMainWnd)
              m_pMainWnd->CloseProject();
      }))
{
    m_ElementList.reserve(kInitialCapacity);
    m_UserInterfaceFile.SetLocations(&m_Locations);
    m_DataPropertiesFile.SetLocations(&m_Locations);
}

void CLayoutorApp::ShowMessage(const std::string& text) const
{
    platform::messageBox(text, m_AppName);
}

bool CLayoutorApp::InitGraficManagement(const CLayoutor_PARAMETERS* p)
{
    // Refuses a second initialisation and a host block lacking either window.
    if (m_pMainWnd || !p || !p->hFrameWnd || !p->hViewWnd) {
        platform::messageBox(kInitError, m_AppName);
        return false;
    }
    m_pMainWnd = new CLayoutorMainWnd;
    m_pMeasureWnd = new CLayoutorMeasureMDI;

    // The library keeps its own copy of the name: the host's text need not outlive the call.
    m_AppName = p->pszAppName ? p->pszAppName : "";
    CLayoutor_PARAMETERS& host = m_pMainWnd->HostBlock();
    host.pszAppName = m_AppName.c_str();
    host.pParent = p->pParent;
    host.hFrameWnd = p->hFrameWnd;
    host.hViewWnd = p->hViewWnd;
    host.pOwnerWnd = m_pMainWnd->Handle();
    // The project block starts as a copy of the host block, including the name pointer into
    // m_AppName.
    CLayoutor_PARAMETERS::Copy(&m_pMainWnd->ProjectBlock(), &host);
    m_Locations.SetBlocks(&host, nullptr);
    m_Locations.SetBufferingIndicator(m_pMainWnd);

    auto* progress = new CLayoutorProgressWnd;
    // The progress window is parented to the host's parent when given, else to the view; one that
    // cannot be created is deleted and not kept.
    if (progress->Create(host.pParent ? host.pParent : host.hViewWnd)) {
        m_pProgressWnd = progress;
        progress->Place();
        progress->hide();
    } else {
        delete progress;
    }

    m_pCursor = new CKel_Cursor1(m_pMainWnd);

    QFile spy(QStringLiteral("Spy.txt"));
    // The spy runs in debug mode only when Spy.txt can be opened from the current directory.
    const bool debugMode = spy.open(QIODevice::ReadOnly);
    spy.close();
    if (!debugMode) {
        PLATFORM_TRACE("DEBUG-Mode: Spy wurde nicht gestartet!\n");
        m_bHookNotStarted = true;
    }
    m_pSpy->Start(host.hFrameWnd, host.hViewWnd, debugMode);
    return true;
}

void CLayoutorApp::AppendElement(const SctLayoutor_PARAMETERS& entry)
{
    // When full, the list grows by kCapacityStep at a time rather than by push_back's own growth.
    if (m_ElementList.size() == m_ElementList.capacity())
        m_ElementList.reserve(m_ElementList.capacity() + kCapacityStep);
    m_ElementList.push_back(entry);
}

bool CLayoutorApp::FindWindowByObjektID(platform::WindowHandle& out, std::string_view objektId) const
{
    if (objektId.empty())
        return false;
    for (const SctLayoutor_PARAMETERS& entry : m_ElementList) {
        // The first entry with that id wins.
        if (entry.chObjektID.view() == objektId) {
            out = entry.pElementWnd;
            return true;
        }
    }
    return false;
}

bool CLayoutorApp::FindParentWindow(platform::WindowHandle& out, std::string_view objektId) const
{
    std::string parentId;
    if (!layoutor::ObjektId::GetParentObjektID(objektId, parentId))
        return false;
    // An empty parent id resolves to the host's parent window from the main window's host block.
    if (parentId.empty()) {
        if (!m_pMainWnd)
            return false;
        out = m_pMainWnd->HostBlock().pParent;
        return true;
    }
    return FindWindowByObjektID(out, parentId);
}

// One entry of the element list from the element at that position of the SINGLE file,
// completed from its data-properties row.
bool CLayoutorApp::readElementEntry(int position, SctLayoutor_PARAMETERS& entry)
{
    CLayoutor_PARAMETERS record;
    if (!m_UserInterfaceFile.ReadWriteSingleFile(true, true, &record, false, "", position)) {
        ShowMessage(kSingleReadError);
        return false;
    }
    // Rows with a Parameter-ID of 0 or less take no data properties; others are read by id,
    // through the buffer when the file allows.
    if (record.nParameterID > 0
        && !m_DataPropertiesFile.ReadDataSet(true, true, &record, record.nParameterID, 0)) {
        ShowMessage("Fehler beim Auslesen der Eigenschaften des Parameters " + std::to_string(record.nParameterID)
                    + " aus der Datei \"DataProperties.csv\"!");
        return false;
    }
    entry = SctLayoutor_PARAMETERS();
    entry.chObjektID = record.chObjektID.view();
    entry.nParameterID = record.nParameterID;
    // The signal id starts at -99 and the value at the row's start value.
    entry.nSignalID = -99;
    entry.chParameterart = record.chParameterart.view();
    entry.nAbtastrate = record.nAbtastrate;
    entry.dValue = record.dStartwert;
    entry.dTime = 0.0;
    return true;
}

// Objekt-ID order: equal ids keep their file order, and an invalid id stays behind the ids
// read before it.
void CLayoutorApp::sortIntoElementList(std::vector<SctLayoutor_PARAMETERS> entries)
{
    std::vector<std::string_view> ids;
    ids.reserve(entries.size());
    for (const SctLayoutor_PARAMETERS& entry : entries)
        ids.push_back(entry.chObjektID.view());
    // Room for all at once: growing by the capacity step copied the list over and over.
    m_ElementList.reserve(m_ElementList.size() + entries.size());
    // ElementListOrder returns indices into entries; the views in ids stay valid because entries
    // is not changed meanwhile.
    for (std::size_t i : layoutor::ObjektId::ElementListOrder(ids))
        AppendElement(entries[i]);
}

bool CLayoutorApp::InitProject()
{
    // The spy stays paused for the whole initialisation.
    CLayoutorSpy::Pause pause(*m_pSpy);
    BeginProgress(kInitProjectCaption);
    m_ElementList.clear();

    const int count = m_UserInterfaceFile.CountSingleElements();
    // -1 from CountSingleElements fails at once; a count of 0 skips the loop, so SetProgress never
    // divides by zero, and ends with an empty list and false.
    bool ok = count >= 0;
    std::vector<SctLayoutor_PARAMETERS> entries;
    for (int i = 1; ok && i <= count; ++i) {
        // Example: 4 elements report 25, 50, 75 and 100.
        SetProgress(i * 100 / count);
        SctLayoutor_PARAMETERS entry;
        ok = readElementEntry(i, entry);
        if (ok)
            entries.push_back(entry);
    }
    // The list is refilled only when every element was read; on any failure it stays empty.
    if (ok)
        sortIntoElementList(std::move(entries));
    EndProgress();
    return ok && !m_ElementList.empty();
}

void CLayoutorApp::BeginProgress(const std::string& caption)
{
    // The wait cursor is pushed before the window shows and popped in EndProgress after it hides,
    // so nested progress keeps the wait cursor until the last one ends.
    if (m_pCursor)
        m_pCursor->PushWait();
    if (m_pProgressWnd)
        m_pProgressWnd->ShowNow(caption);
}

void CLayoutorApp::SetProgress(int percent)
{
    if (m_pProgressWnd)
        m_pProgressWnd->SetPosition(percent);
}

void CLayoutorApp::EndProgress()
{
    if (m_pProgressWnd)
        m_pProgressWnd->hide();
    if (m_pCursor)
        m_pCursor->PopWait();
}
