/*
 * Holds the process-wide message service and the application name; an installed service takes
 * precedence, otherwise a GUI service built on first use answers, and one mutex guards both
 * globals.
 */
#include "platform/MessageService.h"

#include "platform/GuiMessageService.h"

#include <mutex>

namespace platform {
namespace {

std::mutex gMutex;
std::unique_ptr<MessageService> gInstalled;
std::string gApplicationName = "Sonnwacht";

MessageService& guiService()
{
    static GuiMessageService service;
    return service;
}

} // namespace

MessageService& MessageService::instance()
{
    std::lock_guard lock(gMutex);
    return gInstalled ? *gInstalled : guiService();
}

// Swaps the new service in and returns the previous one (null when none was installed); installing
// null brings back the GUI service.
std::unique_ptr<MessageService> MessageService::install(std::unique_ptr<MessageService> service)
{
    std::lock_guard lock(gMutex);
    std::swap(gInstalled, service);
    return service;
}

void MessageService::setApplicationName(const std::string& name)
{
    std::lock_guard lock(gMutex);
    gApplicationName = name;
}

std::string MessageService::applicationName()
{
    std::lock_guard lock(gMutex);
    return gApplicationName;
}

int messageBox(const std::string& text, const std::string& caption, MessageButtons buttons, MessageIcon icon)
{
    // An empty caption shows the application name instead.
    const std::string shownCaption = caption.empty() ? MessageService::applicationName() : caption;
    return MessageService::instance().show(text, shownCaption, buttons, icon);
}

} // namespace platform
