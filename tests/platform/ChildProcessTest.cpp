// The child-process runner: where a program is looked up, what reaches it and what comes back,
// that its time limit and a cancel end everything the program started, the limits it is held
// to, and that it and what it started end with the process that started it.
#include "FreshChild.h"

#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

using platform::ChildProcess;

namespace {

class ChildProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path().toStdString();
        const char* path = std::getenv("PATH");
        m_oldPath = path ? std::optional<std::string>(path) : std::nullopt;
        char here[4096];
        ASSERT_NE(::getcwd(here, sizeof here), nullptr);
        m_oldFolder = here;
    }
    void TearDown() override
    {
        if (m_oldPath)
            ::setenv("PATH", m_oldPath->c_str(), 1);
        else
            ::unsetenv("PATH");
        EXPECT_EQ(::chdir(m_oldFolder.c_str()), 0);
    }

    std::string path(const std::string& name) const { return m_root + "/" + name; }

    // A shell script at name (below the test's folder) with the given mode.
    std::string script(const std::string& name, const std::string& body, mode_t mode = 0755) const
    {
        const std::string file = path(name);
        std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
        ::chmod(file.c_str(), mode);
        return file;
    }

    static std::string readFile(const std::string& file)
    {
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    QTemporaryDir m_dir;
    std::string m_root;
    std::optional<std::string> m_oldPath;
    std::string m_oldFolder;
};

