#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Something the program left running may hold its output open: a second after its end the
// output no longer matters.
constexpr milliseconds kOutputGrace{1000};
// Between SIGTERM and SIGKILL when the time limit ends the group.
constexpr milliseconds kTermGrace{1000};
// How often the end is looked for when the kernel gives no descriptor to wait on.
constexpr milliseconds kEndPoll{20};
// The search path when PATH is not set.
constexpr const char* kDefaultPath = "/usr/local/bin:/usr/bin:/bin";

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { close(); }
    bool open() const { return fd >= 0; }
    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

// Both ends of the channels to the program: ours stay, theirs are closed after the start.
struct Channels {
    Fd input, inputTheirs;
    Fd output, outputTheirs;
    Fd errors, errorsTheirs;
};

int makePipe(Fd& ours, Fd& theirs)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return errno;
    ours.fd = fds[0];
    theirs.fd = fds[1];
    return 0;
}

// Standard input is a socket pair, so writing to a program that has gone away gives an error
// instead of SIGPIPE.
int makeInput(Fd& ours, Fd& theirs)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return errno;
    ours.fd = fds[0];
    theirs.fd = fds[1];
    ::fcntl(ours.fd, F_SETFL, O_NONBLOCK);
    return 0;
}

int makeChannels(const ChildProcess::Spec& spec, Channels& channels)
{
    int error = 0;
    if (spec.input)
        error = makeInput(channels.input, channels.inputTheirs);
    if (error == 0 && spec.output.use == ChildProcess::Use::Capture)
        error = makePipe(channels.output, channels.outputTheirs);
    if (error == 0 && spec.errors.use == ChildProcess::Use::Capture)
        error = makePipe(channels.errors, channels.errorsTheirs);
    return error;
}

void addStream(posix_spawn_file_actions_t& actions, const ChildProcess::Stream& stream, int target,
               const Fd& theirs)
{
    switch (stream.use) {
    case ChildProcess::Use::Discard:
        posix_spawn_file_actions_addopen(&actions, target, "/dev/null", O_WRONLY, 0);
        break;
    case ChildProcess::Use::Capture:
        posix_spawn_file_actions_adddup2(&actions, theirs.fd, target);
        break;
    case ChildProcess::Use::Inherit:
        break;
    }
}

// The caller's environment with the given variables added or replaced.
std::vector<std::string> childEnvironment(const ChildProcess::Spec& spec)
{
    std::vector<std::string> result;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('='));
        const bool replaced = std::any_of(spec.environment.begin(), spec.environment.end(),
                                          [&](const auto& variable) { return variable.first == name; });
        if (!replaced)
            result.emplace_back(entry);
    }
    for (const auto& [name, value] : spec.environment)
        result.push_back(name + "=" + value);
    return result;
}

