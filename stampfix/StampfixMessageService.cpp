/*
 * Shows Stampfix's message boxes, creating a QApplication only when the first box must appear and
 * keeping it for any later box. Without a display, the caption and text go to standard error and
 * the call answers OK as if the box had been confirmed.
 */
#include "StampfixMessageService.h"

#include "platform/GuiMessageService.h"

#include <QApplication>

#include <cstdio>

StampfixMessageService::StampfixMessageService(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}

StampfixMessageService::~StampfixMessageService() = default;

bool StampfixMessageService::displayAvailable()
{
    // Any one of the three variables being set counts; whether the display actually answers is not
    // tested.
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int StampfixMessageService::show(const std::string& text, const std::string& caption,
                                 platform::MessageButtons buttons, platform::MessageIcon icon)
{
    if (!displayAvailable()) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return platform::IdOk;
    }
    // An application that already exists is reused; only one made here is owned, and it is
    // destroyed with the service.
    if (!m_application && !QApplication::instance())
        m_application = std::make_unique<QApplication>(m_argc, m_argv);
    return platform::GuiMessageService().show(text, caption, buttons, icon);
}
