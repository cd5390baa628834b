#pragma once
// The child of a kill test as a process started fresh: the test program runs again for the
// current test only and does the part that is to be killed. A forked child would start with a
// copy of the test's threads' state, and a lock another thread held at the fork (the allocator
// of the address sanitizer, a thread pool's) would stay held in it for ever; a process started
// fresh has only its own threads.
//
// The parent prepares its files, hands the child what it needs to find them and waits:
//     const FreshChild::Ending ending = FreshChild::run({{"root", root}});
//     EXPECT_TRUE(ending.killedBy(SIGKILL)) << ending.describe();
// The child runs the test's fixture again. The test body asks isChild() before its own
// preparation, takes the values, does the part to be killed and ends with std::_Exit(0).

#include <map>
#include <string>

class FreshChild {
public:
    using Values = std::map<std::string, std::string>;

    struct Ending {
        bool started = false;
        bool ended = false; // false: stopped at the time limit
        int status = 0;     // as waitpid gives it, when ended
        std::string output; // what the child wrote to standard output and error

        bool killedBy(int signal) const;
        std::string describe() const;
    };

    // Runs the current test again as its child, with the values, and waits until it ends (at
    // most kLimitSeconds; then its threads' stacks are added to the output, where gdb can take
    // them, and it is killed). Every temporary folder of the child lies in one folder of the
    // parent's, removed when the child has ended.
    static Ending run(const Values& values = {});

    // In the child: true, and the values the parent handed over.
    static bool isChild();
    // True in the child of any test, before a test runs as well.
    static bool isAnyChild();
    static std::string value(const std::string& name);

    static constexpr int kLimitSeconds = 80;
};
