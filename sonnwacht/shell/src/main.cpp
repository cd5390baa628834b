// Sonnwacht: watches the yield of a photovoltaic plant. Start it in its program folder
// (".../Sonnwacht/bin"); a project file named on the command line is opened at start.
#include "sonnwacht/shell/CMainFrame.h"
#include "sonnwacht/shell/CSonnwachtApp.h"
#include "sonnwacht/shell/ShutdownSignals.h"

#include "ProgramArguments.h"

#include "platform/DisplayCheck.h"
#include "platform/MessageService.h"
#include "platform/QtArguments.h"
#include "platform/QtTranslations.h"

#include <QApplication>

#include <cstdio>
#include <optional>

namespace {

const char* const kUsage =
    "Aufruf: sonnwacht [--daily-mode] [<Projektdatei>]\n"
    "Überwacht den Ertrag einer Photovoltaikanlage.\n"
    "  <Projektdatei>  öffnet dieses Projekt (<Name>.xmk) beim Start\n"
    "  --daily-mode    wartet nach dem Öffnen im Tagesbetrieb: liest um 22:30 den\n"
    "                  Tagesertrag und schaltet dann den Rechner aus; nur mit\n"
    "                  einer Projektdatei\n"
    "  --help, -h      zeigt diese Hilfe\n";

// An unknown option, an empty argument, a second file or the daily mode without a project
// (it would wait for a yield that has no project to go to) are refused, and nothing starts.
bool acceptable(const std::vector<std::string>& line)
{
    ProgramArguments parsed({CSonnwachtApp::DailyModeOption});
    std::string error;
    if (!parsed.parse(line))
        error = parsed.error();
    else if (parsed.has(CSonnwachtApp::DailyModeOption) && parsed.operand().empty())
        error = std::string(CSonnwachtApp::DailyModeOption) + " ohne Projektdatei";
    if (error.empty())
        return true;
    std::fprintf(stderr, "sonnwacht: %s\n%s", error.c_str(), kUsage);
    return false;
}

// Without a display Qt would end the process with an English text and a core dump.
void tellNoDisplay(const std::string& reason)
{
    std::fprintf(stderr,
                 "sonnwacht: keine Anzeige: %s.\nSonnwacht braucht eine grafische Sitzung (X11 oder Wayland); "
                 "bitte starten Sie es dort.\n",
                 reason.c_str());
}

std::vector<std::string> standardStrings(const QStringList& arguments)
{
    std::vector<std::string> line;
    for (const QString& argument : arguments)
        line.push_back(argument.toStdString());
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    // The line is answered and checked before the application is made: that needs a screen,
    // and without one Qt ends the process. Qt's own options are left to the application. No
    // display, or one that cannot be reached, is told as a wrong line is, with exit code 2.
    const std::vector<std::string> whole = ProgramArguments::of(argc, argv);
    const std::vector<std::string> line = platform::QtArguments::withoutQtOptions(whole);
    if (ProgramArguments::asksForHelp(line)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!acceptable(line))
        return 2;
    if (const std::string missing = platform::DisplayCheck::missingDisplay(whole); !missing.empty()) {
        tellNoDisplay(missing);
        return 2;
    }
    std::optional<platform::DisplayCheck::FatalGuard> noDisplay(std::in_place, whole, tellNoDisplay, 2);
    QApplication application(argc, argv);
    noDisplay.reset();
    QApplication::setApplicationName(CSonnwachtApp::AppName);
    platform::MessageService::setApplicationName(CSonnwachtApp::AppName);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    // What Qt really left: an option it takes only on X11 (-geometry) stays elsewhere.
    if (!acceptable(standardStrings(arguments)))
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
