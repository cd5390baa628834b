/*
 * Copies a folder tree between two open FolderHandles without following links in the source. copy
 * checks both handles, records the target's device and inode, then recurses through copyFolder and
 * copyEntry. Each entry goes to FileCopy::copyBetween, copySubfolder or copyLink, and m_leaveOut
 * can skip entries by relative path and kind. Each made folder is left writable by its owner while
 * it is filled, and its source mode goes into m_made with children before parents, for keepModes
 * to apply later. The first failure stops the walk and is kept in m_failure with its relative path
 * and side; entries that vanish during the walk are skipped.
 */
#include "platform/FolderCopy.h"

#include "platform/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace platform {
namespace {

constexpr mode_t kPermissions = 0777;

FolderHandle::Kind kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return FolderHandle::Kind::Folder;
    if (S_ISREG(mode))
        return FolderHandle::Kind::File;
    if (S_ISLNK(mode))
        return FolderHandle::Kind::Link;
    return FolderHandle::Kind::Other;
}

// below("a", "b") gives "a/b"; below("", "b") gives "b", so top-level entries have no leading
// slash.
std::string below(const std::string& relative, const std::string& name)
{
    return relative.empty() ? name : relative + "/" + name;
}

// The text of the link name in folder; 0 or the errno of the read.
int readLink(int folder, const std::string& name, std::string& text)
{
    // readlinkat neither ends the text with a null nor reports truncation, so a result that fills
    // the buffer may be cut. The buffer then doubles and the read is repeated: a 300-byte target
    // returns 256, then 300 out of 512.
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return errno;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            text.assign(buffer.data(), static_cast<std::size_t>(length));
            return 0;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The folder at relative below top, each component opened without following a link.
FolderHandle openBelow(const FolderHandle& top, const std::string& relative)
{
    // For "a/b/c": a is opened first, then slash=1 and next=3 give "b", then slash=3 and next=npos
    // give "c". The walk stops at the first component that fails, and the failed handle carries
    // its error.
    FolderHandle folder = top.child(relative.substr(0, relative.find('/')));
    for (std::size_t slash = relative.find('/'); slash != std::string::npos && folder.isOpen();) {
        const std::size_t next = relative.find('/', slash + 1);
        folder = folder.child(relative.substr(slash + 1, next == std::string::npos ? next : next - slash - 1));
        slash = next;
    }
    return folder;
}

} // namespace

FolderCopy::FolderCopy(LeaveOut leaveOut)
    : m_leaveOut(std::move(leaveOut))
{
}

bool FolderCopy::copy(const FolderHandle& from, const FolderHandle& to)
{
    m_failure = {};
    m_made.clear();
    // Paths handed to the test seam are built from this folder's place.
    m_seamFolder = to.place();
    if (!from.isOpen())
        return fail({}, true, from.error());
    if (!to.isOpen())
        return fail({}, false, to.error());
    struct stat source {};
    if (::fstat(from.fd(), &source) != 0)
        return fail({}, true, errno);
    struct stat made {};
    if (::fstat(to.fd(), &made) != 0)
        return fail({}, false, errno);
    // Kept so that copySubfolder can skip the target itself if it turns up inside the source.
    m_copyDevice = made.st_dev;
    m_copyInode = made.st_ino;
    // S_IRWXU is added so entries can be created even when the source folder is read-only;
    // keepModes puts the real mode back afterwards.
    if (::fchmod(to.fd(), (source.st_mode & kPermissions) | S_IRWXU) != 0)
        return fail({}, false, errno);
    if (!copyFolder(from, to, {}, 0))
        return false;
    // The top folder, with an empty relative path, is recorded last, after all its subfolders.
    m_made.push_back({{}, source.st_mode & kPermissions});
    return true;
}

bool FolderCopy::copyFolder(const FolderHandle& from, const FolderHandle& to, const std::string& relative, int depth)
{
    std::vector<std::string> names;
    if (const int error = from.list(names))
        return fail(relative, true, error);
    // In name order, so that the copy goes the same way on every disk.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (!copyEntry(from, to, name, below(relative, name), depth))
            return false;
    }
    return true;
}

