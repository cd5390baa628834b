#include "platform/WindowMessage.h"

#include "platform/GuiBridge.h"

#include <QCoreApplication>

namespace platform {

WindowMessageEvent::WindowMessageEvent(unsigned message, WParam wParam, LParam lParam)
    : QEvent(eventType()), m_message{message, wParam, lParam}
{
}

QEvent::Type WindowMessageEvent::eventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool postMessage(WindowHandle window, unsigned message, WParam wParam, LParam lParam)
{
    // Posted under the registry lock, so the receiver cannot die between lookup and posting;
    // a receiver that dies later drops its queued events.
    return window.withObject([&](QObject* receiver) {
        QCoreApplication::postEvent(receiver, new WindowMessageEvent(message, wParam, lParam));
    });
}

LResult sendMessage(WindowHandle window, unsigned message, WParam wParam, LParam lParam)
{
    return GuiBridge::call([&]() -> LResult {
        QObject* receiver = window.object();
        if (!receiver)
            return 0;
        WindowMessageEvent event(message, wParam, lParam);
        QCoreApplication::sendEvent(receiver, &event);
        return event.result();
    });
}

} // namespace platform
