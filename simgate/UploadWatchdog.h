#pragma once
// The watchdog of one try of an upload: after its delay, if the try's running flag is still
// set, it clears the flag and ends the process group of that try. Whoever clears the flag
// first (the watchdog, or the uploader when the try ended by itself) alone acts on it. The
// watchdog belongs to one try: it ends when that try is over and never touches another.

#include "ChildProcess.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace simgate {

class UploadWatchdog {
public:
    UploadWatchdog(ChildProcess& process, std::atomic<bool>& running,
                   std::chrono::milliseconds delay);
    // Stops the watchdog if it has not acted yet and waits for its thread.
    ~UploadWatchdog();
    UploadWatchdog(const UploadWatchdog&) = delete;
    UploadWatchdog& operator=(const UploadWatchdog&) = delete;

private:
    void Run(std::chrono::milliseconds delay);

    ChildProcess& m_process;
    std::atomic<bool>& m_running;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_cancelled = false;
    std::thread m_thread;
};

} // namespace simgate