std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (std::string& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Starts the program at path in a session of its own (and so a process group whose id is its
// own); the errno of a failed start, else 0.
int spawn(const std::string& path, const ChildProcess::Spec& spec, const Channels& channels, pid_t& pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (spec.input)
        posix_spawn_file_actions_adddup2(&actions, channels.inputTheirs.fd, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    addStream(actions, spec.output, STDOUT_FILENO, channels.outputTheirs);
    addStream(actions, spec.errors, STDERR_FILENO, channels.errorsTheirs);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> arguments = spec.arguments;
    std::vector<std::string> environment = childEnvironment(spec);
    const std::vector<char*> argv = pointers(arguments);
    const std::vector<char*> envp = pointers(environment);
    const int error = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error;
}

bool isProgram(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A descriptor that becomes readable when the process ends; -1 where the kernel has none.
int openEndDescriptor(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Whether the process has ended, without collecting it: its id stays reserved for us.
bool hasEnded(pid_t pid)
{
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        if (errno != EINTR)
            return true;
    }
    return info.si_pid == pid;
}

int pollMilliseconds(Clock::duration wait)
{
    return static_cast<int>(std::clamp<long long>(std::chrono::ceil<milliseconds>(wait).count(), 0, 60000));
}

// Waits up to `until` for the process to end, without collecting it.
void awaitEnd(pid_t pid, const Fd& endFd, Clock::time_point until)
{
    while (!hasEnded(pid) && Clock::now() < until) {
        pollfd fd{endFd.fd, POLLIN, 0};
        Clock::duration wait = until - Clock::now();
        if (!endFd.open())
            wait = std::min<Clock::duration>(wait, kEndPoll);
        ::poll(&fd, endFd.open() ? 1 : 0, pollMilliseconds(wait));
    }
}

// Ends the whole group: the program may end itself cleanly on SIGTERM, what still runs a
// second later gets SIGKILL. The process is not collected before, so the group id is ours.
void endGroup(pid_t pid, const Fd& endFd)
{
    ::kill(-pid, SIGTERM);
    awaitEnd(pid, endFd, Clock::now() + kTermGrace);
    ::kill(-pid, SIGKILL);
}

void keep(std::string& kept, const ChildProcess::Stream& stream, const char* data, std::size_t size)
{
    if (!stream.keepEnd) {
        kept.append(data, std::min(size, stream.cap - std::min(stream.cap, kept.size())));
        return;
    }
    kept.append(data, size);
    if (kept.size() > stream.cap)
        kept.erase(0, kept.size() - stream.cap);
}

void readSome(Fd& fd, const ChildProcess::Stream& stream, std::string& kept)
{
    char buffer[16384];
    const ssize_t got = ::read(fd.fd, buffer, sizeof buffer);
    if (got > 0)
        keep(kept, stream, buffer, static_cast<std::size_t>(got));
    else if (got == 0 || errno != EINTR)
        fd.close();
}

void writeSome(Fd& fd, std::string_view bytes, std::size_t& written)
{
    const ssize_t put = ::send(fd.fd, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
    if (put > 0)
        written += static_cast<std::size_t>(put);
    if ((put < 0 && errno != EAGAIN && errno != EINTR) || written == bytes.size())
        fd.close();
}

// Feeds the input and reads the outputs until the program has ended and its outputs are
// closed (or a second has passed since its end). False when the time limit ran out first.
bool exchange(pid_t pid, const Fd& endFd, Channels& channels, const ChildProcess::Spec& spec,
              ChildProcess::Result& result)
{
    const bool limited = spec.timeLimit.count() > 0;
    const Clock::time_point deadline = Clock::now() + spec.timeLimit;
    const std::string_view input = spec.input ? std::string_view(*spec.input) : std::string_view();
    std::size_t written = 0;
    if (input.empty())
        channels.input.close();
    bool ended = false;
    Clock::time_point endedAt;
    while (true) {
        const Clock::time_point now = Clock::now();
        if (!ended && hasEnded(pid)) {
            ended = true;
            endedAt = now;
        }
        const bool outputOpen = channels.output.open() || channels.errors.open();
        if (ended && (!outputOpen || now >= endedAt + kOutputGrace || (limited && now >= deadline)))
            return true;
        if (limited && now >= deadline)
            return false;

        Clock::duration wait = ended ? endedAt + kOutputGrace - now : Clock::duration(std::chrono::hours(1));
        if (limited)
            wait = std::min<Clock::duration>(wait, deadline - now);
        if (!ended && !endFd.open())
            wait = std::min<Clock::duration>(wait, kEndPoll);

        pollfd fds[4];
        nfds_t n = 0;
        for (const Fd* fd : {&channels.output, &channels.errors})
            if (fd->open())
                fds[n++] = {fd->fd, POLLIN, 0};
        if (channels.input.open())
            fds[n++] = {channels.input.fd, POLLOUT, 0};
        if (!ended && endFd.open())
            fds[n++] = {endFd.fd, POLLIN, 0};
        if (::poll(fds, n, pollMilliseconds(wait)) <= 0)
            continue;
        for (nfds_t i = 0; i < n; ++i) {
            if (fds[i].revents == 0)
                continue;
            if (fds[i].fd == channels.output.fd)
                readSome(channels.output, spec.output, result.output);
            else if (fds[i].fd == channels.errors.fd)
                readSome(channels.errors, spec.errors, result.errorOutput);
            else if (fds[i].fd == channels.input.fd)
                writeSome(channels.input, input, written);
        }
    }
}

void collect(pid_t pid, ChildProcess::Result& result)
{
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (r != pid || result.timedOut)
        return;
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
}

} // namespace

std::string ChildProcess::Result::lastErrorLines(int count) const
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < errorOutput.size()) {
        std::size_t end = errorOutput.find('\n', start);
        if (end == std::string::npos)
            end = errorOutput.size();
        std::string line = errorOutput.substr(start, end - start);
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

std::string ChildProcess::findProgram(const std::string& name)
{
    if (name.empty())
        return std::string();
    if (name.find('/') != std::string::npos)
        return isProgram(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : kDefaultPath;
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        // An empty or relative entry names a folder relative to the working folder: never look there.
        if (!folder.empty() && folder.front() == '/' && isProgram(folder + "/" + name))
            return folder + "/" + name;
        start = end + 1;
    }
    return std::string();
}

ChildProcess::Result ChildProcess::run(const Spec& spec)
{
    Result result;
    const std::string& name = spec.arguments.empty() ? std::string() : spec.arguments.front();
    const std::string path = name.find('/') != std::string::npos ? name : findProgram(name);
    if (path.empty()) {
        result.startError = ENOENT;
        return result;
    }
    Channels channels;
    result.startError = makeChannels(spec, channels);
    pid_t pid = -1;
    if (result.startError == 0)
        result.startError = spawn(path, spec, channels, pid);
    if (result.startError != 0)
        return result;
    result.started = true;
    channels.inputTheirs.close();
    channels.outputTheirs.close();
    channels.errorsTheirs.close();

    const Fd endFd(openEndDescriptor(pid));
    if (!exchange(pid, endFd, channels, spec, result)) {
        result.timedOut = true;
        endGroup(pid, endFd);
    }
    collect(pid, result);
    return result;
}

} // namespace platform
