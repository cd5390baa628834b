#pragma once
// While it lives, the calling thread obeys the files' permissions also as root: CAP_DAC_OVERRIDE
// and CAP_DAC_READ_SEARCH leave its effective capabilities (they stay permitted and come back at
// the end). A file of mode 000 then cannot be opened by it, whoever runs the tests. Capabilities
// belong to a thread: what the thread does itself obeys, other threads do not.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class WithoutFileRights {
public:
    WithoutFileRights()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutFileRights()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutFileRights(const WithoutFileRights&) = delete;
    WithoutFileRights& operator=(const WithoutFileRights&) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};
