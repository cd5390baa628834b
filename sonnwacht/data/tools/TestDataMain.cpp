// sonnwacht-testdata [--force] <folder>: writes 40 synthetic logger day files from 1 December
// 2005 on into the folder, for trying out a project of 23 inverters with a 900-second interval.
// A command-line tool: it needs no screen, prints "Fertig!" and exits 0; prints what failed on
// stderr and exits 1; refuses a command line it does not understand with exit 2.
#include "sonnwacht/data/CTestDataGenerator.h"

#include "ProgramArguments.h"

#include "platform/MessageService.h"

#include <clocale>
#include <cstdio>
#include <memory>

namespace {

const char* const kUsage =
    "Aufruf: sonnwacht-testdata [--force] <Ordner>\n"
    "Schreibt 40 Logger-Tagesdateien vom 1. Dezember 2005 an in den Ordner (für ein\n"
    "Projekt mit 23 Wechselrichtern und einem Intervall von 900 Sekunden).\n"
    "  --force     überschreibt Tagesdateien, die im Ordner schon stehen\n"
    "  --help, -h  zeigt diese Hilfe\n";

// The generator's boxes as lines on stderr; nobody is there to answer them.
class ConsoleMessages : public platform::MessageService {
public:
    int show(const std::string& text, const std::string&, platform::MessageButtons, platform::MessageIcon) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
        return platform::IdOk;
    }
};

int refuse(const std::string& why)
{
    std::fprintf(stderr, "sonnwacht-testdata: %s\n%s", why.c_str(), kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // The reasons of failures in the user's language.
    std::setlocale(LC_MESSAGES, "");
    ProgramArguments arguments({"--force"});
    if (!arguments.parse(ProgramArguments::of(argc, argv)))
        return refuse(arguments.error());
    if (arguments.helpAsked()) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (arguments.operand().empty())
        return refuse("kein Ordner angegeben");
    platform::MessageService::setApplicationName("Sonnwacht");
    platform::MessageService::install(std::make_unique<ConsoleMessages>());
    CTestDataGenerator generator(arguments.operand());
    const std::string existing = generator.FirstExistingDayFile();
    if (!existing.empty() && !arguments.has("--force")) {
        std::fprintf(stderr, "Die Tagesdatei\n\n%s\n\nsteht schon im Ordner; mit --force werden die Tagesdateien überschrieben.\n",
                     existing.c_str());
        return 1;
    }
    if (!generator.WriteDays())
        return 1;
    std::printf("Fertig!\n");
    return 0;
}
