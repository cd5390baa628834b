#pragma once
// A program started by Simgate: from an argument list (never through a shell), in a session
// and process group of its own, standard input from /dev/null, with the caller's environment
// plus the given variables. The process group can be ended by its own id while the process
// has not been collected, so a later process that reuses the number is never touched.
//
//   ChildProcess child;
//   if (child.Start({"/usr/bin/scp", {"-q", "--", src, dst}, {{"SSH_ASKPASS", helper}}, true}))
//       int code = child.Wait();

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace simgate {

struct ChildSpec {
    std::string program;                                       // a path
    std::vector<std::string> arguments;                        // without argv[0]
    std::vector<std::pair<std::string, std::string>> environment;  // added or replaced
    bool quiet = true;                                         // output to /dev/null
};

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the program. With captureOutput, its standard output is read by
    // WaitWithOutput. False when it cannot be started.
    bool Start(const ChildSpec& spec, bool captureOutput = false);
    pid_t Pid() const { return m_pid; }

    // Blocks until the process has ended, without collecting it (its id stays reserved).
    void WaitEnded();
    // Ends the whole process group (the process and what it started).
    void KillGroup();
    // Collects the process: its exit code, or -1 when a signal ended it.
    int Wait();
    // Reads standard output to its end, then collects the process.
    int WaitWithOutput(std::string& output);

    // The program's path found on the program search path (PATH); empty when none.
    static std::string FindProgram(const std::string& name);
    // Runs a program to its end and returns its exit code (-1 when it could not start).
    static int Run(const ChildSpec& spec, std::string* output = nullptr);

private:
    pid_t m_pid = -1;
    int m_outputFd = -1;
    bool m_collected = true;
};

} // namespace simgate
