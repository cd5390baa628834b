// sonnwacht-testdata <folder>: writes 40 synthetic logger day files from 1 December 2005 on
// into the folder, for trying out a project of 23 inverters with a 900-second interval.
// A command-line tool: it needs no screen, prints "Fertig!" and exits 0, or prints what
// failed on stderr and exits 1.
#include "sonnwacht/data/CTestDataGenerator.h"

#include "platform/MessageService.h"

#include <cstdio>
#include <memory>

namespace {

// The generator's boxes as lines on stderr; nobody is there to answer them.
class ConsoleMessages : public platform::MessageService {
public:
    int show(const std::string& text, const std::string&, platform::MessageButtons, platform::MessageIcon) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
        return platform::IdOk;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    platform::MessageService::setApplicationName("Sonnwacht");
    platform::MessageService::install(std::make_unique<ConsoleMessages>());
    CTestDataGenerator generator(argv[1]);
    if (!generator.WriteDays())
        return 1;
    std::printf("Fertig!\n");
    return 0;
}
