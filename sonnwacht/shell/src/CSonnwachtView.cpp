#include "sonnwacht/shell/CSonnwachtView.h"

#include "sonnwacht/shell/CMainFrame.h"
#include "sonnwacht/shell/CSonnwachtApp.h"
#include "sonnwacht/shell/CommandIds.h"

#include "Layoutor.h"

#include "platform/Cp1252.h"
#include "platform/MessageMap.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/Trace.h"

#include <QFileInfo>
#include <QUrl>

CSonnwachtView::CSonnwachtView(QWidget* parent) : QTextBrowser(parent)
{
    setObjectName("SonnwachtView");
    setOpenLinks(false);
    setFrameShape(QFrame::NoFrame);
    m_handle = platform::WindowHandle::of(this);
    auto* messages = new platform::MessageMap(this);
    messages->on(cmd::WM_PLOTWERK_COMMAND,
                 [this](platform::WParam w, platform::LParam l) { return OnPlotwerkCommand(w, l); });
    messages->on(cmd::WM_REOPEN_PROJECT,
                 [this](platform::WParam w, platform::LParam l) { return OnReopenProject(w, l); });
    if (CSonnwachtApp* app = CSonnwachtApp::instance())
        app->View = this;
}

CSonnwachtView::~CSonnwachtView()
{
    if (CSonnwachtApp* app = CSonnwachtApp::instance(); app && app->View == this)
        app->View = nullptr;
}

void CSonnwachtView::OnInitialUpdate()
{
    const CSonnwachtApp* app = CSonnwachtApp::instance();
    if (!app)
        return;
    ShowLocalPage(platform::Paths::join(app->WorkingFolder, BackgroundPage));
}

bool CSonnwachtView::ShowLocalPage(const std::string& path)
{
    std::string bytes;
    if (!platform::TextFile::readBytes(path, bytes)) {
        PLATFORM_TRACE("Seite %s fehlt\n", path.c_str());
        m_currentPage.clear();
        clear();
        return false;
    }
    const QString folder = QFileInfo(QString::fromStdString(path)).absolutePath();
    setSearchPaths({folder});
    document()->setBaseUrl(QUrl::fromLocalFile(folder + "/"));
    setHtml(QString::fromStdString(platform::Cp1252::toUtf8(bytes)));
    m_currentPage = path;
    return true;
}

platform::LResult CSonnwachtView::OnReopenProject(platform::WParam, platform::LParam lParam)
{
    CSonnwachtApp* app = CSonnwachtApp::instance();
    if (lParam != 1 || !app)
        return 0;
    app->CloseProject();
    app->CreateUserInterfaceOnOpen = true;
    app->OpenDocumentFile(CSonnwachtApp::ReopenPath);
    return 0;
}

platform::LResult CSonnwachtView::OnPlotwerkCommand(platform::WParam wParam, platform::LParam lParam)
{
    if (CSonnwachtApp* app = CSonnwachtApp::instance())
        app->OnPlotwerkCommand(static_cast<int>(wParam), static_cast<int>(lParam));
    return 0;
}

void CSonnwachtView::OnFileCloseProject()
{
    if (CSonnwachtApp* app = CSonnwachtApp::instance())
        app->CloseProject();
}

void CSonnwachtView::OnViewUserInterface()
{
    const int state = Layoutor_GetUserInterfaceState();
    if (state == 0)
        Layoutor_ShowUserInterface(true, 0);
    else if (state == 1)
        Layoutor_ShowUserInterface(false, 0);
    if (CSonnwachtApp* app = CSonnwachtApp::instance(); app && app->MainFrame)
        app->MainFrame->UpdateCommandStates();
}