// Whether the process has gone (or is only a zombie nobody collects), waiting up to a few
// seconds for the kernel to finish it.
bool processGone(pid_t pid)
{
    for (int i = 0; i < 250; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        if (!std::getline(stat, text))
            return true;
        const std::size_t close = text.rfind(')');
        if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST_F(ChildProcessTest, ProgramsAreLookedUpInAbsolutePathEntriesOnly)
{
    ::mkdir(path("bin").c_str(), 0755);
    ::mkdir(path("plain").c_str(), 0755);
    script("bin/werkzeug", "exit 0");
    script("werkzeug", "exit 0");
    script("plain/werkzeug", "exit 0", 0644);
    ASSERT_EQ(::chdir(m_root.c_str()), 0);

    const struct {
        const char* what;
        std::optional<std::string> pathVariable;
        std::string program;
        bool found;
    } cases[] = {
        {"absolute entry", path("bin"), "werkzeug", true},
        {"absolute entry after others", "/nirgends:" + path("bin"), "werkzeug", true},
        {"relative entry", std::string("bin"), "werkzeug", false},
        {"dot entry", std::string("."), "werkzeug", false},
        {"empty entry means the working folder", ":/nirgends", "werkzeug", false},
        {"trailing empty entry", "/nirgends:", "werkzeug", false},
        {"not executable", path("plain"), "werkzeug", false},
        {"name with a slash is used as given", std::string("/nirgends"), "./bin/werkzeug", true},
        {"absolute name", std::nullopt, path("bin/werkzeug"), true},
        {"missing absolute name", path("bin"), path("bin/fehlt"), false},
        {"name with shell syntax", path("bin"), "werkzeug; touch " + path("angelegt"), false},
        {"empty name", path("bin"), "", false},
    };
    for (const auto& c : cases) {
        if (c.pathVariable)
            ::setenv("PATH", c.pathVariable->c_str(), 1);
        else
            ::unsetenv("PATH");
        ChildProcess::Spec spec;
        spec.arguments = {c.program};
        const ChildProcess::Result result = ChildProcess::run(spec);
        EXPECT_EQ(result.started, c.found) << c.what;
        EXPECT_EQ(result.exitCode, c.found ? 0 : -1) << c.what;
        EXPECT_EQ(result.startError, c.found ? 0 : ENOENT) << c.what;
        EXPECT_EQ(ChildProcess::findProgram(c.program).empty(), !c.found) << c.what;
    }
    EXPECT_FALSE(ChildProcess::run({}).started) << "no arguments";
    EXPECT_NE(::access(path("angelegt").c_str(), F_OK), 0);
}

TEST_F(ChildProcessTest, InputOutputAndEndAreThoseOfTheProgram)
{
    const std::string large(300 * 1024, 'x');  // more than a pipe holds: written while read
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::optional<std::string> input;
        ChildProcess::Stream output;
        ChildProcess::Stream errors;
        int exitCode;
        int signal;
        std::string expectedOutput;
        std::string expectedErrors;
    } cases[] = {
        {"exit status", {"sh", "-c", "exit 3"}, std::nullopt, {}, {}, 3, 0, "", ""},
        {"ended by a signal", {"sh", "-c", "kill -9 $$"}, std::nullopt, {}, {}, -1, SIGKILL, "", ""},
        {"input bytes", {"cat"}, large, {ChildProcess::Use::Capture, large.size(), false}, {}, 0, 0, large, ""},
        {"empty input", {"cat"}, std::string(), {ChildProcess::Use::Capture}, {}, 0, 0, "", ""},
        {"no input is /dev/null", {"cat"}, std::nullopt, {ChildProcess::Use::Capture}, {}, 0, 0, "", ""},
        {"input the program never reads", {"sh", "-c", "exit 0"}, large, {}, {}, 0, 0, "", ""},
        {"outputs kept apart", {"sh", "-c", "echo aus; echo fehler >&2"}, std::nullopt,
         {ChildProcess::Use::Capture}, {ChildProcess::Use::Capture}, 0, 0, "aus\n", "fehler\n"},
        {"discarded output", {"sh", "-c", "echo aus; echo fehler >&2"}, std::nullopt, {}, {}, 0, 0, "", ""},
        {"cap keeps the start", {"sh", "-c", "printf 0123456789; printf 0123456789 >&2"}, std::nullopt,
         {ChildProcess::Use::Capture, 4, false}, {ChildProcess::Use::Capture, 4, true}, 0, 0, "0123", "6789"},
        {"output far above the cap is read to its end", {"sh", "-c", "yes | head -c 3000000; exit 5"},
         std::nullopt, {ChildProcess::Use::Capture, 6, false}, {}, 5, 0, "y\ny\ny\n", ""},
        {"no shell interprets the arguments",
         {"printf", "%s|", "$(touch " + path("angelegt") + ")", ";", "&&", "`id`", "*", "a b", "$HOME"},
         std::nullopt, {ChildProcess::Use::Capture}, {}, 0, 0,
         "$(touch " + path("angelegt") + ")|;|&&|`id`|*|a b|$HOME|", ""},
    };
    for (const auto& c : cases) {
        ChildProcess::Spec spec;
        spec.arguments = c.arguments;
        spec.input = c.input;
        spec.output = c.output;
        spec.errors = c.errors;
        const ChildProcess::Result result = ChildProcess::run(spec);
        EXPECT_TRUE(result.started) << c.what;
        EXPECT_FALSE(result.timedOut) << c.what;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what;
        EXPECT_EQ(result.signal, c.signal) << c.what;
        EXPECT_EQ(result.succeeded(), c.exitCode == 0) << c.what;
        EXPECT_EQ(result.output.size(), c.expectedOutput.size()) << c.what;
        EXPECT_TRUE(result.output == c.expectedOutput) << c.what << ": " << result.output.substr(0, 80);
        EXPECT_EQ(result.errorOutput, c.expectedErrors) << c.what;
    }
    EXPECT_NE(::access(path("angelegt").c_str(), F_OK), 0);
}

TEST_F(ChildProcessTest, ExtraVariablesAreAddedOrReplacedForTheChildOnly)
{
    ::setenv("SW_CHILD_REPLACED", "alt", 1);
    ::setenv("SW_CHILD_KEPT", "bleibt", 1);
    ChildProcess::Spec spec;
    spec.arguments = {"env"};
    spec.environment = {{"SW_CHILD_NEW", "neu mit Leerzeichen"}, {"SW_CHILD_REPLACED", "ersetzt"}};
    spec.output.use = ChildProcess::Use::Capture;
    const ChildProcess::Result result = ChildProcess::run(spec);
    ASSERT_TRUE(result.succeeded());

    std::vector<std::string> lines;
    std::istringstream in(result.output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("SW_CHILD_", 0) == 0)
            lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"SW_CHILD_KEPT=bleibt", "SW_CHILD_NEW=neu mit Leerzeichen",
                                               "SW_CHILD_REPLACED=ersetzt"}));
    EXPECT_STREQ(std::getenv("SW_CHILD_REPLACED"), "alt");
    EXPECT_EQ(std::getenv("SW_CHILD_NEW"), nullptr);
    ::unsetenv("SW_CHILD_REPLACED");
    ::unsetenv("SW_CHILD_KEPT");
}

