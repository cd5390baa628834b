#include "sonnwacht/shell/CSonnwachtApp.h"

#include "sonnwacht/shell/CMainFrame.h"
#include "sonnwacht/shell/CProgressWindow.h"
#include "sonnwacht/shell/CSonnwachtAboutDlg.h"
#include "sonnwacht/shell/CSonnwachtDoc.h"
#include "sonnwacht/shell/CSonnwachtView.h"
#include "sonnwacht/shell/CProjectFolders.h"
#include "sonnwacht/shell/DataFolderLocator.h"
#include "sonnwacht/shell/JobEndingCloseFilter.h"
#include "sonnwacht/shell/JobStatus.h"
#include "sonnwacht/shell/ProjectLock.h"
#include "sonnwacht/shell/CMeterAdjustCommands.h"
#include "sonnwacht/shell/ShellJobUi.h"

#include "CMailAccess.h"
#include "JobCodes.h"
#include "CErtragRecalculation.h"
#include "CUserInterfaceDesign.h"
#include "JobRunner.h"
#include "sonnwacht/shell/CDailyYieldUpdate.h"
#include "CKel_Standard1.h"
#include "Webpane.h"
#include "platform/WindowMessage.h"

#include "ProjectJournal.h"
#include "YieldFolderSwap.h"

#include "sonnwacht/charts/CChartSet.h"

#include "sonnwacht/data/CProjectFile.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "Layoutor.h"
#include "XmlDocument.h"

#include "platform/HeldFolder.h"
#include "platform/MessageService.h"
#include "platform/OverlayWindow.h"
#include "platform/Paths.h"
#include "platform/ScratchFolder.h"
#include "platform/Trace.h"
#include "platform/WholeFile.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

std::string CSonnwachtApp::ReopenPath;

namespace {

CSonnwachtApp* gInstance = nullptr;

// A file the project-file reader turned down without saying why: well-formed XML without
// the settings element.
bool lacksSettings(const std::string& path)
{
    XmlDocument document;
    return document.load(path) && document.selectAll("Root_Element").empty();
}

// An earlier version made the meter adjustment's new project file through a scratch copy
// beside it, ".<file>.adjust", replaced through "..<file>.adjust.XXXXXX"; a kill could leave
// either behind. Removed as they stand, links included, never followed.
void removeAdjustmentScratch(const std::string& fileName)
{
    const std::string scratch = "." + fileName + ".adjust";
    const std::string temporary = "." + scratch + ".";
    const std::size_t temporaryLength = temporary.size() + 6;
    std::error_code error;
    const std::string projects = platform::Paths::join(SonnwachtContext::dataFolder(), "Projekte");
    for (auto it = std::filesystem::directory_iterator(projects, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name == scratch || (name.size() == temporaryLength && name.compare(0, temporary.size(), temporary) == 0))
            ::unlink(it->path().c_str());
    }
}

// For the start benchmark: with SONNWACHT_END_WHEN_SHOWN set, the program prints "Sonnwacht:
// angezeigt" when its event loop first waits after the project of the command line was opened
// (or after start-up without one), then closes its main frame as "Datei › Beenden" does.
void endWhenShownIfAsked(QWidget* frame)
{
    if (!frame || qEnvironmentVariableIsEmpty("SONNWACHT_END_WHEN_SHOWN"))
        return;
    QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, frame,
        [frame] {
            std::fputs("Sonnwacht: angezeigt\n", stdout);
            std::fflush(stdout);
            QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
        },
        Qt::SingleShotConnection);
}

} // namespace

CSonnwachtApp::CSonnwachtApp()
    : m_projectLock(std::make_unique<ProjectLock>())
{
    gInstance = this;
    NextUpdateTime = SonnwachtContext::today();
}

CSonnwachtApp::~CSonnwachtApp()
{
    if (m_jobs)
        m_jobs->finishBeforeClose();
    m_closeFilter.reset();
    m_meterAdjust.reset();
    m_jobs.reset();
    m_jobUi.reset();
    DailyYieldUpdate = nullptr;
    m_dailyYieldUpdate.reset();
    if (QWidget* frame = DataBrowser.widget())
        frame->close();
    Charts.reset();
    m_mainFrame.reset();
    m_document.reset();
    if (gInstance == this)
        gInstance = nullptr;
}

