// Stampfix: started in a folder, writes today's date into every "Stand" entry of its
// "Config.xml" and ends. Exit code 0 when the file was stamped or holds no "Stand"; 1 when it
// is missing or malformed (the parse-error box, or standard error without a display, tells why)
// or could not be saved, so a script that runs it learns of the failure.
#include "Stampfix.h"
#include "StampfixMessageService.h"

#include "platform/MessageService.h"

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    platform::MessageService::setApplicationName("Stampfix");
    platform::MessageService::install(std::make_unique<StampfixMessageService>(argc, argv));
    const Stampfix::Result result = Stampfix::StampConfigDate();
    int exitCode = 0;
    if (result == Stampfix::Result::SaveFailed) {
        std::fprintf(stderr, "Stampfix: \"%s\" konnte nicht gespeichert werden und bleibt unver\xC3\xA4ndert.\n",
                     Stampfix::kConfigFile);
        exitCode = 1;
    } else if (result == Stampfix::Result::LoadFailed) {
        exitCode = 1;
    }
    // The application object of a box goes before the statics it relies on.
    platform::MessageService::install(nullptr);
    return exitCode;
}
