#pragma once
// The one way worker code reaches widgets: run a function on the GUI thread and wait for it.

#include <functional>
#include <type_traits>
#include <utility>

namespace platform {

class GuiBridge {
public:
    // True on the thread that owns the QApplication. Without an application (before it is
    // made, or after it is gone at shut-down) only the program's main thread counts.
    static bool isGuiThread();
    // Runs fn on the GUI thread and returns when it has run; a direct call on the GUI thread.
    // False, fn not run, when no application exists and this is not the main thread: then
    // no GUI thread can take the call, and running it here would touch widgets off it.
    static bool run(const std::function<void()>& fn);

    // fn's result; failure when fn could not be run.
    template <typename F, typename R = std::invoke_result_t<F>>
    static R callOr(R failure, F&& fn)
    {
        if constexpr (std::is_void_v<R>) {
            run(std::function<void()>(std::forward<F>(fn)));
        } else {
            R result = std::move(failure);
            run([&] { result = fn(); });
            return result;
        }
    }

    // fn's result; a value-initialised one (false, 0, null) when fn could not be run.
    template <typename F>
    static auto call(F&& fn) -> std::invoke_result_t<F>
    {
        using R = std::invoke_result_t<F>;
        if constexpr (std::is_void_v<R>)
            run(std::function<void()>(std::forward<F>(fn)));
        else
            return callOr<F, R>(R{}, std::forward<F>(fn));
    }
};

} // namespace platform
