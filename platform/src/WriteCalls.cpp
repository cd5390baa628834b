#include "WriteCalls.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace platform {
namespace {

struct Faults {
    std::mutex mutex;
    AtomicFileBatch::WriteFault fault;
    int seen = 0; // operations of the fault's kind since it was set
};

Faults& faults()
{
    static Faults theFaults;
    return theFaults;
}

} // namespace

bool WriteCalls::writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

int WriteCalls::injectedFault(AtomicFileBatch::WriteFault::Operation operation, const std::string& target)
{
    Faults& all = faults();
    std::lock_guard lock(all.mutex);
    const AtomicFileBatch::WriteFault& fault = all.fault;
    if (fault.error == 0 || fault.operation != operation)
        return 0;
    if (fault.path.empty())
        return ++all.seen == fault.nth ? fault.error : 0;
    const bool atOrBelow = target == fault.path
        || (target.size() > fault.path.size() && target.compare(0, fault.path.size(), fault.path) == 0
            && target[fault.path.size()] == '/');
    return atOrBelow ? fault.error : 0;
}

void WriteCalls::setFault(const AtomicFileBatch::WriteFault& fault)
{
    Faults& all = faults();
    std::lock_guard lock(all.mutex);
    all.fault = fault;
    all.seen = 0;
}

} // namespace platform
