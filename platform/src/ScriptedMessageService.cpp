/*
 * A message service that records every message and answers from a queue instead of asking anyone.
 * All its state is behind one mutex. Guard installs a fresh service for its lifetime and
 * reinstalls the previous one at the end.
 */
#include "platform/ScriptedMessageService.h"

namespace platform {
namespace {

int firstButton(MessageButtons buttons)
{
    // With no queued answer, the first button of the set is returned; for example YesNoCancel
    // gives IdYes.
    switch (buttons) {
    case MessageButtons::Ok:
    case MessageButtons::OkCancel: return IdOk;
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel: return IdYes;
    case MessageButtons::RetryCancel: return IdRetry;
    case MessageButtons::AbortRetryIgnore: return IdAbort;
    }
    // Reached only for a value outside the listed buttons.
    return IdOk;
}

} // namespace

int ScriptedMessageService::show(const std::string& text, const std::string& caption,
                                 MessageButtons buttons, MessageIcon icon)
{
    std::lock_guard lock(m_mutex);
    m_shown.push_back({text, caption, buttons, icon});
    if (m_answers.empty())
        return firstButton(buttons);
    const int answer = m_answers.front();
    // Answers are used in the order they were queued, one per message.
    m_answers.pop_front();
    return answer;
}

void ScriptedMessageService::queueAnswer(int answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(answer);
}

std::vector<ShownMessage> ScriptedMessageService::shown() const
{
    std::lock_guard lock(m_mutex);
    return m_shown;
}

std::size_t ScriptedMessageService::count() const
{
    std::lock_guard lock(m_mutex);
    return m_shown.size();
}

void ScriptedMessageService::clear()
{
    std::lock_guard lock(m_mutex);
    m_shown.clear();
    m_answers.clear();
}

ScriptedMessageService::Guard::Guard()
{
    auto service = std::make_unique<ScriptedMessageService>();
    // The raw pointer is kept before the unique_ptr is moved into install.
    m_service = service.get();
    m_previous = MessageService::install(std::move(service));
}

ScriptedMessageService::Guard::~Guard()
{
    // The previous service is reinstalled in place of the scripted one.
    MessageService::install(std::move(m_previous));
}

} // namespace platform