CSonnwachtApp* CSonnwachtApp::instance()
{
    return gInstance;
}

platform::DateTime CSonnwachtApp::Today()
{
    return SonnwachtContext::today();
}

void CSonnwachtApp::RenewToday()
{
    if (!JobStatus::isBusy())
        SonnwachtContext::takeToday();
}

CProjectParameters& CSonnwachtApp::ProjectParameters()
{
    return SonnwachtContext::project();
}

bool CSonnwachtApp::InitInstance(const QStringList& arguments)
{
    platform::MessageService::setApplicationName(AppName);
    FindDataFolder();

    m_document = std::make_unique<CSonnwachtDoc>();
    m_mainFrame = std::make_unique<CMainFrame>();
    View->OnInitialUpdate();
    MainFrame->showMaximized();

    ProgressWindow = new CProgressWindow;
    if (!ProgressWindow->create(View->Handle())) {
        delete ProgressWindow;
        ProgressWindow = nullptr;
    } else {
        PlaceProgressWindow(ProgressWindow);
        ProgressWindow->hide();
    }

    Charts = std::make_unique<CChartSet>();
    Charts->setView(View->Handle());
    Charts->setHandOver(&Layoutor_SetPlotwerkWindows);
    Charts->setJobRunning(&JobStatus::isBusy);
    InitJobs();
    m_dailyYieldUpdate = std::make_unique<CDailyYieldUpdate>();
    DailyYieldUpdate = m_dailyYieldUpdate.get();
    CreateDataBrowser();

    InitGraficManagement();
    MainFrame->UpdateCommandStates();
    OpenFromCommandLine(arguments);
    return true;
}

void CSonnwachtApp::InitJobs()
{
    // Scratch folders of runs that were killed (mail attachments): no process holds them.
    platform::ScratchFolder::removeAbandoned();
    m_jobUi = std::make_unique<ShellJobUi>(*this);
    m_jobs = std::make_unique<JobRunner>(*m_jobUi);
    m_jobs->setReopenTarget(View->Handle());
    m_jobs->setJob(JOB_FETCH_DAILYFILES, [](JobUi& ui) { CMailAccess(ui).UpdateDailyFiles(); });
    m_meterAdjust = std::make_unique<CMeterAdjustCommands>(*m_jobs);
    m_jobs->setJob(JOB_RECALC_YIELDFILES, [](JobUi& ui) { CErtragRecalculation::Recalculate(false, ui); });
    // The automatic layout of a project with several chart pages; the view reopens it after.
    m_jobs->setJob(JOB_DESIGN_USERINTERFACE, [this](JobUi& ui) {
        const CProjectParameters& project = ProjectParameters();
        CUserInterfaceDesign(ui, DataFolder, project.ProjectPath).DesignUserInterface(project.ChartCount);
    });
    auto busyChanged = [this] {
        if (MainFrame)
            MainFrame->UpdateCommandStates();
    };
    QObject::connect(m_jobs.get(), &JobRunner::jobStarted, busyChanged);
    QObject::connect(m_jobs.get(), &JobRunner::jobEnded, busyChanged);
    m_closeFilter = std::make_unique<JobEndingCloseFilter>(MainFrame);
    if (!StartJob)
        StartJob = [this](int code) { return m_jobs && m_jobs->start(code); };
}

void CSonnwachtApp::FindDataFolder()
{
    SonnwachtContext::takeToday();
    const platform::DateTime today = Today();
    const DataFolderChoice choice = DataFolderLocator::choose(
        platform::Paths::workingFolder(), QCoreApplication::applicationDirPath().toStdString(),
        DataFolderLocator::userDataHome());
    WorkingFolder = choice.workingFolder;
    DataFolder = choice.dataFolder;
    SonnwachtContext::setDataFolder(DataFolder);
    if (!choice.notice.empty())
        platform::messageBox(choice.notice);
    if (!DataFolder.empty() && !DataFolderLocator::createFolders(DataFolder))
        platform::messageBox("Fehler!\n\nDer Datenordner\n\n" + DataFolder + "\n\nkann nicht angelegt werden.");
    // A "Speichern unter..." that a kill interrupted is cleared away or finished.
    if (!DataFolder.empty())
        CProjectFolders::FinishLeftOverCopies();
    NextUpdateTime = platform::DateTime(today.year(), today.month(), today.day(), 22, 30, 0);
    ShutdownAfterUpdate = true;
    DailyUpdate = false;
}

