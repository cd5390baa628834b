#include "platform/ChildProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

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
    int report = -1;                // the watcher's pid and the errno of a failed start
    int watch = -1;                 // the watcher's end of its socket
};

// What the child reports before the program starts; the pipe closes when it starts.
struct Report {
    enum What : int { Failed, WatcherPid } what;
    int value; // Failed: the errno; WatcherPid: the watcher's pid
};

void report(const Launch& launch, Report::What what, int value)
{
    const Report record{what, value};
    [[maybe_unused]] const ssize_t written = ::write(launch.report, &record, sizeof record);
}

[[noreturn]] void failInChild(const Launch& launch)
{
    report(launch, Report::Failed, errno);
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

// Closes every descriptor from `from` on but the two kept (keepLow <= keepHigh, both >= from).
void closeFrom(int from, int keepLow, int keepHigh)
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
    if (keepLow > from)
        closeRange(static_cast<unsigned>(from), static_cast<unsigned>(keepLow) - 1);
    closeRange(static_cast<unsigned>(keepLow) + 1, static_cast<unsigned>(keepHigh) - 1);
    closeRange(static_cast<unsigned>(keepHigh) + 1, ~0u);
}

// The watcher of the program's group, in that group: it waits on its socket for run()'s word
// that the program is collected (one byte), and when the socket closes without it (the starting
// process ended, whatever ended it) it ends the whole group, itself with it. Its own group
// cannot go before it, so the signal never reaches another one. Only SIGKILL ends it early: a
// SIGTERM to the group (the time limit's, the program's own "kill 0") leaves it watching.
[[noreturn]] void watchGroup(int watch)
{
    for (const int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(s, &ignore, nullptr);
    }
    closeFrom(0, watch, watch);
    char word = 0;
    ssize_t got;
    while ((got = ::read(watch, &word, 1)) < 0 && errno == EINTR) {
    }
    if (got != 1)
        ::kill(0, SIGKILL);
    ::_exit(0);
}

// Starts the watcher as a child of the starting process (CLONE_PARENT): run() reaps it, and the
// program never finds a child it did not start. Its pid, or -1.
pid_t startWatcher(int watch)
{
    const long pid = ::syscall(SYS_clone, static_cast<unsigned long>(CLONE_PARENT | SIGCHLD), 0UL, 0UL, 0UL, 0UL);
    if (pid == 0)
        watchGroup(watch);
    return static_cast<pid_t>(pid);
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
    closeFrom(3, std::min(launch.report, launch.watch), std::max(launch.report, launch.watch));
    const pid_t watcher = startWatcher(launch.watch);
    if (watcher < 0)
        failInChild(launch);
    report(launch, Report::WatcherPid, watcher);
    ::execve(launch.path, launch.argv, launch.envp);
    failInChild(launch);
}

// The watcher of a started program's group (see watchGroup): our end of its socket and its pid.
// Released once the program is collected: told to leave the group alone, and reaped.
struct Watcher {
    Fd ours;
    Fd theirs;
    pid_t pid = -1;

    Watcher() = default;
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;
    ~Watcher() { release(); }

    int open()
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            return errno;
        return takePair(fds, ours, theirs);
    }
    void release();
};

// Starts the program at path in a session of its own (and so a process group whose id is its
// own) with the watcher of that group; the errno of a failed start, else 0.
int spawn(const std::string& path, const ChildProcess::Spec& spec, const Channels& channels, pid_t& pid,
          Watcher& watcher)
{
    std::vector<std::string> arguments = spec.arguments;
    std::vector<std::string> environment = childEnvironment(spec);
    const std::vector<char*> argv = pointers(arguments);
    const std::vector<char*> envp = pointers(environment);
    Fd reportOurs, reportTheirs;
    if (const int error = makePipe(reportOurs, reportTheirs))
        return error;
    if (const int error = watcher.open())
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
    launch.watch = watcher.theirs.fd;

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

    // The report pipe closes when the program starts; before, the child names its watcher and
    // writes why it did not start.
    reportTheirs.close();
    watcher.theirs.close();
    int error = 0;
    for (;;) {
        Report record{};
        ssize_t got;
        while ((got = ::read(reportOurs.fd, &record, sizeof record)) < 0 && errno == EINTR) {
        }
        if (got != static_cast<ssize_t>(sizeof record))
            break;
        if (record.what == Report::WatcherPid)
            watcher.pid = record.value;
        else
            error = record.value != 0 ? record.value : ECHILD;
    }
    if (error == 0)
        return 0;
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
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

// Whether a process of the group runs besides the program (ended, not collected) and its
// watcher: read from /proc; false when it cannot be read.
bool othersRunIn(pid_t group, pid_t program, pid_t watcher)
{
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == program || pid == watcher)
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        char text[512];
        const ssize_t got = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        if (got <= 0)
            continue;
        text[got] = '\0';
        // "pid (name) state ppid pgrp ...": the name may hold anything but ends at the last ')'.
        const char* close = std::strrchr(text, ')');
        char state = 0;
        long ppid = 0, pgrp = 0;
        if (close && std::sscanf(close + 1, " %c %ld %ld", &state, &ppid, &pgrp) == 3 && pgrp == group && state != 'Z') {
            found = true;
            break;
        }
    }
    ::closedir(proc);
    return found;
}

