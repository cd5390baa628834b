/*
 * Carries out ChildProcess::run. The program is spawned in a process group of its own, with a
 * socket pair as standard input, a pipe as error output, /dev/null as standard output, SIGPIPE,
 * SIGTERM and SIGINT reset to default and no signal blocked. One poll loop then writes the input
 * without blocking, keeps the newest error bytes through keepTail and checks for the exit until
 * the deadline. On a time-out the whole group gets SIGTERM, then SIGKILL about a second later;
 * otherwise the wait status becomes exitCode or signal.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace postfach {
namespace {

constexpr std::size_t kKeptErrorBytes = 16 * 1024;

using Clock = std::chrono::steady_clock;

// Owns one descriptor and closes it on scope exit, so each early return in run releases what was
// opened; fd -1 is what the loop reads as "this stream is done".
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { close(); }
    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

// Appends, then trims from the front: 16380 kept bytes plus 10 new ones make 16390, so the oldest
// 6 go and the newest 16384 stay.
void keepTail(std::string& kept, const char* data, std::size_t size)
{
    kept.append(data, size);
    if (kept.size() > kKeptErrorBytes)
        kept.erase(0, kept.size() - kKeptErrorBytes);
}

// A status that is neither a normal exit nor a signal leaves exitCode at -1 and signal at 0.
void recordStatus(ChildResult& result, int status)
{
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
}

} // namespace

std::string ChildResult::lastErrorLines(int count) const
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < errorOutput.size()) {
        std::size_t end = errorOutput.find('\n', start);
        if (end == std::string::npos)
            end = errorOutput.size();
        std::string line = errorOutput.substr(start, end - start);
        // Trailing CR and blanks go and empty lines are skipped before counting, so "a\r\n\nb \n"
        // gives "a\nb\n" for count 2 and "b\n" for count 1.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty())
            lines.push_back(std::move(line));
        start = end + 1;
    }
    std::string text;
    const std::size_t first = lines.size() > static_cast<std::size_t>(count) ? lines.size() - count : 0;
    for (std::size_t i = first; i < lines.size(); ++i)
        text += lines[i] + "\n";
    return text;
}

ChildResult ChildProcess::run(const std::vector<std::string>& arguments, std::string_view input,
                              std::chrono::milliseconds timeLimit)
{
    ChildResult result;
    // With no program name there is nothing to spawn; this is reported like a program not found.
    if (arguments.empty()) {
        result.startError = ENOENT;
        return result;
    }

    // Standard input is a socket pair, so writing to a program that has gone away gives an
    // error instead of SIGPIPE.
    int inputPair[2];
    int errorPipe[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inputPair) != 0) {
        result.startError = errno;
        return result;
    }
    Fd inputOurs(inputPair[0]), inputTheirs(inputPair[1]);
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        result.startError = errno;
        return result;
    }
    Fd errorOurs(errorPipe[0]), errorTheirs(errorPipe[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inputTheirs.fd, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errorTheirs.fd, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Process group 0 makes the child lead a new group, so kill(-pid) also reaches what it starts.
    // SETSIGDEF puts the listed signals back to default even if this process ignores them.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults, empty;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &empty);

    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawnp searches PATH for argv[0] and returns its error number instead of setting
    // errno.
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        result.startError = spawned;
        return result;
    }
    result.started = true;
    // Our copies of the child's ends must close, or reading the error pipe would never see
    // end-of-file.
    inputTheirs.close();
    errorTheirs.close();
    ::fcntl(inputOurs.fd, F_SETFL, O_NONBLOCK);
    if (input.empty())
        inputOurs.close();

    const Clock::time_point deadline = Clock::now() + timeLimit;
    std::size_t written = 0;
    bool exited = false;
    Clock::time_point exitedAt;
    int status = 0;
    char buffer[4096];
    while (true) {
        if (!exited && ::waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            exitedAt = Clock::now();
        }
        // Something the program left running may hold its error output open: a second after
        // the exit its output no longer matters.
        if (exited && (errorOurs.fd < 0 || Clock::now() - exitedAt > std::chrono::seconds(1)))
            break;
        // Checked after the exit test, so a program that exited but whose error output stays open
        // past the deadline counts as timed out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd fds[2];
        int n = 0;
        if (errorOurs.fd >= 0)
            fds[n++] = {errorOurs.fd, POLLIN, 0};
        if (inputOurs.fd >= 0)
            fds[n++] = {inputOurs.fd, POLLOUT, 0};
        // Once both streams are done only the exit is awaited; look for it now and then.
        const int wait = n == 0 ? 20 : static_cast<int>(std::min<long long>(left.count(), 200));
        if (n == 0) {
            ::usleep(static_cast<useconds_t>(wait) * 1000);
            continue;
        }
        if (::poll(fds, static_cast<nfds_t>(n), wait) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < n; ++i) {
            if (fds[i].fd == errorOurs.fd && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t got = ::read(errorOurs.fd, buffer, sizeof buffer);
                if (got > 0)
                    keepTail(result.errorOutput, buffer, static_cast<std::size_t>(got));
                else if (got == 0 || (errno != EINTR && errno != EAGAIN))
                    errorOurs.close();
            } else if (fds[i].fd == inputOurs.fd && (fds[i].revents & (POLLOUT | POLLHUP | POLLERR))) {
                const ssize_t put = ::send(inputOurs.fd, input.data() + written, input.size() - written, MSG_NOSIGNAL);
                if (put > 0)
                    written += static_cast<std::size_t>(put);
                // Input closes when every byte is sent, giving the child end-of-file, or on a hard
                // error; unsent bytes are then dropped.
                if ((put < 0 && errno != EAGAIN && errno != EINTR) || written == input.size())
                    inputOurs.close();
            }
        }
    }

    // After a time-out the status is not recorded, so exitCode stays -1; 40 checks 25 ms apart
    // give about a second before SIGKILL.
    if (result.timedOut) {
        ::kill(-pid, SIGTERM);
        for (int i = 0; i < 40 && !exited; ++i) {
            if (::waitpid(pid, &status, WNOHANG) == pid)
                exited = true;
            else
                ::usleep(25 * 1000);
        }
        if (!exited) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        return result;
    }
    // Reached after a poll error; this wait has no time limit.
    if (!exited)
        ::waitpid(pid, &status, 0);
    recordStatus(result, status);
    return result;
}

} // namespace postfach
