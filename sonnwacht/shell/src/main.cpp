// Sonnwacht: watches the yield of a photovoltaic plant. Start it in its program folder
// (".../Sonnwacht/bin"); a project file named on the command line is opened at start.
#include "sonnwacht/shell/CMainFrame.h"
#include "sonnwacht/shell/CSonnwachtApp.h"
#include "sonnwacht/shell/ShutdownSignals.h"

#include "ProgramArguments.h"

#include "platform/MessageService.h"
#include "platform/QtTranslations.h"

#include <QApplication>

#include <cstdio>

namespace {

const char* const kUsage =
    "Aufruf: sonnwacht [--daily-mode] [<Projektdatei>]\n"
    "Überwacht den Ertrag einer Photovoltaikanlage.\n"
    "  <Projektdatei>  öffnet dieses Projekt (<Name>.xmk) beim Start\n"
    "  --daily-mode    wartet nach dem Öffnen im Tagesbetrieb: liest um 22:30 den\n"
    "                  Tagesertrag und schaltet dann den Rechner aus\n"
    "  --help, -h      zeigt diese Hilfe\n";

// The arguments Qt left over (its own, such as -platform, are gone): an unknown option, an
// empty argument or a second file are refused, and nothing starts.
bool acceptable(const QStringList& arguments)
{
    std::vector<std::string> line;
    for (const QString& argument : arguments)
        line.push_back(argument.toStdString());
    ProgramArguments parsed({CSonnwachtApp::DailyModeOption});
    if (parsed.parse(line))
        return true;
    std::fprintf(stderr, "sonnwacht: %s\n%s", parsed.error().c_str(), kUsage);
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Answered before the application is made, which needs a screen.
    if (ProgramArguments::asksForHelp(ProgramArguments::of(argc, argv))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(CSonnwachtApp::AppName);
    platform::MessageService::setApplicationName(CSonnwachtApp::AppName);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (!acceptable(arguments))
        return 2;
    platform::QtTranslations::installGerman();

    CSonnwachtApp app;
    ShutdownSignals::install([&app] {
        ShutdownSignals::closeDialogsThen([&app] {
            if (app.MainFrame)
                app.MainFrame->close();
        });
    });
    if (!app.InitInstance(arguments))
        return 1;
    return QApplication::exec();
}
