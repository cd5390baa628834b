/*
 * Routes window-message events sent to one receiver to handlers keyed by message number, then to a
 * single catch-all; a handled event carries the handler's result and is consumed, any other passes
 * on.
 */
#include "platform/MessageMap.h"

namespace platform {

// Parented to the receiver, the map is deleted along with it.
MessageMap::MessageMap(QObject* receiver) : QObject(receiver), m_receiver(receiver)
{
    receiver->installEventFilter(this);
}

bool MessageMap::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_receiver || event->type() != WindowMessageEvent::eventType())
        return false;
    auto* message = static_cast<WindowMessageEvent*>(event);
    const WindowMessage& m = message->message();
    auto it = m_handlers.find(m.message);
    if (it != m_handlers.end()) {
        // A copy: the handler may replace or remove itself.
        Handler handler = it->second;
        message->setResult(handler(m.wParam, m.lParam));
        return true;
    }
    if (m_any) {
        AnyHandler handler = m_any;
        message->setResult(handler(m));
        return true;
    }
    return false;
}

} // namespace platform
