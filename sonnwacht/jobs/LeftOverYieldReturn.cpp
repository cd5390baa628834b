#include "LeftOverYieldReturn.h"

#include "platform/Descriptor.h"
#include "platform/ErrorText.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

namespace {

// The folder name in parent itself: a link standing there is not followed (ELOOP), nor is
// anything that is no folder taken (ENOTDIR).
int openFolderIn(int parent, const std::string& name)
{
    return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Where an open folder lies, every link followed; empty when the system does not say.
std::string placeOf(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char place[PATH_MAX];
    const ssize_t length = ::readlink(link, place, sizeof place - 1);
    return length > 0 ? std::string(place, static_cast<std::size_t>(length)) : std::string();
}

// Moves name from one folder to another, never over a file that appeared there meanwhile.
bool moveWithoutReplacing(int fromFolder, int toFolder, const std::string& name)
{
    if (::renameat2(fromFolder, name.c_str(), toFolder, name.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    // A file system without RENAME_NOREPLACE: a hard link is never made over another file either.
    if (::linkat(fromFolder, name.c_str(), toFolder, name.c_str(), 0) != 0)
        return false;
    ::unlinkat(fromFolder, name.c_str(), 0);
    return true;
}

} // namespace

// A folder below "Ertrag" that a file may go back to, opened (or made) only when one does.
struct LeftOverYieldReturn::Destination {
    Destination* parent = nullptr;
    std::string name;
    std::string place; // below the project folder, for the message
    bool tried = false;
    bool refused = false;
    platform::Descriptor folder;
};

LeftOverYieldReturn::LeftOverYieldReturn(const std::string& projectPath)
    : m_project(projectPath)
{
}

void LeftOverYieldReturn::giveBack()
{
    const platform::Descriptor project(::open(m_project.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (project.get() < 0)
        return;
    // Only a real folder "Ertrag_tmp" of the project is ours to give back.
    const platform::Descriptor aside(openFolderIn(project.get(), "Ertrag_tmp"));
    if (aside.get() < 0)
        return;
    m_place = platform::Paths::physical(m_project);
    Destination root;
    root.name = "Ertrag";
    root.place = "Ertrag";
    root.tried = true;
    root.folder.reset(::dup(project.get()));
    Destination yield;
    yield.parent = &root;
    yield.name = "Ertrag";
    yield.place = "Ertrag";
    giveBackFrom(aside.get(), yield);
    ::unlinkat(project.get(), "Ertrag_tmp", AT_REMOVEDIR);
    if (m_filesLeft > 0)
        tell();
}

// Every entry of fromFolder: a file goes back to `to`, a folder's files to the same folder
// below it; the emptied folder goes. A link or anything else odd is removed itself.
void LeftOverYieldReturn::giveBackFrom(int fromFolder, Destination& to)
{
    DIR* listing = ::fdopendir(::dup(fromFolder));
    if (!listing)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(listing);
    for (const std::string& name : names) {
        struct stat info {};
        if (::fstatat(fromFolder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(info.st_mode)) {
            giveBackFile(fromFolder, name, to);
        } else if (S_ISDIR(info.st_mode)) {
            const platform::Descriptor sub(openFolderIn(fromFolder, name));
            if (sub.get() < 0)
                continue;
            Destination below;
            below.parent = &to;
            below.name = name;
            below.place = to.place + "/" + name;
            giveBackFrom(sub.get(), below);
            ::unlinkat(fromFolder, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(fromFolder, name.c_str(), 0);
        }
    }
}

void LeftOverYieldReturn::giveBackFile(int fromFolder, const std::string& name, Destination& to)
{
    if (!opened(to)) {
        ++m_filesLeft;
        return;
    }
    struct stat there {};
    if (::fstatat(to.folder.get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
        // "Ertrag" holds the day already: the kept file is an older twin.
        ::unlinkat(fromFolder, name.c_str(), 0);
        return;
    }
    if (!moveWithoutReplacing(fromFolder, to.folder.get(), name)) {
        m_refusals.push_back({to.place + "/" + name, errno});
        ++m_filesLeft;
    }
}

// Opens the destination (making it when missing) in its parent; false, with the refusal noted
// once, when it is no real folder of the project.
bool LeftOverYieldReturn::opened(Destination& to)
{
    if (to.tried)
        return !to.refused;
    to.tried = true;
    to.refused = true;
    if (!opened(*to.parent))
        return false; // the refusal was noted for the parent
    const int parent = to.parent->folder.get();
    to.folder.reset(openFolderIn(parent, to.name));
    if (to.folder.get() < 0 && errno == ENOENT && ::mkdirat(parent, to.name.c_str(), 0777) == 0)
        to.folder.reset(openFolderIn(parent, to.name));
    if (to.folder.get() < 0) {
        const int error = errno;
        m_refusals.push_back({to.place, error == ELOOP || error == ENOTDIR ? 0 : error});
        return false;
    }
    // Opened without following a link, it lies in the project; checked as the journal rule does.
    if (!platform::Paths::isAtOrBelow(placeOf(to.folder.get()), m_place)) {
        to.folder.reset(-1);
        m_refusals.push_back({to.place, 0});
        return false;
    }
    to.refused = false;
    return true;
}

void LeftOverYieldReturn::tell() const
{
    std::string reasons;
    const std::size_t shown = m_refusals.size() < 5 ? m_refusals.size() : 5;
    for (std::size_t i = 0; i < shown; ++i) {
        const Refusal& refusal = m_refusals[i];
        reasons += m_project + refusal.place + ": "
            + (refusal.error == 0 ? "kein Ordner des Projektes (ein Verweis oder eine Datei)"
                                  : platform::ErrorText::german(refusal.error))
            + "\n";
    }
    if (m_refusals.size() > shown)
        reasons += "…\n";
    const std::string count = m_filesLeft == 1 ? "bleibt 1 Ertrag-Datei, die"
                                               : "bleiben " + std::to_string(m_filesLeft) + " Ertrag-Dateien, die";
    platform::messageBox("Achtung!\n\nIm Ordner\n\n" + m_project + "Ertrag_tmp\n\n" + count
                         + " eine frühere Version bei einer abgebrochenen Neuberechnung dort abgelegt hat. Sie "
                           "werden nur in Ordner des Projektes zurückgelegt; nicht verwendet wurde:\n\n"
                         + reasons + "\nDie Dateien bleiben, wo sie sind; das Projekt wird geöffnet.");
}
