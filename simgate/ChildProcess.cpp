/*
 * Starts a program with posix_spawn and tracks it until it is collected. Start sets up the child's
 * standard streams, its signal state and a new session, so the process leads its own group whose
 * id equals its pid. m_collected becomes false only after a spawn succeeds. KillGroup and
 * WaitEnded then act on that id while it is still reserved, and Wait or WaitWithOutput reap the
 * process once and set m_collected back to true. The destructor finishes any child that nobody
 * collected by killing its group and reaping it.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace simgate {
namespace {

// The caller's environment with the given variables added or replaced.
std::vector<std::string> childEnvironment(const ChildSpec& spec)
{
    // Entries whose name matches any key in spec.environment are dropped, then every pair is
    // appended in spec order. For PATH=/bin and HOME=/h with the pair {HOME, /x}, the result is
    // PATH=/bin, HOME=/x.
    std::vector<std::string> result;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry(*e);
        // An entry without '=' makes find return npos, so the whole entry is taken as its name.
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& [key, value] : spec.environment)
            replaced = replaced || key == name;
        if (!replaced)
            result.push_back(entry);
    }
    for (const auto& [key, value] : spec.environment)
        result.push_back(key + "=" + value);
    return result;
}

// The pointers point into texts, so texts must stay alive and unresized until the spawn. The
// trailing null ends the argv or envp list.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (std::string& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

} // namespace

ChildProcess::~ChildProcess()
{
    if (m_outputFd >= 0)
        ::close(m_outputFd);
    // KillGroup must come before Wait, because Wait blocks until the process ends. Reaping here
    // keeps the ended child from staying unreaped.
    if (!m_collected) {
        KillGroup();
        Wait();
    }
}

bool ChildProcess::Start(const ChildSpec& spec, bool captureOutput)
{
    int pipeFds[2] = {-1, -1};
    // O_CLOEXEC keeps both pipe ends out of the child. The dup2 below gives the child a copy of
    // the write end as its standard output, which survives the exec.
    if (captureOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Standard output goes to the pipe when captured, to /dev/null when quiet, and otherwise stays
    // the caller's. Standard error is silenced only by quiet.
    if (captureOutput)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    else if (spec.quiet)
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (spec.quiet)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // SIGPIPE, SIGTERM and SIGINT go back to their default actions and no signal stays blocked, so
    // the child reacts to them even if the caller ignores or blocks them.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    // POSIX_SPAWN_SETSID makes the child a session and group leader, which is what lets KillGroup
    // address the group as -pid.
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> argumentTexts;
    argumentTexts.push_back(spec.program);
    argumentTexts.insert(argumentTexts.end(), spec.arguments.begin(), spec.arguments.end());
    std::vector<std::string> environmentTexts = childEnvironment(spec);
    std::vector<char*> argv = pointers(argumentTexts);
    std::vector<char*> envp = pointers(environmentTexts);

    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, spec.program.c_str(), &actions, &attributes, argv.data(),
                                    envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent drops its write end whether or not the spawn worked. The read end then sees end
    // of file once the child and anything it started have closed theirs.
    if (captureOutput)
        ::close(pipeFds[1]);
    // posix_spawn returns the error number instead of setting errno.
    if (error != 0) {
        if (captureOutput)
            ::close(pipeFds[0]);
        return false;
    }
    m_pid = pid;
    m_outputFd = captureOutput ? pipeFds[0] : -1;
    m_collected = false;
    return true;
}

void ChildProcess::WaitEnded()
{
    if (m_collected)
        return;
    siginfo_t info;
    // WNOWAIT leaves the ended process unreaped, so its pid cannot be reused before Wait. The loop
    // retries only on EINTR and stops on any other error.
    while (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
}

void ChildProcess::KillGroup()
{
    // The group's id is the process's own, reserved until the process is collected.
    if (!m_collected && m_pid > 0)
        ::kill(-m_pid, SIGKILL);
}

int ChildProcess::Wait()
{
    if (m_collected)
        return -1;
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(m_pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // This is set even when waitpid fails, so neither the destructor nor a second Wait retries.
    m_collected = true;
    if (r < 0)
        return -1;
    // A process ended by a signal gives -1, the same result as a failed wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ChildProcess::WaitWithOutput(std::string& output)
{
    output.clear();
    // Output is read to its end before waiting, so a child that fills the pipe cannot stall while
    // the caller waits for it to exit.
    if (m_outputFd >= 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_outputFd, buffer, sizeof buffer);
            if (n > 0) {
                output.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // n == 0 is end of file. Any error other than EINTR also ends the read, keeping what
            // was gathered.
            break;
        }
        ::close(m_outputFd);
        m_outputFd = -1;
    }
    return Wait();
}

std::string ChildProcess::FindProgram(const std::string& name)
{
    // A name holding '/' is a path rather than something to search for, so it gives empty.
    if (name.empty() || name.find('/') != std::string::npos)
        return std::string();
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The <= lets a trailing empty entry be seen. For "/usr/bin::/bin" the folders tried are
    // "/usr/bin" and "/bin"; relative entries are skipped just like empty ones.
    while (start <= folders.size()) {
        const std::size_t end = folders.find(':', start);
        std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty entry would mean the working folder: never look there.
        if (!folder.empty() && folder.front() == '/') {
            const std::string candidate = folder + "/" + name;
            struct stat st;
            // stat with S_ISREG rules out folders, which can also pass the X_OK test.
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)
                && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return std::string();
}

int ChildProcess::Run(const ChildSpec& spec, std::string* output)
{
    ChildProcess child;
    // Output is captured only when the caller gave a place to put it. A result of -1 therefore
    // means either that the program could not start or that a signal ended it.
    if (!child.Start(spec, output != nullptr))
        return -1;
    if (output)
        return child.WaitWithOutput(*output);
    return child.Wait();
}

} // namespace simgate