// Whatever ignores SIGTERM, the program or only what it started, and although it keeps the
// output open: the time limit ends all of them, and the call returns.
TEST_F(ChildProcessTest, TheTimeLimitEndsTheWholeGroup)
{
    const struct {
        const char* what;
        std::string body;
        bool grandchildHearsTerm; // it writes "TERM" to "<pid file>.term" and ends
    } cases[] = {
        {"all ignore SIGTERM", "trap '' TERM\nsleep 300 &\necho $! > \"$1\"\necho gestartet\nwait", false},
        {"only the grandchild ignores SIGTERM", "(trap '' TERM; exec sleep 300) &\necho $! > \"$1\"\necho gestartet\nwait",
         false},
        // SIGTERM goes to the whole group, not to the program alone.
        {"the grandchild hears SIGTERM",
         "(trap 'echo TERM > \"$1.term\"; exit 0' TERM; sleep 300 & wait) &\necho $! > \"$1\"\necho gestartet\nwait", true},
    };
    for (const auto& c : cases) {
        const std::string pidFile = path("enkel.pid");
        ::unlink(pidFile.c_str());
        ::unlink((pidFile + ".term").c_str());
        ChildProcess::Spec spec;
        spec.arguments = {script("kind", c.body), pidFile};
        spec.output.use = ChildProcess::Use::Capture;
        spec.errors.use = ChildProcess::Use::Capture;
        spec.timeLimit = std::chrono::seconds(3);
        const ChildProcess::Result result = ChildProcess::run(spec);
        EXPECT_TRUE(result.started) << c.what;
        EXPECT_TRUE(result.timedOut) << c.what;
        EXPECT_FALSE(result.succeeded()) << c.what;
        EXPECT_EQ(result.exitCode, -1) << c.what;
        EXPECT_EQ(result.output, "gestartet\n") << c.what;

        const pid_t grandchild = static_cast<pid_t>(std::atol(readFile(pidFile).c_str()));
        ASSERT_GT(grandchild, 1) << c.what;
        const bool gone = processGone(grandchild);
        if (!gone)
            ::kill(grandchild, SIGKILL);
        EXPECT_TRUE(gone) << c.what << ": the grandchild survived the time limit";
        if (c.grandchildHearsTerm) {
            EXPECT_EQ(readFile(pidFile + ".term"), "TERM\n") << c.what << ": SIGTERM did not reach the grandchild";
        }
    }
}

// A run cancelled from another thread ends the whole group at once, SIGKILL without the
// second's grace of the time limit (the program ignores SIGTERM); a token cancelled before the
// run starts nothing.
TEST_F(ChildProcessTest, ACancelledRunEndsTheWholeGroupAtOnce)
{
    const std::string pidFile = path("enkel.pid");
    ChildProcess::Cancel cancel;
    ChildProcess::Spec spec;
    spec.arguments = {script("kind", "trap '' TERM\nsleep 300 &\necho $! > \"$1\"\nwait"), pidFile};
    spec.timeLimit = std::chrono::seconds(100);
    spec.cancel = &cancel;
    std::chrono::steady_clock::time_point cancelledAt;
    std::thread canceller([&] {
        while (::access(pidFile.c_str(), F_OK) != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cancelledAt = std::chrono::steady_clock::now();
        cancel.cancel();
    });
    const ChildProcess::Result result = ChildProcess::run(spec);
    const auto took = std::chrono::steady_clock::now() - cancelledAt;
    canceller.join();
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.timedOut);
    EXPECT_FALSE(result.succeeded());
    EXPECT_LT(took, std::chrono::milliseconds(900)) << "the group was not ended at once";
    const pid_t grandchild = static_cast<pid_t>(std::atol(readFile(pidFile).c_str()));
    ASSERT_GT(grandchild, 1);
    const bool gone = processGone(grandchild);
    if (!gone)
        ::kill(grandchild, SIGKILL);
    EXPECT_TRUE(gone) << "the grandchild survived the cancel";

    ::unlink(pidFile.c_str());
    const ChildProcess::Result again = ChildProcess::run(spec);
    EXPECT_FALSE(again.started);
    EXPECT_TRUE(again.cancelled);
    EXPECT_NE(::access(pidFile.c_str(), F_OK), 0) << "a cancelled token started the program";
}

