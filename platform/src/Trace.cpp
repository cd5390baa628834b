/*
 * Formats trace entries as "file(line): text", keeping only the source file's base name, and hands
 * them to a sink set through setSink or else to stderr. The enabled flag starts on when the
 * environment variable is set and its value is neither empty nor starting with '0', and setEnabled
 * changes it later. The entry is built before the mutex is taken and delivered under it, so
 * entries from several threads never interleave and a sink swap waits for a write in progress.
 */
#include "platform/Trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

std::atomic<bool> gEnabled{[] {
    const char* value = std::getenv("SONNWACHT_TRACE");
    return value != nullptr && value[0] != '\0' && value[0] != '0';
}()};
std::mutex gMutex;
std::function<void(const std::string&)> gSink;

// Keeps what follows the last '/', so "src/a/Trace.cpp" gives "Trace.cpp"; a path without '/' is
// returned whole.
const char* baseName(const char* file)
{
    const char* base = file;
    for (const char* p = file; *p; ++p) {
        if (*p == '/')
            base = p + 1;
    }
    return base;
}

} // namespace

bool Trace::enabled()
{
    return gEnabled.load(std::memory_order_relaxed);
}

void Trace::setEnabled(bool on)
{
    gEnabled = on;
}

void Trace::setSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard lock(gMutex);
    gSink = std::move(sink);
}

void Trace::write(const char* file, int line, const std::string& text)
{
    std::string entry = std::string(baseName(file)) + "(" + std::to_string(line) + "): " + text;
    std::lock_guard lock(gMutex);
    if (gSink) {
        gSink(entry);
        return;
    }
    std::fputs(entry.c_str(), stderr);
    // The newline is added only when the text lacks one, so "x\n" is not doubled; a sink gets the
    // entry as built.
    if (entry.empty() || entry.back() != '\n')
        std::fputc('\n', stderr);
}

void Trace::writef(const char* file, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The measuring pass uses a copy because a va_list can be consumed only once; for size 5 the
    // string holds 5 chars and vsnprintf gets 6, its terminating zero landing on the string's own
    // terminator, while a negative size leaves the text empty.
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    if (size > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    write(file, line, text);
}

} // namespace platform
