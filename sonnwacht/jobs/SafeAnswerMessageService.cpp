/*
 * Wraps the previously installed message service: show passes each box on to it until the shared
 * closing flag reads true, then returns a fixed answer for the button set without showing
 * anything. Both the previous service and the flag are held by reference, so they must outlive
 * this object.
 */
#include "SafeAnswerMessageService.h"

SafeAnswerMessageService::SafeAnswerMessageService(platform::MessageService& previous,
                                                   const std::atomic<bool>& closing)
    : m_previous(previous)
    , m_closing(closing)
{
}

int SafeAnswerMessageService::show(const std::string& text, const std::string& caption,
                                   platform::MessageButtons buttons, platform::MessageIcon icon)
{
    if (m_closing.load())
        return safeAnswer(buttons);
    return m_previous.show(text, caption, buttons, icon);
}

int SafeAnswerMessageService::safeAnswer(platform::MessageButtons buttons)
{
    using platform::MessageButtons;
    switch (buttons) {
    case MessageButtons::Ok:
        return platform::IdOk;
    case MessageButtons::YesNo:
        return platform::IdNo;
    case MessageButtons::AbortRetryIgnore:
        return platform::IdAbort;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
    case MessageButtons::RetryCancel:
        return platform::IdCancel;
    }
    // Reached only for a button value none of the cases name; Cancel is then the answer.
    return platform::IdCancel;
}
