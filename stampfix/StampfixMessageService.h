#pragma once
// Stampfix's message boxes. The program has no window of its own: an application object is
// made only when a box must be shown. Without a display the box's caption and text go to
// standard error instead, so a run from a script or cron still tells what went wrong.

#include "platform/MessageService.h"

#include <memory>

class QApplication;

class StampfixMessageService : public platform::MessageService {
public:
    // argc and argv must outlive the service (those of main).
    StampfixMessageService(int& argc, char** argv);
    ~StampfixMessageService() override;

    int show(const std::string& text, const std::string& caption, platform::MessageButtons buttons,
             platform::MessageIcon icon) override;

    // True when a display can be reached: a Qt platform is named, or X11 or Wayland is set.
    static bool displayAvailable();

private:
    int& m_argc;
    char** m_argv;
    std::unique_ptr<QApplication> m_application;
};
