#pragma once
// The view that fills the main window: a page engine that shows the background page
// "Background.htm" of the working folder (or the logger's own pages) underneath Layoutor's
// boards, and receives the window messages meant for the program (chart commands, the reopen
// request, the browser library's messages, the daily-mode timer).

#include "platform/DateTime.h"
#include "platform/WindowHandle.h"
#include "platform/WindowMessage.h"

#include "PageEngine.h"

#include <QPointer>
#include <QPrintPreviewDialog>

#include <memory>
#include <string>

class QPrinter;

class CSonnwachtView : public PageEngine {
public:
    static constexpr const char* BackgroundPage = "Background.htm";
    // nErrorCode of a help frame's page load.
    static constexpr int NAVERR_HELPFILE = 1;
    static constexpr const char* ManualPage = "Dokumentation/Sonnwacht_Manual_D.htm";
    static constexpr const char* OverviewPage = "Dokumentation/Sonnwacht_Flyer_D.htm";

    // Registers the view as the application's View.
    explicit CSonnwachtView(QWidget* parent = nullptr);
    ~CSonnwachtView() override;

    platform::WindowHandle Handle() const { return m_handle; }

    // Shows "Background.htm" of the application's working folder.
    void OnInitialUpdate();
    // Shows a local HTML page (its charset from the page, else Windows-1252). A missing page
    // leaves the view empty (no connection message: the page is no logger page). False when
    // it cannot be read. The page appears from the event loop.
    bool ShowLocalPage(const std::string& path);
    // A page of the logger (an http address). When it cannot be loaded, OnNavigateError follows.
    void ShowLoggerPage(const std::string& address);
    // The page asked for last: a path or an address; empty when none.
    const std::string& CurrentPage() const { return m_currentPage; }

    // "Sonnlog › Startseite": the logger's connection, then its start page IP_Sonnlog in the
    // view, with the wait cursor until the page is there. The user interface stays hidden.
    void OnLoggerStartPage();
    // A logger page of the view could not be loaded: the connection message and the dial-up
    // dialog; after a successful dial the start page again.
    void OnNavigateError();
    // "Dokumentation" and "Programmübersicht": each call a new browser frame over the view.
    void OnHelpDocumentation();
    void OnHelpOverview();
    // "&Drucken...", "Seitenansicht", "Dru&ckeinrichtung...": the view's page on one printer.
    void OnFilePrint();
    void OnFilePagePreview();
    void OnFilePrintSetup();
    QPrintPreviewDialog* PagePreview() const { return m_preview; }

    // WM_REOPEN_PROJECT: only lParam 1 reopens the project of ReopenPath.
    platform::LResult OnReopenProject(platform::WParam wParam, platform::LParam lParam);
    // WM_PLOTWERK_COMMAND: wParam the command code, lParam the chart number.
    platform::LResult OnPlotwerkCommand(platform::WParam wParam, platform::LParam lParam);

    void OnFileCloseProject();
    void OnViewUserInterface();

    // "Aktueller Tagesertrag": leaves the daily mode and reads today's yield.
    void OnUpdateDailyYield();
    // WM_WEBPANE_PAGE_READY: wParam the message code, lParam the browser frame.
    platform::LResult OnWebpanePageReady(platform::WParam wParam, platform::LParam lParam);
    // WM_WEBPANE_NAVIGATE_ERROR: wParam the error code, lParam the browser frame.
    platform::LResult OnWebpaneNavigateError(platform::WParam wParam, platform::LParam lParam);
    // WM_WEBPANE_DOWNLOAD_CANCEL: lParam the frame the library closed.
    platform::LResult OnWebpaneDownloadCancel(platform::WParam wParam, platform::LParam lParam);

    // The daily mode: waits with the wait dialog until NextUpdateTime, then reads today's
    // yield. Returns when the dialog closes.
    static constexpr int IDT_DAILY_UPDATE = 99;
    static constexpr int DailyUpdatePeriodMs = 60000;
    void StartDailyMode();
    // WM_TIMER; for IDT_DAILY_UPDATE: Today := now and, once NextUpdateTime is reached, the update.
    void OnTimer(int id);
    void KillDailyTimer();
    // "Mo. 05.03.2007 22:30 Uhr" (hour and minute without leading zeros). Always true.
    static bool FormatNextUpdateTime(const platform::DateTime& date, std::string& text);

private:
    void OpenHelpFrame(const char* title, const char* page);
    void EndWaitCursor();
    QPrinter& Printer();

    platform::WindowHandle m_handle;
    std::string m_currentPage;
    bool m_waitCursor = false;
    std::unique_ptr<QPrinter> m_printer;
    QPointer<QPrintPreviewDialog> m_preview;
};
