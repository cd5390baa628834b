#pragma once
// Runs a program to its end: from an argument list, never through a shell, in a session and
// process group of its own, standard input from given bytes or /dev/null, each output stream
// discarded, inherited or captured up to a cap, and within an optional time limit. The program
// gets no other descriptor of ours, and optionally limits of CPU time and address space (a lower
// limit the caller was given stays).
//
// The program and its process group end with the process that started it: the kernel sends the
// program SIGKILL when the thread that ran run() ends, and a small watcher in the program's
// group (a copy of the starting process that runs nothing else, reaped by run()) sends the whole
// group SIGKILL when the starting process ends before it has collected the program. run()
// returns only after the program has been collected, so a killed Sonnwacht or test program
// leaves neither the program nor what it started running (what left the group, such as a
// daemon that made a session of its own, is not tied to it).
//
// The program is the first argument. A name without "/" is looked up in the absolute entries
// of PATH only (an empty or relative entry would mean a folder that depends on the working
// folder); a name with "/" is used as given.
//
// When the time limit runs out the whole process group is ended (SIGTERM; SIGKILL a second
// later, or as soon as nothing of the group runs any more), so whatever the program started goes
// with it; a Cancel token ends the group at once
// (SIGKILL) from another thread. The group is signalled only while the program is not yet
// collected, so its id is still ours and no later process that reuses the number is touched. A
// program that ends by itself leaves its group alone: what it left running in the background (a
// daemon it started) stays, and once it has ended its output is awaited for at most a second
// more.
//
//   ChildProcess::Spec spec;
//   spec.arguments = {"nmcli", "-t", "-f", "NAME,TYPE", "connection", "show"};
//   spec.output.use = ChildProcess::Use::Capture;
//   spec.timeLimit = std::chrono::seconds(60);
//   const ChildProcess::Result result = ChildProcess::run(spec);
//   if (result.succeeded()) ... result.output ...

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class ChildProcess {
public:
    enum class Use { Discard, Inherit, Capture };

    // One output stream of the program. A captured stream keeps at most `cap` bytes: its
    // start, or with keepEnd its end; the rest is read and dropped, so the program never
    // blocks on a full pipe.
    struct Stream {
        Use use = Use::Discard;
        std::size_t cap = 1024 * 1024;
        bool keepEnd = false;
    };

    // What the kernel allows the program (resource limits set before it starts).
    struct Limits {
        // Zero: none. When it is used up the program gets SIGXCPU, a second later SIGKILL.
        std::chrono::seconds cpuTime{0};
        // Bytes of address space, zero: none. Beyond it an allocation fails.
        std::size_t addressSpace = 0;
        // False: the program writes no core file when it crashes.
        bool coreDump = true;
    };

    // Ends a run from another thread: cancel() ends the program's whole group at once
    // (SIGKILL) if it runs, and a run that has not started yet starts nothing. A token serves
    // one run at a time and stays cancelled; the caller keeps it until run() has returned.
    class Cancel {
    public:
        Cancel();
        ~Cancel();
        Cancel(const Cancel&) = delete;
        Cancel& operator=(const Cancel&) = delete;

        void cancel();
        bool cancelled() const { return m_cancelled.load(); }
        // Readable once cancelled; -1 when the kernel gave none (the run then looks every
        // few milliseconds).
        int descriptor() const { return m_event; }

    private:
        std::atomic<bool> m_cancelled{false};
        int m_event = -1;
    };

    struct Spec {
        std::vector<std::string> arguments;  // the program first
        // Added to the caller's environment, replacing a variable of the same name. The
        // program itself is looked up on the caller's PATH.
        std::vector<std::pair<std::string, std::string>> environment;
        std::optional<std::string> input;  // standard input; none: /dev/null
        Stream output;                     // standard output
        Stream errors;                     // standard error
        std::chrono::milliseconds timeLimit{0};  // zero: no limit
        Limits limits;
        const Cancel* cancel = nullptr;          // none: the run cannot be cancelled
    };

    struct Result {
        bool started = false;     // false: not found or could not be started
        int startError = 0;       // errno of the failed start (also of a limit not set)
        bool timedOut = false;    // ended by the time limit
        bool cancelled = false;   // ended by its Cancel token, or not started for it
        int exitCode = -1;        // exit status when it exited by itself, else -1
        int signal = 0;           // the signal that ended it, else 0
        std::string output;       // captured standard output
        std::string errorOutput;  // captured standard error

        bool succeeded() const { return started && !timedOut && !cancelled && exitCode == 0; }
        // The last `count` non-empty lines of the error output, each ending in "\n".
        std::string lastErrorLines(int count) const;
    };

    static Result run(const Spec& spec);

    // The path a program name is started from (see above); empty when there is none.
    static std::string findProgram(const std::string& name);
};

} // namespace platform
