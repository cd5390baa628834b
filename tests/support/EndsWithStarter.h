#pragma once
// Ties a program a test starts through QProcess to the process that starts it: when that
// process ends without stopping the program (killed, or ended by ctest's time limit), the
// kernel sends the program SIGKILL, so no test leaves a program running. Call it before
// start(), on the thread that outlives the program (the main thread): the kernel ties the
// program to the thread that forked it.

#include <QProcess>

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

inline void endWithStarter(QProcess& process)
{
    const pid_t starter = ::getpid();
    process.setChildProcessModifier([starter] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The starter went before the request was made.
        if (::getppid() != starter)
            ::_exit(127);
    });
}
