/*
 * Opens each folder a journal names at most once, keeps it in m_folders keyed by its text, and
 * does all stat, rename, unlink and fsync work through that cached descriptor. opened chooses the
 * route: a folder below the scope is walked from the scope's folder; the scope's folder comes from
 * the held folder or is opened by name; the folder of a scope file is opened by name; any other
 * folder is refused. A failure is cached too, so every later call reports the same error without
 * trying again. The test seams of WriteCalls are consulted before each change and their error is
 * returned as the system's would be.
 */
#include "JournalFolders.h"

#include "WriteCalls.h"

#include "platform/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

using Operation = AtomicFileBatch::WriteFault::Operation;

// Copies the view into a string so that c_str yields a terminated name.
std::string textOf(std::string_view part)
{
    return std::string(part);
}

// One component of a folder below parent: the folder standing there, or, where a link stands,
// the folder it leads to.
int openComponent(int parent, const std::string& name)
{
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A link opened without following it is ELOOP, or ENOTDIR where O_DIRECTORY is looked at first.
    if (fd >= 0 || (errno != ELOOP && errno != ENOTDIR))
        return fd;
    // Also reached for an entry that is not a folder at all; this second open then fails with
    // ENOTDIR again.
    return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

// The rule is kept by reference and must outlive this object.
JournalFolders::JournalFolders(const JournalPathRule& rule, std::shared_ptr<const HeldFolder> held)
    : m_rule(rule)
    , m_held(std::move(held))
{
}

const JournalFolders::Folder& JournalFolders::folder(const std::string& text)
{
    return opened(text);
}

JournalFolders::Folder& JournalFolders::opened(const std::string& text)
{
    // operator[] inserts an empty entry on first use, and the opened flag then stops a failed
    // folder from being retried.
    Folder& folder = m_folders[text];
    if (folder.opened)
        return folder;
    folder.opened = true;
    const std::string& scope = m_rule.folder();
    // With scope "/p/A", the text "/p/A/B/C" is walked from the opened "/p/A". The scope is not
    // below itself, so the recursion stops there.
    if (!scope.empty() && JournalPathRule::isBelow(text, scope)) {
        // std::map insertions do not move existing entries, so `folder` stays valid while
        // opened(scope) adds one.
        openBelow(folder, opened(scope), text);
        return folder;
    }
    // The scope's folder or the folder of one of its files: the caller's own, as named.
    bool ours = !scope.empty() && text == scope;
    for (const std::string& file : m_rule.files())
        ours = ours || text == JournalPathRule::folderOf(file);
    // Folders outside the scope and its files are never opened at all.
    if (!ours) {
        folder.error = EINVAL;
        return folder;
    }
    // The scope's folder as its owner holds it: never looked up by its name again.
    if (m_held && text == scope && JournalPathRule::plain(m_held->path()) == scope) {
        if (!m_held->isOpen()) {
            folder.error = m_held->error();
            return folder;
        }
        // The held descriptor is duplicated, so this cache owns its own descriptor, independent of
        // the held folder's lifetime.
        folder.descriptor.reset(::fcntl(m_held->folder().fd(), F_DUPFD_CLOEXEC, 0));
    } else {
        folder.descriptor.reset(::open(text.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    if (folder.descriptor.get() < 0) {
        folder.error = errno;
        return folder;
    }
    folder.place = Paths::placeOf(folder.descriptor.get());
    return folder;
}

void JournalFolders::openBelow(Folder& folder, const Folder& base, const std::string& text)
{
    if (base.descriptor.get() < 0) {
        folder.error = base.error;
        return;
    }
    folder.descriptor.reset(::dup(base.descriptor.get()));
    const std::string& scope = m_rule.folder();
    // The scope and its slash are skipped: scope "/p/A" and text "/p/A/B/C" leave "B/C", opened as
    // B and then C.
    std::string_view rest = std::string_view(text).substr(scope == "/" ? 1 : scope.size() + 1);
    while (!rest.empty() && folder.descriptor.get() >= 0) {
        const std::size_t slash = rest.find('/');
        const std::string name = textOf(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        const int next = openComponent(folder.descriptor.get(), name);
        folder.error = next < 0 ? errno : 0;
        // A failed step stores -1, which ends the loop with its errno kept.
        folder.descriptor.reset(next);
    }
    if (folder.descriptor.get() < 0) {
        // Only a failed dup leaves the error at 0, and EBADF stands in for it.
        if (folder.error == 0)
            folder.error = EBADF;
        return;
    }
    folder.place = Paths::placeOf(folder.descriptor.get());
    // For example, B being a link to another disk makes C's place lie outside the scope's place.
    // An unknown place counts as leading out.
    folder.leadsOut = folder.place.empty() || !Paths::isAtOrBelow(folder.place, base.place);
}

bool JournalFolders::holdsAtMostAFile(const std::string& path)
{
    const Folder& in = opened(textOf(JournalPathRule::folderOf(path)));
    // Nothing there, or a folder that cannot be searched: the step itself will tell.
    if (in.descriptor.get() < 0)
        return in.error == ENOENT || in.error == EACCES;
    struct stat info {};
    // A link at the name is not followed, so it counts as not a regular file and the answer is
    // false.
    if (::fstatat(in.descriptor.get(), textOf(JournalPathRule::nameOf(path)).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return S_ISREG(info.st_mode);
    return errno == ENOENT || errno == EACCES;
}

bool JournalFolders::holds(const std::string& path)
{
    const Folder& in = opened(textOf(JournalPathRule::folderOf(path)));
    struct stat info {};
    // A link or folder standing at the name counts as well.
    return in.descriptor.get() >= 0
        && ::fstatat(in.descriptor.get(), textOf(JournalPathRule::nameOf(path)).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

int JournalFolders::moveOver(const std::string& from, const std::string& to)
{
    // Only the folder of `to` is opened; `from` is taken as a name in that same folder.
    const std::string text = textOf(JournalPathRule::folderOf(to));
    const Folder& in = opened(text);
    if (in.descriptor.get() < 0)
        return in.error;
    if (const int refused = WriteCalls::unwritableForTesting(text))
        return refused;
    if (const int injected = WriteCalls::injectedFault(Operation::Rename, to))
        return injected;
    const int fd = in.descriptor.get();
    const std::string fromName = textOf(JournalPathRule::nameOf(from));
    const std::string toName = textOf(JournalPathRule::nameOf(to));
    // The same descriptor for both sides means the rename never crosses folders.
    return ::renameat(fd, fromName.c_str(), fd, toName.c_str()) == 0 ? 0 : errno;
}

int JournalFolders::remove(const std::string& path)
{
    const std::string text = textOf(JournalPathRule::folderOf(path));
    const Folder& in = opened(text);
    if (in.descriptor.get() < 0)
        return in.error == ENOENT ? 0 : in.error;
    const std::string name = textOf(JournalPathRule::nameOf(path));
    // Looked for first: a read-only disk refuses the unlink of a name that is not there too.
    struct stat info {};
    if (::fstatat(in.descriptor.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (const int refused = WriteCalls::unwritableForTesting(text))
        return refused;
    if (const int injected = WriteCalls::injectedFault(Operation::ReadOnlyDisk, path))
        return injected;
    // A name that vanished between the check and the unlink is no error either.
    return ::unlinkat(in.descriptor.get(), name.c_str(), 0) == 0 || errno == ENOENT ? 0 : errno;
}

int JournalFolders::sync(const std::string& text)
{
    // The injected fault is checked before the folder is opened, so it hits even a folder that is
    // not there.
    if (const int injected = WriteCalls::injectedFault(Operation::SyncFolder, text))
        return injected;
    const Folder& in = opened(text);
    if (in.descriptor.get() < 0)
        return in.error == ENOENT ? 0 : in.error;
    return WriteCalls::sync(in.descriptor.get(), text, true);
}

} // namespace platform
