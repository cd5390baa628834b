#pragma once
// While the guard lives, the calling thread meets file modes as any user does, also as root: a
// folder without write permission cannot be written, one without read permission not listed.
// As root it drops from the thread's effective capabilities those that pass over modes
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER) and takes them back at the end;
// capabilities belong to a thread, so other threads keep theirs. For another user nothing changes.
// Whatever must run within the modes (the program's work under test) runs on this thread.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class ModesHold {
public:
    ModesHold()
    {
        if (::syscall(SYS_capget, &m_header, m_before) != 0)
            return;
        __user_cap_data_struct without[2] = {m_before[0], m_before[1]};
        without[0].effective &= ~(bit(CAP_DAC_OVERRIDE) | bit(CAP_DAC_READ_SEARCH) | bit(CAP_FOWNER));
        m_dropped = ::syscall(SYS_capset, &m_header, without) == 0;
    }
    ~ModesHold()
    {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_before);
    }
    ModesHold(const ModesHold&) = delete;
    ModesHold& operator=(const ModesHold&) = delete;

private:
    static __u32 bit(int capability) { return __u32(1) << capability; }

    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_before[2] = {};
    bool m_dropped = false;
};
