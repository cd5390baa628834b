#pragma once
// What may stand in a project's lock file's place instead of a lock file of this user, each
// with the way to make it: a link to a file outside, a dangling link, a folder, a FIFO, a second
// name of the file outside and, when the tests run as root, a file of another user (nobody).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

struct LockStandIn {
    const char* name;
    std::function<bool()> make;
};

inline std::vector<LockStandIn> lockStandIns(const std::string& lockFile, const std::string& outside,
                                             const std::string& missing)
{
    std::vector<LockStandIn> standIns = {
        {"link to a file outside", [=] { return ::symlink(outside.c_str(), lockFile.c_str()) == 0; }},
        {"dangling link", [=] { return ::symlink(missing.c_str(), lockFile.c_str()) == 0; }},
        {"folder", [=] { return ::mkdir(lockFile.c_str(), 0700) == 0; }},
        {"FIFO", [=] { return ::mkfifo(lockFile.c_str(), 0600) == 0; }},
        {"second name of a file outside", [=] { return ::link(outside.c_str(), lockFile.c_str()) == 0; }},
    };
    if (::geteuid() == 0) {
        standIns.push_back({"file of another user", [=] {
                                const int fd = ::open(lockFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                                const bool made = fd >= 0 && ::fchown(fd, 65534, 65534) == 0;
                                if (fd >= 0)
                                    ::close(fd);
                                return made;
                            }});
    }
    return standIns;
}
