#pragma once
// Runs a program with an argument list (never through a shell), feeds it bytes on its standard
// input, keeps the end of its error output and ends it after a time limit. Its standard output
// is discarded. The program runs in a process group of its own, so the time limit also ends
// whatever it started.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace postfach {

struct ChildResult {
    bool started = false;   // false: the program was not found or could not be started
    int startError = 0;     // errno of the failed start
    bool timedOut = false;  // ended by the time limit
    int exitCode = -1;      // exit status when it exited by itself, else -1
    int signal = 0;         // the signal that ended it, else 0
    std::string errorOutput; // the last bytes of its error output (at most 16 KiB)

    bool succeeded() const { return started && !timedOut && exitCode == 0; }
    // The last `count` non-empty lines of the error output, each ending in "\n".
    std::string lastErrorLines(int count) const;
};

class ChildProcess {
public:
    static ChildResult run(const std::vector<std::string>& arguments, std::string_view input,
                           std::chrono::milliseconds timeLimit);
};

} // namespace postfach
