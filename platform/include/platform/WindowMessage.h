#pragma once
// Window messages: (number, wParam, lParam) delivered to a window handle.
//
// Usage:
//   platform::postMessage(owner, WM_TAFELIX_BOARD_CHANGED, left.toParam(), shown.toParam());
//     - queued, first in first out per receiver, safe from any thread; false for a dead handle.
//   platform::sendMessage(window, number, w, l)  - runs the receiver's handler now on the GUI
//     thread (from a worker it waits) and returns the handler's result; 0 for a dead handle.
// A receiver handles messages either with a platform::MessageMap attached to it (any QObject)
// or, for OverlayWindow subclasses, in OverlayWindow::windowMessage. One number means
// different things to different receivers; a receiver tests both parameters.

#include "platform/WindowHandle.h"

#include <QEvent>

#include <cstdint>

namespace platform {

using WParam = std::intptr_t; // signed: some senders pass negative values (picked dates)
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// The numbers of the platform's own messages that the layer delivers.
inline constexpr unsigned WM_NULL = 0x0000;
inline constexpr unsigned WM_DESTROY = 0x0002;
inline constexpr unsigned WM_PAINT = 0x000F;
inline constexpr unsigned WM_CLOSE = 0x0010;
inline constexpr unsigned WM_NCACTIVATE = 0x0086;
inline constexpr unsigned WM_TIMER = 0x0113;
inline constexpr unsigned WM_USER = 0x0400;

struct WindowMessage {
    unsigned message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

// The event that carries a message to its receiver.
class WindowMessageEvent : public QEvent {
public:
    WindowMessageEvent(unsigned message, WParam wParam, LParam lParam);
    static QEvent::Type eventType();

    const WindowMessage& message() const { return m_message; }
    LResult result() const { return m_result; }
    void setResult(LResult result) { m_result = result; }

private:
    WindowMessage m_message;
    LResult m_result = 0;
};

// Queues the message for the window; false when the window no longer exists.
bool postMessage(WindowHandle window, unsigned message, WParam wParam = 0, LParam lParam = 0);
// Delivers the message at once on the GUI thread and returns the handler's result.
LResult sendMessage(WindowHandle window, unsigned message, WParam wParam = 0, LParam lParam = 0);

} // namespace platform
