#pragma once
// A message service for tests: records every box and answers from a script, never blocks.

#include "platform/MessageService.h"

#include <deque>
#include <mutex>
#include <vector>

namespace platform {

struct ShownMessage {
    std::string text;
    std::string caption;
    MessageButtons buttons;
    MessageIcon icon;
};

class ScriptedMessageService : public MessageService {
public:
    int show(const std::string& text, const std::string& caption,
             MessageButtons buttons, MessageIcon icon) override;

    // The next boxes get these answers in order; without a scripted answer a box gets the
    // first button of its set (OK, Yes, Retry or Abort).
    void queueAnswer(int answer);
    std::vector<ShownMessage> shown() const;
    std::size_t count() const;
    void clear();

    // Installs a fresh scripted service for the lifetime of the guard and restores the old one.
    class Guard {
    public:
        Guard();
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ScriptedMessageService& service() { return *m_service; }
        ScriptedMessageService* operator->() { return m_service; }
    private:
        ScriptedMessageService* m_service;
        std::unique_ptr<MessageService> m_previous;
    };

private:
    mutable std::mutex m_mutex;
    std::deque<int> m_answers;
    std::vector<ShownMessage> m_shown;
};

} // namespace platform
