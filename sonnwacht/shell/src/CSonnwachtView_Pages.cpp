// The view's pages: the background page, the logger's pages, the help frames and printing.
#include "sonnwacht/shell/CSonnwachtView.h"

#include "sonnwacht/shell/CDailyYieldUpdate.h"
#include "sonnwacht/shell/CMainFrame.h"
#include "sonnwacht/shell/CSonnwachtApp.h"

#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "Layoutor.h"
#include "Webpane.h"

#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/Trace.h"

#include <QApplication>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <cstring>

// Returns false without navigating when path is not a readable regular file. It then empties
// m_currentPage, stops any running load and clears the view, so no earlier page stays shown under
// a stale name. Otherwise it returns navigate's result.
bool CSonnwachtView::ShowLocalPage(const std::string& path)
{
    // Only whether the page is there: the engine reads it.
    const QFileInfo page(QString::fromStdString(path));
    if (!page.isFile() || !page.isReadable()) {
        PLATFORM_TRACE("Seite %s fehlt\n", path.c_str());
        m_currentPage.clear();
        stop();
        clear();
        return false;
    }
    m_currentPage = path;
    return navigate(QString::fromStdString(path));
}

void CSonnwachtView::ShowLoggerPage(const std::string& address)
{
    // The address is stored before navigating, so m_currentPage names the logger even when the
    // load fails.
    m_currentPage = address;
    // An address the engine cannot even start with is a failed load as well.
    if (!navigate(QString::fromStdString(address)))
        QMetaObject::invokeMethod(this, [this] { OnNavigateError(); }, Qt::QueuedConnection);
}

// Layoutor's user interface is hidden and the command states are refreshed before connecting. When
// ConnectLogger fails, nothing else happens. m_waitCursor guards the override cursor, so a retry
// after an error does not push a second cursor that EndWaitCursor would never pop.
void CSonnwachtView::OnLoggerStartPage()
{
    Layoutor_ShowUserInterface(false, 0);
    if (CSonnwachtApp* app = CSonnwachtApp::instance(); app && app->MainFrame)
        app->MainFrame->UpdateCommandStates();
    if (!CDailyYieldUpdate::ConnectLogger())
        return;
    if (!m_waitCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_waitCursor = true;
    }
    ShowLoggerPage(SonnwachtContext::project().IP_Sonnlog);
}

// The wait cursor ends before the message box appears. When Webpane_StartNetConnection_ByDialog
// returns true, the start page is tried again, which can come back here if that attempt fails too.
void CSonnwachtView::OnNavigateError()
{
    EndWaitCursor();
    platform::messageBox("Fehler!\n\nVerbindung zu Sonnlog kann nicht hergestellt werden!\n\n"
                         "Bitte prüfen Sie ob die aktuelle DFÜ-Verbindung korrekt ist.");
    CWebpane_PARAMETERS dial;
    if (Webpane_StartNetConnection_ByDialog(&dial))
        OnLoggerStartPage();
}

// Restores the override cursor only when this view set it, so extra calls do nothing.
void CSonnwachtView::EndWaitCursor()
{
    if (!m_waitCursor)
        return;
    m_waitCursor = false;
    QApplication::restoreOverrideCursor();
}

void CSonnwachtView::OnHelpDocumentation()
{
    OpenHelpFrame("Dokumentation", ManualPage);
}

void CSonnwachtView::OnHelpOverview()
{
    OpenHelpFrame("Programmübersicht", OverviewPage);
}

// Does nothing without an application instance or when Webpane_CreateBrowser does not return 1.
// The page is looked up in the application's WorkingFolder.
void CSonnwachtView::OpenHelpFrame(const char* title, const char* page)
{
    const CSonnwachtApp* app = CSonnwachtApp::instance();
    if (!app)
        return;
    CWebpane_PARAMETERS record;
    record.nWindowMode = 4; // over the view
    record.pParentWnd = m_handle;
    record.pszTitle = title;
    if (Webpane_CreateBrowser() != 1)
        return;
    const platform::WindowHandle frame = Webpane_InitFrameWnd(1, platform::WindowHandle(), &record);
    const std::string path = platform::Paths::join(app->WorkingFolder, page);
    // strncpy leaves no terminator when the path fills the buffer, so the last byte is set by
    // hand. Longer paths are cut off.
    std::strncpy(record.chURL, path.c_str(), sizeof record.chURL - 1);
    record.chURL[sizeof record.chURL - 1] = '\0';
    record.nErrorCode = NAVERR_HELPFILE;
    Webpane_GoTo(frame, &record);
}

// Made on the first call and kept for the view's lifetime.
QPrinter& CSonnwachtView::Printer()
{
    // One printer for the view, so the page set-up holds for later prints and previews.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>();
    return *m_printer;
}

void CSonnwachtView::OnFilePrint()
{
    printWithDialog(&Printer(), this);
}

// The preview dialog is built once and reopened on later calls.
void CSonnwachtView::OnFilePagePreview()
{
    if (m_preview)
        m_preview->open();
    else
        m_preview = openPrintPreview(&Printer(), this);
}

void CSonnwachtView::OnFilePrintSetup()
{
    QPageSetupDialog dialog(&Printer(), this);
    dialog.exec();
}
