#include "FreshChild.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* kChildVariable = "SW_FRESH_CHILD";
constexpr const char* kParentVariable = "SW_FRESH_CHILD_PARENT";

// A fresh child ends with the test that started it, whatever ends that test (a kill, ctest's
// time limit): it asks the kernel for SIGKILL when its parent goes, and ends at once when the
// parent went before it asked.
[[maybe_unused]] const bool kEndsWithParent = [] {
    const char* parent = std::getenv(kParentVariable);
    if (parent && *parent) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (std::to_string(::getppid()) != parent)
            std::_Exit(1);
    }
    return true;
}();

std::string currentTestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

std::string valueVariable(const std::string& name)
{
    return std::string(kChildVariable) + "_" + name;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.rfind(prefix, 0) == 0;
}

std::vector<std::string> ownEnvironment()
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.push_back(*entry);
    return environment;
}

// This process's environment for the child: its own temporary folder, the test to run as the
// child and the values; none of gtest's variables (a shard or an output file of the parent's
// would leave the child running nothing or overwrite the parent's report).
std::vector<std::string> childEnvironment(const std::string& tmpdir, const FreshChild::Values& values)
{
    std::vector<std::string> environment;
    for (const std::string& variable : ownEnvironment()) {
        if (startsWith(variable, "TMPDIR=") || startsWith(variable, kChildVariable) || startsWith(variable, "GTEST_")
            || startsWith(variable, "XML_OUTPUT_FILE="))
            continue;
        environment.push_back(variable);
    }
    environment.push_back("TMPDIR=" + tmpdir);
    environment.push_back(std::string(kChildVariable) + "=" + currentTestName());
    environment.push_back(std::string(kParentVariable) + "=" + std::to_string(::getpid()));
    for (const auto& [name, value] : values)
        environment.push_back(valueVariable(name) + "=" + value);
    return environment;
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    for (std::string& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// Starts program with its standard output and error going to output (appended), its standard
// input from /dev/null; 0 when it does not start.
pid_t spawn(std::vector<std::string> arguments, std::vector<std::string> environment, const std::string& output,
            bool searchPath)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);
    pid_t pid = 0;
    const int failed = searchPath ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data())
                                  : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? 0 : pid;
}

// Waits for pid until the deadline; true with its status when it ended.
bool waitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline, int& status)
{
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return true;
        if (done < 0 || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A child that hangs is what these tests exist to prevent: its stacks say where it hangs.
void addStacks(pid_t pid, const std::string& output)
{
    std::ofstream(output, std::ios::app) << "\n--- stacks of the child " << pid << " after " << FreshChild::kLimitSeconds
                                         << " s ---\n";
    const pid_t gdb = spawn({"gdb", "-p", std::to_string(pid), "-batch", "-nx", "-ex", "thread apply all bt"},
                            ownEnvironment(), output, true);
    int status = 0;
    if (gdb && !waitUntil(gdb, std::chrono::steady_clock::now() + std::chrono::seconds(30), status)) {
        ::kill(gdb, SIGKILL);
        ::waitpid(gdb, &status, 0);
    }
}

std::string readAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

} // namespace

FreshChild::Ending FreshChild::run(const Values& values)
{
    Ending ending;
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return ending;
    const std::string root = scratch.path().toStdString();
    const std::string tmpdir = root + "/tmp";
    const std::string output = root + "/output.txt";
    std::filesystem::create_directory(tmpdir);

    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    const pid_t pid = spawn({program, "--gtest_filter=" + currentTestName(), "--gtest_color=no"},
                            childEnvironment(tmpdir, values), output, false);
    if (!pid)
        return ending;
    ending.started = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kLimitSeconds);
    ending.ended = waitUntil(pid, deadline, ending.status);
    if (!ending.ended) {
        addStacks(pid, output);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    ending.output = readAll(output);
    return ending;
}

bool FreshChild::isChild()
{
    const char* name = std::getenv(kChildVariable);
    return name && *name && name == currentTestName();
}

bool FreshChild::isAnyChild()
{
    const char* name = std::getenv(kChildVariable);
    return name && *name;
}

std::string FreshChild::value(const std::string& name)
{
    const char* value = std::getenv(valueVariable(name).c_str());
    return value ? value : "";
}

bool FreshChild::Ending::killedBy(int signal) const
{
    return ended && WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

std::string FreshChild::Ending::describe() const
{
    std::string how;
    if (!started)
        how = "the child could not be started";
    else if (!ended)
        how = "the child did not end within " + std::to_string(kLimitSeconds) + " s";
    else if (WIFSIGNALED(status))
        how = "the child was killed by signal " + std::to_string(WTERMSIG(status));
    else
        how = "the child exited with code " + std::to_string(WEXITSTATUS(status));
    return how + "; its output:\n" + output;
}