// Ends the whole group: the program and what it started may end themselves cleanly on SIGTERM,
// what still runs a second later gets SIGKILL. The process is not collected before, so the
// group id is ours.
void endGroup(pid_t pid, const Fd& endFd, pid_t watcher)
{
    ::kill(-pid, SIGTERM);
    const Clock::time_point until = Clock::now() + kTermGrace;
    awaitEnd(pid, endFd, until);
    while (Clock::now() < until && othersRunIn(pid, pid, watcher))
        std::this_thread::sleep_for(kEndPoll);
    ::kill(-pid, SIGKILL);
}

void Watcher::release()
{
    if (ours.open()) {
        const char word = 1;
        [[maybe_unused]] const ssize_t sent = ::send(ours.fd, &word, 1, MSG_NOSIGNAL);
        ours.close();
    }
    if (pid <= 0)
        return;
    // It ends at once on the word (or is gone with the group). It is our child and not yet
    // collected, so a watcher stopped by a signal may be killed without touching another process.
    const Fd endFd(openEndDescriptor(pid));
    awaitEnd(pid, endFd, Clock::now() + kTermGrace);
    if (!hasEnded(pid))
        ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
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

enum class Exchange { Ended, TimedOut, Cancelled };

bool isCancelled(const ChildProcess::Spec& spec)
{
    return spec.cancel && spec.cancel->cancelled();
}

// Feeds the input and reads the outputs until the program has ended and its outputs are
// closed (or a second has passed since its end), the time limit runs out or the run is
// cancelled.
Exchange exchange(pid_t pid, const Fd& endFd, Channels& channels, const ChildProcess::Spec& spec,
                  ChildProcess::Result& result)
{
    const bool limited = spec.timeLimit.count() > 0;
    const Clock::time_point deadline = Clock::now() + spec.timeLimit;
    const std::string_view input = spec.input ? std::string_view(*spec.input) : std::string_view();
    const int cancelFd = spec.cancel ? spec.cancel->descriptor() : -1;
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
            return Exchange::Ended;
        if (!ended && isCancelled(spec))
            return Exchange::Cancelled;
        if (limited && now >= deadline)
            return Exchange::TimedOut;

        Clock::duration wait = ended ? endedAt + kOutputGrace - now : Clock::duration(std::chrono::hours(1));
        if (limited)
            wait = std::min<Clock::duration>(wait, deadline - now);
        if (!ended && (!endFd.open() || (spec.cancel && cancelFd < 0)))
            wait = std::min<Clock::duration>(wait, kEndPoll);

        pollfd fds[5];
        nfds_t n = 0;
        for (const Fd* fd : {&channels.output, &channels.errors})
            if (fd->open())
                fds[n++] = {fd->fd, POLLIN, 0};
        if (channels.input.open())
            fds[n++] = {channels.input.fd, POLLOUT, 0};
        if (!ended && endFd.open())
            fds[n++] = {endFd.fd, POLLIN, 0};
        if (!ended && cancelFd >= 0)
            fds[n++] = {cancelFd, POLLIN, 0};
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
    if (r != pid || result.timedOut || result.cancelled)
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

ChildProcess::Cancel::Cancel() : m_event(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

ChildProcess::Cancel::~Cancel()
{
    if (m_event >= 0)
        ::close(m_event);
}

void ChildProcess::Cancel::cancel()
{
    if (m_cancelled.exchange(true) || m_event < 0)
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_event, &one, sizeof one);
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
    if (isCancelled(spec)) {
        result.cancelled = true;
        return result;
    }
    Channels channels;
    result.startError = makeChannels(spec, channels);
    pid_t pid = -1;
    Watcher watcher; // released after the program is collected
    if (result.startError == 0)
        result.startError = spawn(path, spec, channels, pid, watcher);
    if (result.startError != 0)
        return result;
    result.started = true;
    channels.inputTheirs.close();
    channels.outputTheirs.close();
    channels.errorsTheirs.close();

    const Fd endFd(openEndDescriptor(pid));
    switch (exchange(pid, endFd, channels, spec, result)) {
    case Exchange::Ended:
        break;
    case Exchange::TimedOut:
        result.timedOut = true;
        endGroup(pid, endFd, watcher.pid);
        break;
    case Exchange::Cancelled:
        result.cancelled = true;
        ::kill(-pid, SIGKILL); // not yet collected: the group is still ours
        break;
    }
    collect(pid, result);
    return result;
}

} // namespace platform
