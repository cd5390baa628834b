/*
 * Shows a job's message box with the normal cursor, then restores the wait cursor.
 */
#include "JobUi.h"

#include "platform/MessageService.h"

int JobUi::message(const std::string& text, int buttons)
{
    requestCursor(1);
    const int answer = platform::messageBox(text, std::string(), static_cast<platform::MessageButtons>(buttons));
    requestCursor(2);
    return answer;
}
