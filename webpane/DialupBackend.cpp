/*
 * Holds the one process-wide dial-up backend behind a mutex, building the system backend on first
 * use, and gives every backend a shared name check and a way to run programs.
 */
#include "DialupBackend.h"

#include "SystemDialupBackend.h"

#include <mutex>

namespace {

std::mutex g_mutex;
std::unique_ptr<DialupBackend> g_backend;

} // namespace

DialupBackend& DialupBackend::instance()
{
    std::lock_guard lock(g_mutex);
    // Built lazily, so a backend installed before the first call means the system one is never
    // built; after install(nullptr) the next call builds it again.
    if (!g_backend)
        g_backend = std::make_unique<SystemDialupBackend>();
    return *g_backend;
}

std::unique_ptr<DialupBackend> DialupBackend::install(std::unique_ptr<DialupBackend> backend)
{
    std::lock_guard lock(g_mutex);
    // The caller receives the previous backend, and any reference taken from instance() earlier
    // refers to that object.
    std::swap(g_backend, backend);
    return backend;
}

bool DialupBackend::isSafeName(const std::string& name)
{
    if (name.empty() || name.size() > 256 || name[0] == '.' || name[0] == '-')
        return false;
    for (unsigned char c : name)
        if (c == '/' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

platform::ChildProcess::Result DialupBackend::runProgram(std::vector<std::string> arguments,
                                                         std::chrono::milliseconds timeLimit)
{
    platform::ChildProcess::Spec spec;
    spec.arguments = std::move(arguments);
    spec.output.use = platform::ChildProcess::Use::Capture;
    spec.timeLimit = timeLimit;
    return platform::ChildProcess::run(spec);
}