// A program that ends by itself leaves what it started alone (pppd's "updetach" leaves its
// daemon): the call returns with the program's end although the left process holds the output.
TEST_F(ChildProcessTest, AProgramThatEndsLeavesWhatItStartedRunning)
{
    ChildProcess::Spec spec;
    spec.arguments = {"sh", "-c", "sleep 300 & echo $!; exit 4"};
    spec.output.use = ChildProcess::Use::Capture;
    spec.timeLimit = std::chrono::seconds(100);
    const ChildProcess::Result result = ChildProcess::run(spec);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 4);
    const pid_t left = static_cast<pid_t>(std::atol(result.output.c_str()));
    ASSERT_GT(left, 1);
    EXPECT_EQ(::kill(left, 0), 0) << "the started process was ended";
    ::kill(left, SIGKILL);
}

// Descriptors of ours that are not marked close-on-exec (a file, a pipe, one numbered above the
// runner's own pipes) stay ours: the program has its standard input, output and error and
// nothing else.
TEST_F(ChildProcessTest, TheProgramGetsOnlyItsStandardDescriptors)
{
    const int file = ::open("/dev/null", O_RDONLY);
    int pipe[2];
    ASSERT_GE(file, 0);
    ASSERT_EQ(::pipe(pipe), 0);
    // A number above those the runner's own pipes get in the child.
    const int high = 512;
    ASSERT_EQ(::dup2(file, high), high);
    const std::vector<std::string> ours = {std::to_string(file), std::to_string(pipe[0]), std::to_string(pipe[1]),
                                           std::to_string(high)};
    for (const bool captured : {false, true}) {
        ChildProcess::Spec spec;
        // Which of the numbers are open in the program.
        spec.arguments = {"sh", "-c", "for fd; do if [ -e /proc/$$/fd/$fd ]; then echo $fd >&2; fi; done", "sh", "0", "1", "2"};
        spec.arguments.insert(spec.arguments.end(), ours.begin(), ours.end());
        spec.input = std::string("x");
        spec.errors.use = ChildProcess::Use::Capture;
        if (captured)
            spec.output.use = ChildProcess::Use::Capture;
        const ChildProcess::Result result = ChildProcess::run(spec);
        ASSERT_TRUE(result.succeeded()) << captured;
        EXPECT_EQ(result.errorOutput, "0\n1\n2\n") << captured;
    }
    ::close(file);
    ::close(high);
    ::close(pipe[0]);
    ::close(pipe[1]);
}

// The limits as the program sees them, and a CPU limit ending a program that never stops.
TEST_F(ChildProcessTest, TheProgramIsHeldToItsLimits)
{
    const auto own = [](int resource) {
        struct rlimit limit;
        ::getrlimit(resource, &limit);
        return limit.rlim_cur == RLIM_INFINITY ? std::string("unlimited") : std::to_string(limit.rlim_cur);
    };
    const std::string ownCpu = own(RLIMIT_CPU);
    const std::string ownMemory = own(RLIMIT_AS) == "unlimited" ? "unlimited" : std::to_string(std::stoull(own(RLIMIT_AS)) / 1024);
    ChildProcess::Limits none;
    ChildProcess::Limits all;
    all.cpuTime = std::chrono::seconds(7);
    all.addressSpace = std::size_t(512) << 20;
    all.coreDump = false;
    const struct {
        const char* what;
        ChildProcess::Limits limits;
        std::string seen; // CPU seconds, address space in KB, core file size (as far as given)
    } cases[] = {
        {"none: the program has ours", none, ownCpu + "\n" + ownMemory + "\n"},
        {"all", all, "7\n524288\n0\n"},
    };
    for (const auto& c : cases) {
        ChildProcess::Spec spec;
        spec.arguments = {"sh", "-c", "ulimit -t; ulimit -v; ulimit -c"};
        spec.output.use = ChildProcess::Use::Capture;
        spec.limits = c.limits;
        const ChildProcess::Result result = ChildProcess::run(spec);
        ASSERT_TRUE(result.succeeded()) << c.what;
        EXPECT_EQ(result.output.substr(0, c.seen.size()), c.seen) << c.what;
    }

    ChildProcess::Spec spin;
    spin.arguments = {"sh", "-c", "while :; do :; done"};
    spin.limits.cpuTime = std::chrono::seconds(1);
    spin.limits.coreDump = false;
    spin.timeLimit = std::chrono::seconds(60);
    const ChildProcess::Result result = ChildProcess::run(spin);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.signal, SIGXCPU);
}

