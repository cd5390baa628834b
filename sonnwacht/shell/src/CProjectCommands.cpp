#include "sonnwacht/shell/CProjectCommands.h"

#include "sonnwacht/shell/CDlg_ProjectParameters.h"
#include "sonnwacht/shell/CMainFrame.h"
#include "sonnwacht/shell/CProjectFolders.h"
#include "sonnwacht/shell/CSonnwachtApp.h"
#include "sonnwacht/shell/ProjectLock.h"

#include "sonnwacht/charts/CChartSet.h"
#include "sonnwacht/charts/CChart_PlantPerYearKWp.h"
#include "sonnwacht/data/CProjectFile.h"
#include "sonnwacht/data/CProjectParameters.h"

#include "JobCodes.h"
#include "Layoutor.h"
#include "ProjectJournal.h"
#include "YieldFolderSwap.h"

#include "platform/HeldFolder.h"
#include "platform/MessageService.h"
#include "platform/Trace.h"

#include <QApplication>

#include <algorithm>
#include <memory>

namespace {

const std::string kUnused = "-1";

void requestCursor(int type)
{
    CLayoutor_PARAMETERS record;
    record.nCursorType = type;
    Layoutor_SetSystemCursor(&record);
}

void updateCommands(CSonnwachtApp& app)
{
    if (app.MainFrame)
        app.MainFrame->UpdateCommandStates();
}

// The framework's wait cursor for the length of a copy.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// As before every job: a change that a kill or a failed write left waiting, and a recalculation
// left unfinished, are finished (or undone) first, so that a copy holds the project whole. False
// while that cannot be done; the recovery has said why.
bool finishWaitingChange(const std::shared_ptr<const platform::HeldFolder>& project)
{
    return ProjectJournal::RecoverIn(project) && YieldFolderSwap(project).finishLeftOver();
}

// The address lists as the project file holds them: unused entries are "-1".
bool sameAddresses(const CProjectParameters& a, const CProjectParameters& b)
{
    const std::size_t count = std::max(a.WrAddresses.size(), b.WrAddresses.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& x = i < a.WrAddresses.size() ? a.WrAddresses[i] : kUnused;
        const std::string& y = i < b.WrAddresses.size() ? b.WrAddresses[i] : kUnused;
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

int CProjectCommands::RunDialog(CDlg_ProjectParameters& dialog)
{
    return RunSettingsDialog ? RunSettingsDialog(dialog) : dialog.exec();
}

void CProjectCommands::OnFileNew()
{
    CSonnwachtApp* app = CSonnwachtApp::instance();
    if (!app)
        return;
    Layoutor_ShowUserInterface(false, 0);
    const CProjectParameters old = app->ProjectParameters();
    app->ProjectParameters() = CProjectParameters();
    requestCursor(1);
    CDlg_ProjectParameters dialog(app->MainFrame, app->ProjectParameters(), false, false);
    if (RunDialog(dialog) != QDialog::Accepted) {
        app->ProjectParameters() = old;
        Layoutor_ShowUserInterface(true, 0);
        updateCommands(*app);
        return;
    }
    requestCursor(2);
    const CProjectParameters created = app->ProjectParameters();
    app->CloseProject();
    app->ProjectParameters() = created;
    if (!CreateProject()) {
        requestCursor(1);
        platform::messageBox("Fehler beim Erstellen des neuen Projektes!");
        requestCursor(2);
        app->ProjectParameters() = old;
    }
    updateCommands(*app);
}

void CProjectCommands::OnFileSaveAs()
{
    CSonnwachtApp* app = CSonnwachtApp::instance();
    if (!app)
        return;
    Layoutor_ShowUserInterface(false, 0);
    const CProjectParameters old = app->ProjectParameters();
    // The project as the open holds it: finished, copied and locked through that folder only,
    // whatever stands at its name by now.
    const std::shared_ptr<const platform::HeldFolder> source = app->ProjectFolderHeld();
    // Before the dialog, which may delete a project in the way of the copy: a refusal never
    // follows a deletion.
    if (!source || !finishWaitingChange(source)) {
        Layoutor_ShowUserInterface(true, 0);
        updateCommands(*app);
        return;
    }
    CDlg_ProjectParameters dialog(app->MainFrame, app->ProjectParameters(), false, true);
    // The name field starts with the placeholder; the dialog still knows the project's own name.
    dialog.SetProjectNameText(CProjectParameters().ProjectName);
    if (RunDialog(dialog) != QDialog::Accepted) {
        app->ProjectParameters() = old;
        Layoutor_ShowUserInterface(true, 0);
        updateCommands(*app);
        return;
    }
    const CProjectParameters copy = app->ProjectParameters();
    // Closed, but held against other programs until the copy is made: none of them changes it
    // meanwhile.
    std::unique_ptr<ProjectLock> sourceLock = app->CloseProjectKeepingLock();
    app->ProjectParameters() = copy;
    bool copied = false;
    {
        const WaitCursor wait;
        copied = CProjectFolders::Copy(old, copy, *source);
    }
    sourceLock.reset();
    if (!copied) {
        platform::messageBox("Fehler beim speichern des neuen Projektes!");
        app->ProjectParameters() = old;
        updateCommands(*app);
        return;
    }
    app->CloseProject();
    app->CreateUserInterfaceOnOpen = true;
    app->OpenDocumentFile(CProjectFile::PathOf(copy.ProjectFileName));
    updateCommands(*app);
}

void CProjectCommands::OnExtrasSettings()
{
    CSonnwachtApp* app = CSonnwachtApp::instance();
    if (!app || !app->ProjectOpen)
        return;
    const CProjectParameters old = app->ProjectParameters();
    CDlg_ProjectParameters dialog(app->MainFrame, app->ProjectParameters(), true, false);
    if (RunDialog(dialog) != QDialog::Accepted) {
        app->ProjectParameters() = old;
        return;
    }
    CProjectParameters written = app->ProjectParameters();
    if (CProjectFile::ReadWrite(written.ProjectFileName, CProjectFile::WriteFile, &written)) {
        ApplySettings(old);
    } else {
        platform::messageBox("Fehler beim Speichern der Projektparameter!");
        app->ProjectParameters() = old;
    }
    updateCommands(*app);
}

bool CProjectCommands::CreateProject()
{
    CSonnwachtApp* app = CSonnwachtApp::instance();
    if (!app || !CProjectFolders::Create(app->ProjectParameters()))
        return false;
    OpenWithLayout(CProjectFile::PathOf(app->ProjectParameters().ProjectFileName));
    return true;
}

void CProjectCommands::OpenWithLayout(const std::string& path)
{
    CSonnwachtApp* app = CSonnwachtApp::instance();
    const bool needsLayout = app->ProjectParameters().ChartCount > 1;
    app->CloseProject();
    if (!needsLayout) {
        app->CreateUserInterfaceOnOpen = true;
        app->OpenDocumentFile(path);
        return;
    }
    // Opened without windows; the automatic layout reopens it from ReopenPath when it is done.
    app->CreateUserInterfaceOnOpen = false;
    app->OpenDocumentFile(path);
    app->CreateUserInterfaceOnOpen = true;
    CSonnwachtApp::ReopenPath = path;
    if (!app->StartJob || !app->StartJob(JOB_DESIGN_USERINTERFACE))
        PLATFORM_TRACE("Automatische Gestaltung nicht gestartet\n");
}

bool CProjectCommands::ApplySettings(const CProjectParameters& old)
{
    CSonnwachtApp* app = CSonnwachtApp::instance();
    if (!app)
        return true;
    const CProjectParameters& now = app->ProjectParameters();
    if (old.ChartCount != now.ChartCount) {
        Layoutor_CloseProject();
        CProjectFolders::ResetUserInterfaceFiles(now);
        OpenWithLayout(CProjectFile::PathOf(now.ProjectFileName));
        return true;
    }
    const bool inverters = old.Verguetung != now.Verguetung || old.WrNumber != now.WrNumber
        || !sameAddresses(old, now);
    // A new split of the inverters over the pages or new first days move what every chart
    // shows and where its navigation ends.
    const bool bounds = old.RowsPerChart != now.RowsPerChart || !(old.DateFirstTagesfiles == now.DateFirstTagesfiles)
        || !(old.DateFirstErtragfiles == now.DateFirstErtragfiles);
    if (inverters || bounds) {
        app->RefreshCharts(true);
    } else if (old.Intervall != now.Intervall) {
        app->RefreshCharts(false);
    } else if (old.Leistung_PV_kWp != now.Leistung_PV_kWp && app->Charts) {
        app->Charts->plantPerYearKWp().ResetSetup();
        app->Charts->plantPerYearKWp().Update();
    }
    return true;
}
