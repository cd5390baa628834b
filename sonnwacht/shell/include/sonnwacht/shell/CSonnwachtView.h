#pragma once
// The view that fills the main window: it shows the background page "Background.htm" of the
// working folder underneath Layoutor's boards, and receives the window messages meant for
// the program (chart commands, the reopen request).

#include "platform/WindowHandle.h"
#include "platform/WindowMessage.h"

#include <QTextBrowser>

#include <string>

class CSonnwachtView : public QTextBrowser {
public:
    static constexpr const char* BackgroundPage = "Background.htm";

    // Registers the view as the application's View.
    explicit CSonnwachtView(QWidget* parent = nullptr);
    ~CSonnwachtView() override;

    platform::WindowHandle Handle() const { return m_handle; }

    // Shows "Background.htm" of the application's working folder.
    void OnInitialUpdate();
    // Shows a local HTML page written in Windows-1252. A missing page leaves the view empty
    // (no connection message: the page is no logger page). False when it cannot be read.
    bool ShowLocalPage(const std::string& path);
    // The page shown; empty when none.
    const std::string& CurrentPage() const { return m_currentPage; }

    // WM_REOPEN_PROJECT: only lParam 1 reopens the project of ReopenPath.
    platform::LResult OnReopenProject(platform::WParam wParam, platform::LParam lParam);
    // WM_PLOTWERK_COMMAND: wParam the command code, lParam the chart number.
    platform::LResult OnPlotwerkCommand(platform::WParam wParam, platform::LParam lParam);

    void OnFileCloseProject();
    void OnViewUserInterface();

private:
    platform::WindowHandle m_handle;
    std::string m_currentPage;
};