// A lower hard limit this process was given stays for the program, whatever the spec asks (as
// root a higher one could be set). In a process of its own: the limit cannot be raised again.
TEST_F(ChildProcessTest, ALowerHardLimitGivenToUsStaysForTheProgram)
{
    if (FreshChild::isChild()) {
        struct rlimit lower{4, 4};
        if (::setrlimit(RLIMIT_CPU, &lower) != 0)
            std::_Exit(2);
        ChildProcess::Spec spec;
        spec.arguments = {"sh", "-c", "ulimit -S -t; ulimit -H -t"};
        spec.output.use = ChildProcess::Use::Capture;
        spec.limits.cpuTime = std::chrono::seconds(7);
        const ChildProcess::Result result = ChildProcess::run(spec);
        std::printf("Grenzen: %s", result.output.c_str());
        std::fflush(stdout);
        std::_Exit(result.succeeded() ? 0 : 3);
    }
    const FreshChild::Ending ending = FreshChild::run();
    EXPECT_TRUE(ending.ended && WIFEXITED(ending.status) && WEXITSTATUS(ending.status) == 0) << ending.describe();
    EXPECT_NE(ending.output.find("Grenzen: 4\n4\n"), std::string::npos) << ending.describe();
}

// A test program killed while it waits for its child (on its main thread or on another): the
// child ends with it, and so does what the child started (the group's watcher), nothing stays
// running under init.
TEST_F(ChildProcessTest, TheProgramEndsWithTheProcessThatStartedIt)
{
    if (FreshChild::isChild()) {
        const std::string pidFile = FreshChild::value("pidFile");
        const auto run = [pidFile] {
            ChildProcess::Spec spec;
            // The program and what it started: "<its pid> <the grandchild's pid>".
            spec.arguments = {"sh", "-c", "sleep 1000 & echo $$ $! > \"$0.neu\"; mv \"$0.neu\" \"$0\"; wait", pidFile};
            ChildProcess::run(spec);
        };
        std::thread([pidFile] {
            while (::access(pidFile.c_str(), F_OK) != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::raise(SIGKILL);
        }).detach();
        if (FreshChild::value("thread") == "worker")
            std::thread(run).join();
        else
            run();
        std::_Exit(1);
    }
    for (const std::string thread : {"main", "worker"}) {
        const std::string pidFile = path("kind-" + thread + ".pid");
        const FreshChild::Ending ending = FreshChild::run({{"thread", thread}, {"pidFile", pidFile}});
        EXPECT_TRUE(ending.killedBy(SIGKILL)) << thread << ": " << ending.describe();
        std::istringstream pids(readFile(pidFile));
        pid_t child = 0;
        pid_t grandchild = 0;
        pids >> child >> grandchild;
        ASSERT_GT(child, 1) << thread;
        ASSERT_GT(grandchild, 1) << thread;
        for (const auto& [pid, what] : {std::pair{child, "the program"}, std::pair{grandchild, "what the program started"}}) {
            const bool gone = processGone(pid);
            if (!gone)
                ::kill(pid, SIGKILL);
            EXPECT_TRUE(gone) << thread << ": " << what << " outlived the process that started it";
        }
    }
}

TEST(ChildProcessResult, LastErrorLinesSkipEmptyLinesAndTrailingBlanks)
{
    ChildProcess::Result result;
    result.errorOutput = "eins\r\n\nzwei  \ndrei\n\n vier";
    EXPECT_EQ(result.lastErrorLines(3), "zwei\ndrei\n vier\n");
    EXPECT_EQ(result.lastErrorLines(9), "eins\nzwei\ndrei\n vier\n");
    EXPECT_EQ(result.lastErrorLines(0), "");
}

} // namespace
