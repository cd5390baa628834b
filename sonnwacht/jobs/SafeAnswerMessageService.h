#pragma once
// While a job runs, message boxes go through this service: it passes them on to the service
// that was installed before, until the program is closing; from then on every box gets its
// safe answer (No, Cancel, OK) without being shown, so the job can end without the user.

#include "platform/MessageService.h"

#include <atomic>
#include <memory>

class SafeAnswerMessageService : public platform::MessageService {
public:
    SafeAnswerMessageService(platform::MessageService& previous, const std::atomic<bool>& closing);

    int show(const std::string& text, const std::string& caption, platform::MessageButtons buttons,
             platform::MessageIcon icon) override;

    static int safeAnswer(platform::MessageButtons buttons);

private:
    platform::MessageService& m_previous;
    const std::atomic<bool>& m_closing;
};
