#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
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

// A descriptor above standard input, output and error (where one of them was closed, a new
// descriptor takes its number): the child moves its ends to those numbers without clashes.
int aboveStandard(int fd)
{
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

int takePair(const int fds[2], Fd& ours, Fd& theirs)
{
    ours.fd = aboveStandard(fds[0]);
    theirs.fd = aboveStandard(fds[1]);
    return ours.open() && theirs.open() ? 0 : errno;
}

int makePipe(Fd& ours, Fd& theirs)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return errno;
    return takePair(fds, ours, theirs);
}

// Standard input is a socket pair, so writing to a program that has gone away gives an error
// instead of SIGPIPE.
int makeInput(Fd& ours, Fd& theirs)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return errno;
    if (const int error = takePair(fds, ours, theirs))
        return error;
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

// Everything the child needs between the fork and the start of the program, made before the
// fork: in the child only async-signal-safe calls are allowed (another thread may have held a
// lock of the allocator at the fork).
struct Launch {
    const char* path = nullptr;
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    pid_t starter = 0;
    int input = -1;                 // dup'ed to 0; -1: /dev/null
    int output = -1, errors = -1;   // dup'ed to 1 and 2 when captured
    ChildProcess::Use outputUse = ChildProcess::Use::Discard;
    ChildProcess::Use errorsUse = ChildProcess::Use::Discard;
    ChildProcess::Limits limits;
    int report = -1;                // the errno of a failed start is written here
};

[[noreturn]] void failInChild(const Launch& launch)
{
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(launch.report, &error, sizeof error);
    ::_exit(127);
}

// Makes target a copy of source, /dev/null, or (inherited) leaves it as it is.
bool setStream(int target, ChildProcess::Use use, int source, int nullMode)
{
    if (use == ChildProcess::Use::Inherit)
        return true;
    if (use == ChildProcess::Use::Capture)
        return ::dup2(source, target) == target;
    const int null = ::open("/dev/null", nullMode);
    if (null < 0)
        return false;
    if (null == target)
        return true;
    const bool copied = ::dup2(null, target) == target;
    ::close(null);
    return copied;
}

// Closes every descriptor from `from` on but keep.
void closeFrom(int from, int keep)
{
    const auto closeRange = [](unsigned first, unsigned last) {
        if (first > last)
            return;
        if (::syscall(SYS_close_range, first, last, 0) == 0)
            return;
        // A kernel without close_range: each descriptor up to the limit of open files.
        struct rlimit files;
        const unsigned top = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
            ? static_cast<unsigned>(std::min<rlim_t>(files.rlim_cur, 1 << 20))
            : 65536u;
        for (unsigned fd = first; fd <= last && fd < top; ++fd)
            ::close(static_cast<int>(fd));
    };
    closeRange(static_cast<unsigned>(from), static_cast<unsigned>(keep) - 1);
    closeRange(static_cast<unsigned>(keep) + 1, ~0u);
}

// Lowers a limit; one that is lower already (a hard limit we were given) stays.
bool setLimit(int resource, rlim_t soft, rlim_t hard)
{
    struct rlimit limit;
    if (::getrlimit(resource, &limit) != 0)
        return false;
    limit.rlim_max = std::min(limit.rlim_max, hard);
    limit.rlim_cur = std::min(soft, limit.rlim_max);
    return ::setrlimit(resource, &limit) == 0;
}

// In the child, from the fork to the program's start.
[[noreturn]] void startInChild(const Launch& launch)
{
    // Handlers of ours would run in the child: every caught signal back to its default, and the
    // three the program must be able to receive even when we ignore them.
    for (int s = 1; s < NSIG; ++s) {
        struct sigaction action;
        if (::sigaction(s, nullptr, &action) != 0)
            continue;
        const bool caught = (action.sa_flags & SA_SIGINFO) || (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
        if (caught || s == SIGPIPE || s == SIGTERM || s == SIGINT) {
            struct sigaction defaults {};
            defaults.sa_handler = SIG_DFL;
            ::sigaction(s, &defaults, nullptr);
        }
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    // Ends with the thread that started it; the starter may have gone before the request.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != launch.starter)
        ::_exit(127);
    if (::setsid() < 0)
        failInChild(launch);

    const ChildProcess::Limits& limits = launch.limits;
    if (limits.cpuTime.count() > 0) {
        const auto seconds = static_cast<rlim_t>(limits.cpuTime.count());
        if (!setLimit(RLIMIT_CPU, seconds, seconds + 1))
            failInChild(launch);
    }
    if (limits.addressSpace > 0 && !setLimit(RLIMIT_AS, limits.addressSpace, limits.addressSpace))
        failInChild(launch);
    if (!limits.coreDump && !setLimit(RLIMIT_CORE, 0, 0))
        failInChild(launch);

    const bool input = launch.input >= 0 ? ::dup2(launch.input, STDIN_FILENO) == STDIN_FILENO
                                         : setStream(STDIN_FILENO, ChildProcess::Use::Discard, -1, O_RDONLY);
    if (!input || !setStream(STDOUT_FILENO, launch.outputUse, launch.output, O_WRONLY)
        || !setStream(STDERR_FILENO, launch.errorsUse, launch.errors, O_WRONLY))
        failInChild(launch);
    closeFrom(3, launch.report);
    ::execve(launch.path, launch.argv, launch.envp);
    failInChild(launch);
}

// Starts the program at path in a session of its own (and so a process group whose id is its
// own); the errno of a failed start, else 0.
int spawn(const std::string& path, const ChildProcess::Spec& spec, const Channels& channels, pid_t& pid)
{
    std::vector<std::string> arguments = spec.arguments;
    std::vector<std::string> environment = childEnvironment(spec);
    const std::vector<char*> argv = pointers(arguments);
    const std::vector<char*> envp = pointers(environment);
    Fd reportOurs, reportTheirs;
    if (const int error = makePipe(reportOurs, reportTheirs))
        return error;

    Launch launch;
    launch.path = path.c_str();
    launch.argv = argv.data();
    launch.envp = envp.data();
    launch.starter = ::getpid();
    launch.input = spec.input ? channels.inputTheirs.fd : -1;
    launch.output = channels.outputTheirs.fd;
    launch.errors = channels.errorsTheirs.fd;
    launch.outputUse = spec.output.use;
    launch.errorsUse = spec.errors.use;
    launch.limits = spec.limits;
    launch.report = reportTheirs.fd;

    // No handler of ours may run in the child before it has set the defaults.
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    // _Fork runs no fork handlers of the libraries: they may take locks other threads hold.
    pid = ::_Fork();
    if (pid == 0)
        startInChild(launch);
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (pid < 0)
        return forkError;

    // The report pipe closes when the program starts; before, the child writes why it did not.
    reportTheirs.close();
    int error = 0;
    ssize_t got;
    while ((got = ::read(reportOurs.fd, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (got <= 0)
        return 0;
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return error != 0 ? error : ECHILD;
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
