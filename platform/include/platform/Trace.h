#pragma once
// The debug trace: diagnostics with source file and line, off unless switched on
// (environment SONNWACHT_TRACE=1 or Trace::setEnabled).

#include <functional>
#include <string>

namespace platform {

class Trace {
public:
    static bool enabled();
    static void setEnabled(bool on);
    // Where trace lines go; by default standard error. An empty sink restores the default.
    static void setSink(std::function<void(const std::string&)> sink);
    static void write(const char* file, int line, const std::string& text);
    // printf-style convenience used by the PLATFORM_TRACE macro.
    static void writef(const char* file, int line, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
};

} // namespace platform

#define PLATFORM_TRACE(...)                                                        \
    do {                                                                           \
        if (::platform::Trace::enabled())                                          \
            ::platform::Trace::writef(__FILE__, __LINE__, __VA_ARGS__);            \
    } while (0)
