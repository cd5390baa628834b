// Sonnwacht: watches the yield of a photovoltaic plant. Start it in its program folder
// (".../Sonnwacht/bin"); a project file named on the command line is opened at start.
#include "sonnwacht/shell/CMainFrame.h"
#include "sonnwacht/shell/CSonnwachtApp.h"
#include "sonnwacht/shell/ShutdownSignals.h"

#include "platform/MessageService.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(CSonnwachtApp::AppName);
    platform::MessageService::setApplicationName(CSonnwachtApp::AppName);

    CSonnwachtApp app;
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
    return QApplication::exec();
}
