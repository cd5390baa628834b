#pragma once
// Message boxes. The program installs the GUI service; tests install a scripted one.
// May be called from any thread: a worker thread blocks, the GUI does not.

#include <memory>
#include <string>

namespace platform {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MessageIcon { None, Information, Warning, Error, Question };

// The answers keep the numbers of the Windows message box.
enum MessageAnswer : int {
    IdOk = 1, IdCancel = 2, IdAbort = 3, IdRetry = 4, IdIgnore = 5, IdYes = 6, IdNo = 7
};

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual int show(const std::string& text, const std::string& caption,
                     MessageButtons buttons, MessageIcon icon) = 0;

    // The service in use; the GUI service unless another was installed.
    static MessageService& instance();
    // Installs a service and returns the previous one (nullptr restores the GUI service).
    static std::unique_ptr<MessageService> install(std::unique_ptr<MessageService> service);

    // The caption used when a caller gives none.
    static void setApplicationName(const std::string& name);
    static std::string applicationName();
};

// Shows a message box through the installed service. An empty caption gives the application name.
int messageBox(const std::string& text, const std::string& caption = std::string(),
               MessageButtons buttons = MessageButtons::Ok, MessageIcon icon = MessageIcon::None);

} // namespace platform
