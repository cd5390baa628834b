#pragma once
// The message service of the running program: a QMessageBox on the GUI thread.

#include "platform/MessageService.h"

namespace platform {

class GuiMessageService : public MessageService {
public:
    int show(const std::string& text, const std::string& caption,
             MessageButtons buttons, MessageIcon icon) override;
};

} // namespace platform
