#include "UploadWatchdog.h"

namespace simgate {

UploadWatchdog::UploadWatchdog(ChildProcess& process, std::atomic<bool>& running,
                               std::chrono::milliseconds delay)
    : m_process(process), m_running(running)
{
    m_thread = std::thread([this, delay] { Run(delay); });
}

UploadWatchdog::~UploadWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cancelled = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void UploadWatchdog::Run(std::chrono::milliseconds delay)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_wake.wait_for(lock, delay, [this] { return m_cancelled; }))
        return;
    // The process is not collected before the flag is cleared, so its group id is still ours.
    if (m_running.exchange(false))
        m_process.KillGroup();
}

} // namespace simgate
