#pragma once
// The one way worker code reaches widgets: run a function on the GUI thread and wait for it.

#include <functional>
#include <type_traits>

namespace platform {

class GuiBridge {
public:
    // True on the thread that owns the QApplication (or when none exists yet).
    static bool isGuiThread();
    // Runs fn on the GUI thread and returns when it has run; a direct call on the GUI thread.
    static void run(const std::function<void()>& fn);

    template <typename F>
    static auto call(F&& fn) -> std::invoke_result_t<F> {
        using R = std::invoke_result_t<F>;
        if constexpr (std::is_void_v<R>) {
            run(std::function<void()>(std::forward<F>(fn)));
        } else {
            R result{};
            run([&] { result = fn(); });
            return result;
        }
    }
};

} // namespace platform