QRect CSonnwachtApp::ProgressRect(int clientWidth, int clientHeight)
{
    const int cx = clientWidth / 2;
    const int cy = clientHeight / 2;
    const int left = static_cast<int>(cx - 0.4 * cx);
    const int right = static_cast<int>(cx + 0.4 * cx);
    const int top = static_cast<int>(cy - 0.08 * cy);
    const int bottom = static_cast<int>(cy + 0.08 * cy);
    return QRect(left, top, right - left, std::max(bottom - top, 50));
}

void CSonnwachtApp::PlaceProgressWindow(QWidget* window) const
{
    if (!window || !View)
        return;
    const QRect place = ProgressRect(View->width(), View->height());
    if (auto* overlay = dynamic_cast<platform::OverlayWindow*>(window)) {
        const auto client = platform::OverlayWindow::screenClientRectOf(View->Handle());
        if (client)
            overlay->setScreenGeometry(place.translated(client->topLeft()));
        return;
    }
    window->setGeometry(place);
}

void CSonnwachtApp::InitGraficManagement()
{
    CLayoutor_PARAMETERS record;
    record.pszAppName = AppName;
    record.pParent = View->Handle();
    record.hFrameWnd = platform::WindowHandle::of(MainFrame);
    record.hViewWnd = View->Handle();
    Layoutor_InitGraficManagement(&record);
    LayoutorReady = true;
}

void CSonnwachtApp::OpenFromCommandLine(const QStringList& arguments)
{
    QStringList files = arguments;
    const bool dailyMode = files.removeAll(QString::fromLatin1(DailyModeOption)) > 0;
    // Opening needs everything start-up makes, so it waits for the event loop; the daily
    // mode waits for the opened project.
    if (!files.isEmpty()) {
        const std::string path = QFileInfo(files.front()).absoluteFilePath().toStdString();
        QTimer::singleShot(0, MainFrame, [this, path] {
            CreateUserInterfaceOnOpen = true;
            OpenDocumentFile(path);
            endWhenShownIfAsked(MainFrame);
        });
    } else {
        endWhenShownIfAsked(MainFrame);
    }
    if (dailyMode) {
        QTimer::singleShot(0, MainFrame, [this] {
            if (View)
                View->StartDailyMode();
        });
    }
}

void CSonnwachtApp::CreateDataBrowser()
{
    if (QWidget* old = DataBrowser.widget())
        old->close();
    CWebpane_PARAMETERS record;
    record.nWindowMode = 6; // invisible
    record.pParentWnd = View ? View->Handle() : platform::WindowHandle();
    record.pszTitle = AppName;
    DataBrowser = Webpane_CreateBrowser() == 1 ? Webpane_InitFrameWnd(1, {}, &record) : platform::WindowHandle();
}

bool CSonnwachtApp::ShutdownWindows()
{
    // The frame closes from the event loop, as a posted WM_CLOSE would close it.
    if (MainFrame)
        QMetaObject::invokeMethod(MainFrame, &QWidget::close, Qt::QueuedConnection);
    return CKel_Standard1::ShutDownWindows(2);
}

void CSonnwachtApp::OnFileOpen()
{
    if (JobStatus::isBusy())
        return;
    Layoutor_ShowUserInterface(false, 0);
    const std::string path = ChooseProjectFile ? ChooseProjectFile() : AskForProjectFile();
    bool opened = false;
    if (!path.empty()) {
        CreateUserInterfaceOnOpen = true;
        opened = OpenDocumentFile(path);
    }
    // Cancel, or a file that could not be read: the open project shows again as it was.
    if (!opened)
        Layoutor_ShowUserInterface(true, 0);
    if (MainFrame)
        MainFrame->UpdateCommandStates();
}

