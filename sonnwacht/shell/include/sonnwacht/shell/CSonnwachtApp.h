#pragma once
// The application object of Sonnwacht (one instance): start-up, the data folder, the
// long-lived objects of the shell, and opening, reopening and closing projects. The one
// project record is SonnwachtContext::project(); Today is SonnwachtContext::today().

#include "platform/DateTime.h"
#include "platform/WindowHandle.h"

#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class CChartSet;
class JobRunner;
class ShellJobUi;
class CMeterAdjustCommands;
class JobEndingCloseFilter;
class ProjectLock;
class CDailyYieldUpdate;
class CMainFrame;
class CProgressWindow;
class CProjectParameters;
class CSonnwachtDoc;
class CSonnwachtView;
class QWidget;

namespace platform {
class HeldFolder;
}

class CSonnwachtApp {
public:
    static constexpr const char* AppName = "Sonnwacht";

    CSonnwachtApp();
    ~CSonnwachtApp();
    CSonnwachtApp(const CSonnwachtApp&) = delete;
    CSonnwachtApp& operator=(const CSonnwachtApp&) = delete;

    // The one application object; nullptr before it is made and after it is gone.
    static CSonnwachtApp* instance();

    // Start-up. arguments are the command-line arguments after the program's name; a
    // project path among them is opened once start-up is complete. False: start-up failed.
    bool InitInstance(const QStringList& arguments);
    // Sets Today, WorkingFolder, DataFolder, NextUpdateTime and the daily-mode flags and
    // creates the data folder with its "Projekte" folder.
    void FindDataFolder();
    // Places a window (the progress window) by the size of the view's client area.
    void PlaceProgressWindow(QWidget* window) const;
    // The progress window's rectangle for a view client area of this size, in view coordinates.
    static QRect ProgressRect(int clientWidth, int clientHeight);

    // "Ö&ffnen...": hides the user interface, asks for a project file and opens it.
    void OnFileOpen();
    // Opens the project whose project file has this path. False when nothing was opened: the
    // file cannot be read, the project folder is missing, its lock file is no lock file of ours,
    // or another program has the project open (it holds the folder's ProjectLock until it
    // closes the project or ends). The project open so far keeps its lock until the new one is
    // open.
    bool OpenDocumentFile(const std::string& path);
    // Closes the open project; always true.
    bool CloseProject();
    // Closes it the same way but hands its lock to the caller, who lets it go when done: no other
    // program opens the project meanwhile (save-as copies it closed). Empty without a lock.
    std::unique_ptr<ProjectLock> CloseProjectKeepingLock();
    // The open project's folder as the open holds it: the folder whose lock this program holds
    // (or, where no lock could be taken, the one the open took). nullptr with no project open, or
    // where the folder held for the project is not the one whose lock is held.
    std::shared_ptr<const platform::HeldFolder> ProjectFolderHeld() const;
    // Lets all eight chart objects recompute and show their data.
    void RefreshCharts(bool resetSetup);
    // A chart window's command, through the view.
    void OnPlotwerkCommand(int code, int chartNumber);
    // "&Info über Sonnwacht...".
    void OnAppAbout();
    // The main window closes: ends a running job, asks for the normal cursor, closes the project.
    void OnMainFrameClose();

    CProjectParameters& ProjectParameters();

    // Posts WM_CLOSE to the main window, then asks the system to power off. False when the
    // power-off was refused (the program closes anyway).
    bool ShutdownWindows();
    // A new hidden data browser for the logger page, replacing DataBrowser.
    void CreateDataBrowser();
    // The command-line option that enters the daily mode once start-up is complete.
    static constexpr const char* DailyModeOption = "--daily-mode";

    // The worker jobs; null before start-up.
    JobRunner* Jobs() const { return m_jobs.get(); }
    // "Extras" › "Stromzähleranpassung": the two dialogs and their jobs; null before start-up.
    CMeterAdjustCommands* MeterAdjust() const { return m_meterAdjust.get(); }

    // What "Ö&ffnen..." asks; returns the chosen path or an empty text for Cancel. Tests
    // replace the file dialog with their own answer.
    std::function<std::string()> ChooseProjectFile;

    // The shell's, the charts' and the jobs' current day. It is kept in one place,
    // SonnwachtContext::today(); RenewToday() takes it from the clock, which every command and
    // job does first (not while a job runs: the job keeps the day it started with).
    static platform::DateTime Today();
    static void RenewToday();

    CSonnwachtView* View = nullptr;
    CMainFrame* MainFrame = nullptr;
    // The hidden browser frame for the logger page; none until the browser library is there.
    platform::WindowHandle DataBrowser;
    // The program folder: "Background.htm", "Dokumentation", optionally "Spy.txt".
    std::string WorkingFolder = "C:\\temp";
    CDailyYieldUpdate* DailyYieldUpdate = nullptr;
    // The wait dialog of the daily mode while it is shown.
    QWidget* WaitDialog = nullptr;
    // The eight yield charts with their shared state (DisplayMode, SelectedDate).
    std::unique_ptr<CChartSet> Charts;
    // Without a trailing "/"; holds "Projekte" and "Programm".
    std::string DataFolder = "C:\\temp";
    platform::DateTime NextUpdateTime;
    bool DailyMode = false;
    bool ShutdownAfterUpdate = false;
    bool DailyUpdate = false;
    bool ProjectOpen = false;
    bool CreateUserInterfaceOnOpen = true;
    CProgressWindow* ProgressWindow = nullptr;
    CSonnwachtDoc* Document = nullptr;
    // Layoutor_InitGraficManagement has run.
    bool LayoutorReady = false;

    // Starts a worker job by its code (JobCodes.h); false when one runs already or the code has
    // no job. Start-up points it at the job runner; tests may put their own in its place.
    std::function<bool(int)> StartJob;

    // The project file that WM_REOPEN_PROJECT reopens.
    static std::string ReopenPath;

private:
    void OpenFromCommandLine(const QStringList& arguments);
    std::string AskForProjectFile() const;
    bool ReadProjectFile(const std::string& fileName, CProjectParameters& record) const;
    // Opens the project folder to hold (folder) and takes its lock into next (left empty when
    // the open project holds that folder's lock already: folder is then the one held since);
    // false after the message when another program has it open or its lock file is no lock
    // file of ours.
    bool LockProject(const CProjectParameters& record, ProjectLock& next,
                     std::shared_ptr<const platform::HeldFolder>& folder);
    void ShowOpenedDocument(const std::string& path);
    void InitGraficManagement();

    std::unique_ptr<ProjectLock> m_projectLock;
    std::unique_ptr<CSonnwachtDoc> m_document;
    std::unique_ptr<CMainFrame> m_mainFrame;
    std::unique_ptr<ShellJobUi> m_jobUi;
    std::unique_ptr<JobRunner> m_jobs;
    std::unique_ptr<CMeterAdjustCommands> m_meterAdjust;
    std::unique_ptr<JobEndingCloseFilter> m_closeFilter;
    std::unique_ptr<CDailyYieldUpdate> m_dailyYieldUpdate;
    void InitJobs();
};
