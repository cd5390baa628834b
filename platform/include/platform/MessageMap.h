#pragma once
// A message map: handlers by message number for any QObject that should receive window
// messages (posted or sent through platform::postMessage / sendMessage).
//
// Usage:
//   auto* map = new platform::MessageMap(receiverObject);   // owned by the receiver
//   map->on(1029, [](platform::WParam w, platform::LParam l) { ... });
//   map->on(WM_USER + 1, [](WParam, LParam) -> platform::LResult { return 5; }); // sendMessage result
//   map->onAny([](const platform::WindowMessage& m) { ... }); // numbers without own handler
// Messages without a handler go on to the receiver's own event() (OverlayWindow handles its
// own there).

#include "platform/WindowMessage.h"

#include <QObject>

#include <functional>
#include <type_traits>
#include <unordered_map>

namespace platform {

class MessageMap : public QObject {
public:
    using Handler = std::function<LResult(WParam, LParam)>;
    using AnyHandler = std::function<LResult(const WindowMessage&)>;

    explicit MessageMap(QObject* receiver);

    template <typename F>
    void on(unsigned message, F&& handler)
    {
        if constexpr (std::is_void_v<std::invoke_result_t<F, WParam, LParam>>) {
            m_handlers[message] = [h = std::forward<F>(handler)](WParam w, LParam l) -> LResult {
                h(w, l);
                return 0;
            };
        } else {
            m_handlers[message] = Handler(std::forward<F>(handler));
        }
    }

    template <typename F>
    void onAny(F&& handler)
    {
        if constexpr (std::is_void_v<std::invoke_result_t<F, const WindowMessage&>>) {
            m_any = [h = std::forward<F>(handler)](const WindowMessage& m) -> LResult {
                h(m);
                return 0;
            };
        } else {
            m_any = AnyHandler(std::forward<F>(handler));
        }
    }

    void remove(unsigned message) { m_handlers.erase(message); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QObject* m_receiver;
    std::unordered_map<unsigned, Handler> m_handlers;
    AnyHandler m_any;
};

} // namespace platform