std::string CSonnwachtApp::AskForProjectFile() const
{
    const QString folder = QString::fromStdString(platform::Paths::join(DataFolder, "Projekte"));
    QFileDialog dialog(MainFrame, QString::fromUtf8("Öffnen"), folder,
                       QString::fromUtf8("Sonnwacht Projektdatei (*.xmk)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Qt's own dialog speaks German with Qt's translations; a desktop's would follow its language.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setDefaultSuffix("xmk");
    dialog.selectFile("*.xmk");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front().toStdString();
}

bool CSonnwachtApp::ReadProjectFile(const std::string& fileName, CProjectParameters& record) const
{
    const std::string path = CProjectFile::PathOf(fileName);
    // Only a regular file: opening a FIFO would block the program.
    if (!platform::WholeFile::canRead(path)) {
        platform::messageBox("Fehler!\n\nDie Projektdatei\n\n" + path + "\n\nist nicht vorhanden oder kann nicht gelesen werden.");
        return false;
    }
    if (CProjectFile::ReadWrite(fileName, CProjectFile::ReadFile, &record))
        return true;
    // Parse errors and refused values have had their message from the reader.
    if (lacksSettings(path))
        platform::messageBox("Fehler!\n\nDie Datei\n\n" + path + "\n\nist keine Sonnwacht-Projektdatei.");
    return false;
}

bool CSonnwachtApp::OpenDocumentFile(const std::string& path)
{
    RenewToday();
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);

    if (Document && !Document->PathName().empty() && Document->PathName() == path) {
        // Already open: nothing is read again; the user interface the command hid comes back.
        ShowOpenedDocument(path);
        Layoutor_ShowUserInterface(true, 0);
        if (MainFrame)
            MainFrame->UpdateCommandStates();
        return true;
    }

    // The file is read into a scratch record, so a file that cannot be read leaves the open
    // project as it was.
    CProjectParameters scratch = ProjectParameters();
    scratch.ProjectPath = folder;
    scratch.ProjectFileName = fileName;
    if (!ReadProjectFile(fileName, scratch))
        return false;
    // A folder deleted while the project was open is named, before its files are looked for.
    const std::string missing = scratch.MissingFolderMessage();
    if (!missing.empty()) {
        platform::messageBox(missing);
        return false;
    }
    // The project open so far keeps its lock until this one is open: a failure below leaves it
    // held, and no other program can take it meanwhile. The project folder is opened once, here,
    // and everything below acts relative to it, never by its path: a link swapped in for it
    // meanwhile leads nowhere.
    ProjectLock lock;
    std::shared_ptr<const platform::HeldFolder> folderHeld;
    if (!LockProject(scratch, lock, folderHeld))
        return false;
    removeAdjustmentScratch(fileName);
    // A batch of files that a kill interrupted is finished before the project is used; it may
    // have replaced the project file itself.
    // While it cannot be finished, the project stays closed.
    if (ProjectJournal::IsLeftIn(*folderHeld)) {
        if (!ProjectJournal::RecoverIn(folderHeld) || !ReadProjectFile(fileName, scratch))
            return false;
    }
    // A recalculation that a kill interrupted is finished or undone, day-yield files and
    // "Result.zab" together, before the charts read the yields.
    if (!YieldFolderSwap(folderHeld).finishLeftOver())
        return false;
    if (!m_projectLock->holds(*folderHeld))
        *m_projectLock = std::move(lock);
    ProjectParameters() = scratch;
    SonnwachtContext::holdProjectFolder(folderHeld);
    ProjectOpen = true;

    CLayoutor_PARAMETERS record;
    record.chProjectName = ProjectParameters().ProjectName;
    record.chProjectFolder = platform::Paths::join(DataFolder, "Projekte") + "/";
    record.chSettingsFolder = ProjectParameters().ProgramPath;
    record.bUseMdiServer = false;
    record.bCreateUserInterface = CreateUserInterfaceOnOpen;
    if (!Layoutor_OpenNewProject(&record))
        platform::messageBox("Fehler bei Öffnen des neuen Projektes!");
    else if (CreateUserInterfaceOnOpen)
        RefreshCharts(true);

    ShowOpenedDocument(path);
    return true;
}

void CSonnwachtApp::ShowOpenedDocument(const std::string& path)
{
    if (Document)
        Document->SetPathName(path, true);
    if (View)
        View->OnInitialUpdate();
    if (MainFrame) {
        MainFrame->UpdateTitle();
        MainFrame->RebuildRecentFiles();
        MainFrame->UpdateCommandStates();
    }
}

bool CSonnwachtApp::LockProject(const CProjectParameters& record, ProjectLock& next,
                                std::shared_ptr<const platform::HeldFolder>& folder)
{
    folder = SonnwachtContext::openProjectFolder(record.ProjectPath);
    // The folder this program holds already (reached by another path, say) stays the one held.
    if (m_projectLock->holds(*folder)) {
        folder = m_projectLock->folder();
        return true;
    }
    std::string text;
    switch (next.acquire(folder)) {
    case ProjectLock::Result::Held:
    case ProjectLock::Result::Unlockable:
        return true;
    case ProjectLock::Result::HeldElsewhere:
        text = "Fehler!\n\nDas Projekt\n\n\t" + record.ProjectName
            + "\n\nist bereits in einem anderen Sonnwacht-Programm geöffnet. Ein Projekt kann nur in einem "
              "Programm zugleich geöffnet sein.";
        break;
    case ProjectLock::Result::NotALockFile:
        text = "Fehler!\n\nDas Projekt\n\n\t" + record.ProjectName + "\n\nwird nicht geöffnet: Die Sperrdatei\n\n\t"
            + ProjectLock::PathIn(record.ProjectPath)
            + "\n\nist keine gewöhnliche Datei dieses Benutzers (sondern ein Link, ein Ordner oder die Datei "
              "eines anderen Benutzers). Ohne sie wäre das Projekt nicht davor geschützt, zugleich in einem "
              "anderen Sonnwacht-Programm geöffnet zu werden.";
        break;
    }
    PLATFORM_TRACE("%s\n", text.c_str());
    platform::messageBox(text);
    return false;
}

bool CSonnwachtApp::CloseProject()
{
    const CProjectParameters defaults;
    ProjectOpen = false;
    m_projectLock->release();
    SonnwachtContext::holdProjectFolder(nullptr);
    ProjectParameters() = defaults;
    Layoutor_CloseProject();
    if (Document)
        Document->SetUntitled();
    if (View)
        View->OnInitialUpdate();
    if (MainFrame) {
        MainFrame->UpdateTitle();
        MainFrame->UpdateCommandStates();
    }
    return true;
}

std::unique_ptr<ProjectLock> CSonnwachtApp::CloseProjectKeepingLock()
{
    auto kept = std::make_unique<ProjectLock>();
    *kept = std::move(*m_projectLock);
    CloseProject();
    return kept;
}

std::shared_ptr<const platform::HeldFolder> CSonnwachtApp::ProjectFolderHeld() const
{
    if (!ProjectOpen)
        return nullptr;
    const std::shared_ptr<const platform::HeldFolder> held = SonnwachtContext::projectFolder();
    if (!m_projectLock->isHeld())
        return held;
    return m_projectLock->holds(*held) ? m_projectLock->folder() : nullptr;
}

void CSonnwachtApp::RefreshCharts(bool resetSetup)
{
    if (Charts)
        Charts->RefreshCharts(resetSetup);
}

void CSonnwachtApp::OnPlotwerkCommand(int code, int chartNumber)
{
    if (!Charts)
        return;
    RenewToday();
    Charts->OnPlotwerkCommand(code, chartNumber);
}

void CSonnwachtApp::OnAppAbout()
{
    CSonnwachtAboutDlg dialog(MainFrame);
    dialog.exec();
}

void CSonnwachtApp::OnMainFrameClose()
{
    JobStatus::endRunningJob();
    if (!LayoutorReady)
        return;
    CLayoutor_PARAMETERS record;
    record.nCursorType = 1;
    Layoutor_SetSystemCursor(&record);
    if (ProjectOpen) {
        Layoutor_CloseProject();
        ProjectOpen = false;
    }
    m_projectLock->release();
}