bool FolderCopy::copyEntry(const FolderHandle& from, const FolderHandle& to, const std::string& name,
                           const std::string& relative, int depth)
{
    struct stat info {};
    // AT_SYMLINK_NOFOLLOW makes a link show up as Link rather than as whatever it points to.
    if (::fstatat(from.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT || fail(relative, true, errno); // gone since the listing
    const FolderHandle::Kind kind = kindOf(info.st_mode);
    if (m_leaveOut && m_leaveOut(relative, kind))
        return true;
    switch (kind) {
    case FolderHandle::Kind::Folder:
        return copySubfolder(from, to, name, relative, depth + 1);
    case FolderHandle::Kind::File: {
        FileCopy::Failure failure;
        if (FileCopy::copyBetween(from.fd(), name, to.fd(), name, m_seamFolder + "/" + relative, failure))
            return true;
        // A source file that vanished since the listing is skipped; any other failure stops the
        // copy.
        return (failure.atSource && failure.error == ENOENT) || fail(relative, failure.atSource, failure.error);
    }
    case FolderHandle::Kind::Link:
        return copyLink(from, to, name, relative);
    default:
        // FIFOs, sockets and devices are refused as ENOTSUP on the source side.
        return fail(relative, true, ENOTSUP);
    }
}

bool FolderCopy::copySubfolder(const FolderHandle& from, const FolderHandle& to, const std::string& name,
                               const std::string& relative, int depth)
{
    // The first level of subfolders has depth 1; anything deeper than kMaxDepth is reported as
    // ENAMETOOLONG.
    if (depth > kMaxDepth)
        return fail(relative, true, ENAMETOOLONG);
    const FolderHandle source = from.child(name);
    if (!source.isOpen())
        return source.error() == ENOENT || fail(relative, true, source.error());
    struct stat info {};
    if (::fstat(source.fd(), &info) != 0)
        return fail(relative, true, errno);
    // The copy's own folder, where the source holds it (through a link of the user's): a copy
    // never holds itself.
    if (info.st_dev == m_copyDevice && info.st_ino == m_copyInode)
        return true;
    // Made as 0700 first; if the name is already taken in the target, this fails with EEXIST.
    if (::mkdirat(to.fd(), name.c_str(), S_IRWXU) != 0)
        return fail(relative, false, errno);
    const FolderHandle made = to.child(name);
    if (!made.isOpen())
        return fail(relative, false, made.error());
    if (::fchmod(made.fd(), (info.st_mode & kPermissions) | S_IRWXU) != 0)
        return fail(relative, false, errno);
    if (!copyFolder(source, made, relative, depth))
        return false;
    // Recorded only after its contents, so m_made lists children before their parents.
    m_made.push_back({relative, info.st_mode & kPermissions});
    return true;
}

bool FolderCopy::copyLink(const FolderHandle& from, const FolderHandle& to, const std::string& name,
                          const std::string& relative)
{
    std::string text;
    if (const int error = readLink(from.fd(), name, text))
        return error == ENOENT || fail(relative, true, error);
    // The link text is copied verbatim and not resolved, so a relative link stays relative in the
    // copy.
    if (::symlinkat(text.c_str(), to.fd(), name.c_str()) != 0)
        return fail(relative, false, errno);
    return true;
}

int FolderCopy::keepModes(const FolderHandle& to) const
{
    int first = 0;
    for (const MadeFolder& folder : m_made) {
        // Made with these bits already.
        if ((folder.mode & S_IRWXU) == S_IRWXU)
            continue;
        // The top folder uses to's own descriptor; the others are reopened one component at a
        // time, without following links.
        const FolderHandle opened = folder.relative.empty() ? FolderHandle() : openBelow(to, folder.relative);
        const int fd = folder.relative.empty() ? to.fd() : opened.fd();
        const int error = fd < 0 ? opened.error() : ::fchmod(fd, folder.mode) == 0 ? 0 : errno;
        // Only the first error is returned, but the loop goes on with the remaining folders.
        if (first == 0)
            first = error;
    }
    return first;
}

bool FolderCopy::fail(const std::string& relative, bool atSource, int error)
{
    // An error of 0 is stored as EIO, so m_failure never records a failure without a cause.
    m_failure = {relative, atSource, error != 0 ? error : EIO};
    return false;
}

} // namespace platform
