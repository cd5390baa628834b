// Sonnwacht: watches the yield of a photovoltaic plant. Start it in its program folder
// (".../Sonnwacht/bin"); a project file named on the command line is opened at start.
#include "ShellJobUi.h"

#include "sonnwacht/shell/CMainFrame.h"
#include "sonnwacht/shell/CSonnwachtApp.h"
#include "sonnwacht/shell/CSonnwachtView.h"
#include "sonnwacht/shell/JobStatus.h"
#include "sonnwacht/shell/ShutdownSignals.h"

#include "sonnwacht/data/CProjectParameters.h"

#include "CUserInterfaceDesign.h"
#include "JobCodes.h"
#include "JobRunner.h"

#include "platform/MessageService.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(CSonnwachtApp::AppName);
    platform::MessageService::setApplicationName(CSonnwachtApp::AppName);

    CSonnwachtApp app;
    ShellJobUi jobUi(app);
    JobRunner jobs(jobUi);
    // The automatic layout of a project with several chart pages; the view reopens it after.
    jobs.setJob(JOB_DESIGN_USERINTERFACE, [&app](JobUi& ui) {
        const CProjectParameters& project = app.ProjectParameters();
        CUserInterfaceDesign design(ui, app.DataFolder, project.ProjectPath);
        design.DesignUserInterface(project.ChartCount);
    });
    QObject::connect(&jobs, &JobRunner::jobStarted, [&app] {
        JobStatus::setBusy(true);
        if (app.MainFrame)
            app.MainFrame->UpdateCommandStates();
    });
    QObject::connect(&jobs, &JobRunner::jobEnded, [&app] {
        JobStatus::setBusy(false);
        if (app.MainFrame)
            app.MainFrame->UpdateCommandStates();
    });
    JobStatus::setJobEnder([&jobs] { jobs.finishBeforeClose(); });
    app.StartJob = [&app, &jobs](int code) {
        if (app.View)
            jobs.setReopenTarget(app.View->Handle());
        return jobs.start(code);
    };
    ShutdownSignals::install([&app] {
        ShutdownSignals::closeDialogsThen([&app] {
            if (app.MainFrame)
                app.MainFrame->close();
        });
    });
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (!app.InitInstance(arguments))
        return 1;
    const int result = QApplication::exec();
    JobStatus::setJobEnder({});
    return result;
}
