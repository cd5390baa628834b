// A process a test starts ends with the process that started it, also when that one is killed:
// a test child killed while its private bus runs leaves no dbus-daemon behind, and a fresh child
// whose test is killed does not run on.

#include "FreshChild.h"
#include "PrivateSystemBus.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

namespace {

void writePid(const std::string& path, long long pid)
{
    std::ofstream(path + ".part") << pid << "\n";
    std::rename((path + ".part").c_str(), path.c_str());
}

long long readPid(const std::string& path)
{
    long long pid = 0;
    std::ifstream(path) >> pid;
    return pid;
}

// Gone, or a zombie nobody has reaped yet: it runs no more.
bool hasEnded(long long pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const std::size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z' || line[close + 2] == 'X';
}

// The kernel sends the signal as the starter dies; the started process needs a moment to go.
bool endsSoon(long long pid)
{
    for (int i = 0; i < 1000 && !hasEnded(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return hasEnded(pid);
}

enum class Started { PrivateBus, FreshChild };

void PrintTo(Started started, std::ostream* out)
{
    *out << (started == Started::PrivateBus ? "PrivateBus" : "FreshChild");
}

class EndsWithStarter : public ::testing::TestWithParam<Started> {};

TEST_P(EndsWithStarter, WhenTheStarterIsKilled)
{
    if (FreshChild::isChild()) {
        const std::string pidFile = FreshChild::value("pidFile");
        if (FreshChild::value("role") == "grandchild") {
            // The fresh child of the killed child: its parent is killed, it must not run on.
            writePid(pidFile, ::getpid());
            ::kill(::getppid(), SIGKILL);
            for (;;)
                ::pause();
        }
        if (GetParam() == Started::PrivateBus) {
            PrivateSystemBus bus;
            if (!bus.start())
                std::_Exit(2);
            writePid(pidFile, bus.pid());
            std::raise(SIGKILL);
        }
        FreshChild::run({{"role", "grandchild"}, {"pidFile", pidFile}});
        std::_Exit(3);
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string pidFile = dir.path().toStdString() + "/pid";
    const FreshChild::Ending child = FreshChild::run({{"role", "child"}, {"pidFile", pidFile}});
    ASSERT_TRUE(child.killedBy(SIGKILL)) << child.describe();
    const long long started = readPid(pidFile);
    ASSERT_GT(started, 0);
    EXPECT_TRUE(endsSoon(started)) << "process " << started << " runs on";
    if (!hasEnded(started))
        ::kill(static_cast<pid_t>(started), SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Processes, EndsWithStarter, ::testing::Values(Started::PrivateBus, Started::FreshChild),
                         [](const ::testing::TestParamInfo<Started>& info) {
                             return info.param == Started::PrivateBus ? std::string("PrivateBus")
                                                                      : std::string("FreshChild");
                         });

} // namespace
