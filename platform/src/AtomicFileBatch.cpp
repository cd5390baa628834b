#include "platform/AtomicFileBatch.h"

#include "platform/FolderHandle.h"
#include "platform/HeldFolder.h"
#include "platform/JournalKey.h"
#include "platform/Paths.h"

#include "JournalPathRule.h"
#include "JournalRecovery.h"
#include "WriteCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>

namespace platform {
namespace {

// The umask as the kernel reports it: reading it through umask() would set it for a moment,
// and a file another thread creates meanwhile would get the wrong permissions.
bool readUmask(mode_t& mask)
{
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // "Umask:" is among the first lines.
    char buffer[512];
    ssize_t length = -1;
    do
        length = ::read(fd, buffer, sizeof buffer - 1);
    while (length < 0 && errno == EINTR);
    ::close(fd);
    if (length <= 0)
        return false;
    buffer[length] = '\0';
    const char* line = std::strstr(buffer, "\nUmask:");
    if (!line)
        return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(line + 7, &end, 8);
    if (end == line + 7 || value > 0777)
        return false;
    mask = static_cast<mode_t>(value);
    return true;
}

// The file a path finally names: a symbolic link is followed (also one whose target does
// not exist yet), so that replacing writes through to the link's target and keeps the link.
std::string followLinks(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size())
            return path;
        target.resize(static_cast<std::size_t>(length));
        if (target.front() != '/') {
            const std::size_t slash = path.find_last_of('/');
            if (slash != std::string::npos)
                target = path.substr(0, slash + 1) + target;
        }
        path = std::move(target);
    }
    return path;
}

// Read-only is a property of the file, not of who runs the program: a file without any
// write bit is never replaced, not even by root, who passes every access() check.
bool isReadOnly(int folder, const std::string& name, const struct stat& info)
{
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::faccessat(folder, name.c_str(), W_OK, 0) != 0;
}

// A prescribed scratch name is never followed: whatever stands there (a left-over file or a
// link planted in its place) is removed and the scratch file is created afresh.
int createScratch(int folder, const std::string& name, const std::string& path)
{
    if (const int error = WriteCalls::removeFileAt(folder, name, path)) {
        errno = error;
        return -1;
    }
    return ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// A new file of a name of its own ("." + base + "." + six letters) in folder, as mkstemp makes
// one; the name it got in name.
int createUnique(int folder, const std::string& base, std::string& name)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<unsigned long> counter{0};
    unsigned long value = static_cast<unsigned long>(::getpid()) * 2654435761UL ^ static_cast<unsigned long>(::time(nullptr));
    for (int attempt = 0; attempt < 100; ++attempt) {
        value = value * 6364136223846793005UL + 1442695040888963407UL + ++counter;
        std::string suffix(6, 'X');
        unsigned long bits = value >> 16;
        for (char& c : suffix) {
            c = letters[bits % (sizeof letters - 1)];
            bits /= sizeof letters - 1;
        }
        name = "." + base + "." + suffix;
        const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

std::string nameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Appends to the list of temporaries, never through a link planted in its place.
int appendText(int folder, const std::string& name, const std::string& path, const std::string& text)
{
    if (const int injected = WriteCalls::injectedFault(AtomicFileBatch::WriteFault::Operation::ReadOnlyDisk, path))
        return injected;
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    const int error = WriteCalls::writeAll(fd, text) ? 0 : errno;
    const int closeError = ::close(fd) == 0 ? 0 : errno;
    return error != 0 ? error : closeError;
}

// An absolute path with "." and ".." resolved by the text alone (no link is followed) and
// without a trailing "/"; empty for a relative path.
std::string normalized(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return {};
    std::vector<std::string_view> parts;
    const std::string_view text(path);
    for (std::size_t start = 1; start <= text.size();) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view part = text.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string_view part : parts)
        result.append("/").append(part);
    return result.empty() ? std::string("/") : result;
}

struct LinkConfinement {
    std::mutex mutex;
    std::string folder;
    std::function<void(const std::string&)> onRefusal;
};

LinkConfinement& linkConfinement()
{
    static LinkConfinement confinement;
    return confinement;
}

// True when the file a link chain ends in lies in the folder (or below it), judged by where the
// kernel places its folder; a folder that does not exist is judged by the path's text.
bool endsInside(const std::string& final, const std::string& folder)
{
    const std::string finalFolder = Paths::physical(folderOf(final));
    if (finalFolder.empty())
        return JournalPathRule::isBelow(normalized(final), folder);
    const std::string physicalFolder = Paths::physical(folder);
    return !physicalFolder.empty() && Paths::isAtOrBelow(finalFolder, physicalFolder);
}

} // namespace

// A folder the batch works in: opened once, at the first file staged there, and from then on
// written, replaced, removed in and synced only through its descriptor.
struct AtomicFileBatch::Folder {
    std::string path;
    FolderHandle handle;
};

void AtomicFileBatch::setStepHookForTesting(StepHook hook)
{
    WriteCalls::setStepHook(hook);
}

void AtomicFileBatch::setUnwritableFolderForTesting(const std::string& folder)
{
    WriteCalls::setUnwritableFolder(folder);
}

void AtomicFileBatch::setSyncHookForTesting(SyncHook hook)
{
    WriteCalls::setSyncHook(hook);
}

void AtomicFileBatch::setWriteFaultForTesting(const WriteFault& fault)
{
    WriteCalls::setFault(fault);
}

bool AtomicFileBatch::fail(int error, const std::string& path)
{
    m_failure = {error, path};
    return false;
}

bool AtomicFileBatch::failForWantOfKey()
{
    m_failure = {ENOKEY, m_scope.keyFile, m_scope.keyProblem};
    return false;
}

AtomicFileBatch::~AtomicFileBatch()
{
    discard();
}

const HeldFolder* AtomicFileBatch::heldFolder() const
{
    return m_journal.empty() ? nullptr : m_scope.held.get();
}

AtomicFileBatch::FolderRef AtomicFileBatch::openFolder(const std::string& folder, bool make, const std::string& failurePath)
{
    const auto found = m_folders.find(folder);
    if (found != m_folders.end() && (found->second->handle.isOpen() || !make))
        return found->second->handle.isOpen() ? found->second : (fail(found->second->handle.error(), failurePath), nullptr);
    auto opened = std::make_shared<Folder>();
    opened->path = folder;
    std::string failedAt = failurePath;
    const HeldFolder* held = heldFolder();
    if (held && held->contains(folder))
        opened->handle = held->folderAt(folder, make, &failedAt);
    else
        opened->handle = FolderHandle::open(folder);
    m_folders[folder] = opened;
    if (!opened->handle.isOpen()) {
        fail(opened->handle.error(), failedAt);
        return nullptr;
    }
    return opened;
}

bool AtomicFileBatch::stage(const std::string& givenPath, std::string_view bytes, const std::string& scratch)
{
    // Below a folder held, a link at the file's own name is never followed either.
    const HeldFolder* held = heldFolder();
    const bool inHeld = held && held->contains(folderOf(normalized(givenPath)));
    std::string path = inHeld ? normalized(givenPath) : std::string();
    if (!inHeld && !resolveTarget(givenPath, path))
        return fail(0, givenPath);
    std::string temporary = scratch;
    if (!m_journal.empty() && !journaled(path))
        return fail(EINVAL, path);
    // A journal only ever names a file's own scratch sibling as its temporary.
    if (!m_journal.empty() && !temporary.empty()) {
        temporary = JournalPathRule::plain(temporary);
        if (!JournalPathRule::allowsTemporary(temporary, path))
            return fail(EINVAL, path);
    }
    if (!journalIsFree())
        return false;
    const FolderRef folder = openFolder(folderOf(path), true, path);
    if (!folder)
        return false;
    return stageFile(folder, nameOf(path), path, bytes, temporary);
}

bool AtomicFileBatch::stageIn(const FolderHandle& folder, const std::string& name, const std::string& path,
                              std::string_view bytes)
{
    std::string written = path;
    if (!m_journal.empty() && !journaled(written))
        return fail(EINVAL, path);
    if (!journalIsFree())
        return false;
    auto given = std::make_shared<Folder>();
    given->path = folderOf(written);
    given->handle = folder.duplicate();
    if (!given->handle.isOpen())
        return fail(given->handle.error(), path);
    return stageFile(given, name, written, bytes, {});
}

bool AtomicFileBatch::stageFile(const FolderRef& folder, const std::string& name, const std::string& path,
                                std::string_view bytes, const std::string& scratch)
{
    if (!m_journal.empty() && !sealable(*folder))
        return failForWantOfKey();
    const int at = folder->handle.fd();
    struct stat old {};
    const bool existed = ::fstatat(at, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!existed && errno != ENOENT)
        return fail(errno, path);
    if (existed && S_ISDIR(old.st_mode))
        return fail(EISDIR, path);
    // Replaced by renaming over its name: what a link there leads to is never written.
    if (existed && S_ISLNK(old.st_mode))
        return fail(ELOOP, path);
    // A file the user made read-only stays as it is: renaming over it would ignore that.
    if (existed && isReadOnly(at, name, old))
        return fail((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? EACCES : errno, path);
    FolderRef temporaryFolder = folder;
    std::string temporaryName;
    std::string temporary;
    int fd = -1;
    if (scratch.empty() && !m_journal.empty()) {
        // Named before it exists, so the pending list knows it even if the process dies now.
        static std::atomic<unsigned> serial{0};
        temporaryName = "." + name + ".batch-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
        temporary = folder->path + "/" + temporaryName;
        if (const int error = notePending(*folder, temporary))
            return fail(error, JournalRecovery::pendingPath(m_journal));
        fd = ::openat(at, temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } else if (scratch.empty()) {
        fd = createUnique(at, name, temporaryName);
        temporary = folder->path + "/" + temporaryName;
    } else {
        temporary = scratch;
        temporaryName = nameOf(scratch);
        if (folderOf(scratch) != folder->path) {
            temporaryFolder = openFolder(folderOf(scratch), false, path);
            if (!temporaryFolder)
                return false;
        }
        if (!m_journal.empty()) {
            if (const int error = notePending(*temporaryFolder, temporary))
                return fail(error, JournalRecovery::pendingPath(m_journal));
        }
        fd = createScratch(temporaryFolder->handle.fd(), temporaryName, temporary);
    }
    if (fd < 0)
        return fail(errno, path);
    const int injected = WriteCalls::injectedFault(WriteFault::Operation::Write, path);
    if (injected != 0)
        errno = injected;
    bool ok = injected == 0 && WriteCalls::writeAll(fd, bytes);
    // Start the write-out now, so that the blocks of the whole batch are placed before the
    // first fsync commits them together.
    ok = ok && ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0;
    ok = ok && ::fchmod(fd, existed ? (old.st_mode & 07777) : AtomicFileBatch::modeForNewFiles()) == 0;
    const int error = ok ? 0 : (errno != 0 ? errno : EIO);
    const bool closed = ::close(fd) == 0;
    if (!ok || !closed) {
        const int cause = ok ? errno : error;
        ::unlinkat(temporaryFolder->handle.fd(), temporaryName.c_str(), 0);
        return fail(cause, path);
    }
    m_staged.push_back({temporaryFolder, temporaryName, folder, name, temporary, path});
    return true;
}

bool AtomicFileBatch::isScratchName(std::string_view name)
{
    if (name.size() < 2 || name.front() != '.')
        return false;
    name.remove_prefix(name.find_first_not_of('.'));
    const std::size_t dot = name.find('.');
    return dot != std::string_view::npos && dot > 0 && dot + 1 < name.size();
}

bool AtomicFileBatch::syncFile(const std::string& path)
{
    const int error = WriteCalls::syncFile(path);
    errno = error;
    return error == 0;
}

bool AtomicFileBatch::stageRemoval(const std::string& givenPath)
{
    const HeldFolder* held = heldFolder();
    const bool inHeld = held && held->contains(folderOf(normalized(givenPath)));
    std::string path = inHeld ? normalized(givenPath) : std::string();
    if (!inHeld && !resolveTarget(givenPath, path))
        return fail(0, givenPath);
    if (!m_journal.empty() && !journaled(path))
        return fail(EINVAL, path);
    if (!journalIsFree())
        return false;
    const FolderRef folder = openFolder(folderOf(path), false, path);
    // A folder that is not there holds nothing to remove.
    if (!folder && m_failure.error == ENOENT) {
        m_failure = {};
        return true;
    }
    if (!folder)
        return false;
    const std::string name = nameOf(path);
    struct stat info {};
    if (::fstatat(folder->handle.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT || fail(errno, path);
    if (!m_journal.empty() && !sealable(*folder))
        return failForWantOfKey();
    if (S_ISDIR(info.st_mode))
        return fail(EISDIR, path);
    if (S_ISLNK(info.st_mode))
        return fail(ELOOP, path);
    if (isReadOnly(folder->handle.fd(), name, info))
        return fail((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? EACCES : errno, path);
    m_removals.push_back({folder, name, path});
    return true;
}

bool AtomicFileBatch::setJournal(const std::string& journalPath, const JournalScope& scope)
{
    if (!m_staged.empty() || !m_removals.empty() || journalPath.empty())
        return false;
    m_journal = journalPath;
    m_scope = scope;
    m_journalFolder = nullptr;
    m_journalDurable = false;
    m_journalChecked = false;
    m_pendingNoted = false;
    m_pendingPlaces.clear();
    return true;
}

bool AtomicFileBatch::journalIsFree()
{
    if (m_journal.empty() || m_journalChecked)
        return true;
    m_journalFolder = openFolder(folderOf(m_journal), false, m_journal);
    if (!m_journalFolder)
        return false;
    // A journal (or a list of temporaries) that stands belongs to a batch still to be finished:
    // one more batch beside it could only lose it, or have its own lost.
    for (const std::string& path : {m_journal, JournalRecovery::pendingPath(m_journal)}) {
        struct stat info {};
        if (::fstatat(m_journalFolder->handle.fd(), nameOf(path).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
            return fail(EEXIST, m_journal);
        if (errno != ENOENT)
            return fail(errno, m_journal);
    }
    m_journalChecked = true;
    return true;
}

bool AtomicFileBatch::journaled(std::string& path) const
{
    path = JournalPathRule::plain(path);
    return JournalPathRule(m_scope).allowsTarget(path);
}

std::string AtomicFileBatch::placeOutside(const Folder& folder) const
{
    const std::string place = folder.handle.place();
    if (place.empty())
        return {};
    const std::string scopePlace = m_scope.held ? m_scope.held->folder().place() : Paths::physical(m_scope.folder);
    if (!scopePlace.empty() && Paths::isAtOrBelow(place, scopePlace))
        return {};
    // Beside one of the scope's files by its text too: a link into that folder stays out.
    for (const std::string& file : m_scope.files) {
        if (folder.path == folderOf(file) && place == Paths::physical(folderOf(file)))
            return {};
    }
    return place;
}

bool AtomicFileBatch::sealable(const Folder& folder) const
{
    return !m_scope.key.empty() || placeOutside(folder).empty();
}

int AtomicFileBatch::notePending(const Folder& folder, const std::string& temporary)
{
    const auto sealed = [this](const std::string& line) {
        const std::string seal = JournalKey::seal(m_scope.key, line);
        return line + (seal.empty() ? "" : "\t" + seal + "\t" + JournalKey::idOf(m_scope.key)) + "\n";
    };
    std::string text;
    // Where a folder behind a link leading out lies, as the journal names it: the recovery
    // removes the temporaries there only while it does.
    if (m_pendingPlaces.count(folder.path) == 0) {
        const std::string place = placeOutside(folder);
        if (!place.empty())
            text += sealed("P\t" + folder.path + "\t" + place);
    }
    text += sealed("T\t" + temporary);
    const std::string pending = JournalRecovery::pendingPath(m_journal);
    const int error = appendText(m_journalFolder->handle.fd(), nameOf(pending), pending, text);
    if (error == 0)
        m_pendingPlaces.insert(folder.path);
    m_pendingNoted = m_pendingNoted || error == 0;
    return error;
}

std::string AtomicFileBatch::journalText() const
{
    std::string text;
    std::map<std::string, const Folder*> folders;
    for (const Staged& staged : m_staged) {
        text += "R\t" + staged.temporary + "\t" + staged.target + "\n";
        folders.emplace(staged.folder->path, staged.folder.get());
    }
    for (const Removal& removal : m_removals) {
        text += "D\t" + removal.path + "\n";
        folders.emplace(removal.folder->path, removal.folder.get());
    }
    // Where a folder behind a link leading out lies: the recovery acts there only while it does.
    for (const auto& [path, folder] : folders) {
        const std::string place = placeOutside(*folder);
        if (!place.empty())
            text += "P\t" + path + "\t" + place + "\n";
    }
    const std::string seal = JournalKey::seal(m_scope.key, text);
    if (!seal.empty())
        text += "S\t" + seal + "\t" + JournalKey::idOf(m_scope.key) + "\n";
    return text + "END\n";
}

AtomicFileBatch::JournalWritten AtomicFileBatch::writeJournal()
{
    const std::string text = journalText();
    const std::string unfinished = JournalRecovery::unfinishedPath(m_journal);
    const int folder = m_journalFolder->handle.fd();
    const std::string unfinishedName = nameOf(unfinished);
    // Whatever stands at the name (a killed writer's, or a link planted there) goes first; the
    // journal is then made new, never written through a link.
    if (const int error = WriteCalls::removeFileAt(folder, unfinishedName, unfinished))
        return {error, false};
    if (const int injected = WriteCalls::injectedFault(WriteFault::Operation::ReadOnlyDisk, unfinished))
        return {injected, false};
    const int fd = ::openat(folder, unfinishedName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return {errno, false};
    int error = WriteCalls::writeAll(fd, text) ? 0 : errno;
    WriteCalls::step("journal", 0);
    // Through the sync seam like every other fsync, so that tests see the journal made durable.
    if (error == 0)
        error = WriteCalls::sync(fd, unfinished, false);
    const int closeError = ::close(fd) == 0 ? 0 : errno;
    if (error == 0)
        error = closeError;
    // The rename is the moment the batch becomes certain to happen; never over a journal that
    // stands, whose batch would be lost.
    if (error == 0)
        error = WriteCalls::renameWithoutReplacingAt(folder, unfinishedName, nameOf(m_journal));
    if (error != 0) {
        ::unlinkat(folder, unfinishedName.c_str(), 0);
        return {error, false};
    }
    return {WriteCalls::syncFolderAt(folder, m_journalFolder->path), true};
}

namespace {

// Replaces and removes the batch's targets through their folders; 0 or the error of the failing
// call.
int moveOver(const FolderHandle& from, const std::string& fromName, const FolderHandle& to, const std::string& toName,
             const std::string& folderPath, const std::string& path)
{
    if (const int refused = WriteCalls::unwritableForTesting(folderPath))
        return refused;
    if (const int injected = WriteCalls::injectedFault(AtomicFileBatch::WriteFault::Operation::Rename, path))
        return injected;
    return ::renameat(from.fd(), fromName.c_str(), to.fd(), toName.c_str()) == 0 ? 0 : errno;
}

int removeTarget(const FolderHandle& folder, const std::string& name, const std::string& folderPath,
                 const std::string& path)
{
    if (const int refused = WriteCalls::unwritableForTesting(folderPath))
        return refused;
    return WriteCalls::removeFileAt(folder.fd(), name, path);
}

} // namespace

bool AtomicFileBatch::commitJournaled()
{
    // A batch that staged nothing has not looked at its journal's folder yet.
    if (!journalIsFree()) {
        discard();
        return false;
    }
    if (!syncStaged())
        return false;
    const JournalWritten written = writeJournal();
    if (!written.inPlace) {
        fail(written.error, m_journal);
        discard();
        return false;
    }
    m_journalDurable = true;
    bool ok = written.error == 0 || fail(written.error, m_journal);
    if (ok) {
        std::map<std::string, FolderRef> folders;
        for (std::size_t i = 0; i < m_staged.size(); ++i) {
            const Staged& staged = m_staged[i];
            ok = noted(moveOver(staged.temporaryFolder->handle, staged.temporaryName, staged.folder->handle, staged.name,
                                staged.folder->path, staged.target),
                       ok, staged.target);
            folders.emplace(staged.folder->path, staged.folder);
            WriteCalls::step("replaced", static_cast<int>(i) + 1);
        }
        for (const Removal& removal : m_removals) {
            ok = noted(removeTarget(removal.folder->handle, removal.name, removal.folder->path, removal.path), ok,
                       removal.path);
            folders.emplace(removal.folder->path, removal.folder);
        }
        for (const auto& [path, folder] : folders)
            ok = noted(WriteCalls::syncFolderAt(folder->handle.fd(), path), ok, path);
    }
    m_staged.clear();
    m_removals.clear();
    if (!ok) {
        // Rolled forward at once, as the next recovery would: a step that failed once may well
        // succeed now, and a batch that is then complete and durable is no failure.
        if (JournalRecovery(m_journal, m_scope).finishOwn().outcome != Recovery::Outcome::Done)
            return false;
        m_failure = {};
        return true;
    }
    WriteCalls::step("done", 0);
    const int folder = m_journalFolder->handle.fd();
    WriteCalls::removeFileAt(folder, nameOf(m_journal), m_journal);
    const std::string pending = JournalRecovery::pendingPath(m_journal);
    WriteCalls::removeFileAt(folder, nameOf(pending), pending);
    WriteCalls::syncFolderAt(folder, m_journalFolder->path);
    return true;
}

AtomicFileBatch::Recovery AtomicFileBatch::recover(const std::string& journalPath, const JournalScope& scope)
{
    return JournalRecovery(journalPath, scope).recover();
}

void AtomicFileBatch::confineLinksTo(const std::string& folder, std::function<void(const std::string&)> onRefusal)
{
    LinkConfinement& confinement = linkConfinement();
    std::lock_guard lock(confinement.mutex);
    confinement.folder = normalized(folder);
    confinement.onRefusal = std::move(onRefusal);
}

bool AtomicFileBatch::resolveTarget(const std::string& givenPath, std::string& path)
{
    path = followLinks(givenPath);
    if (path == givenPath)
        return true;
    LinkConfinement& confinement = linkConfinement();
    std::string folder;
    std::function<void(const std::string&)> onRefusal;
    {
        std::lock_guard lock(confinement.mutex);
        folder = confinement.folder;
        onRefusal = confinement.onRefusal;
    }
    if (folder.empty() || !JournalPathRule::isBelow(normalized(givenPath), folder) || endsInside(path, folder))
        return true;
    if (onRefusal)
        onRefusal(givenPath);
    return false;
}

mode_t AtomicFileBatch::modeForNewFiles()
{
    // Without /proc the umask cannot be read safely: a new file is then its owner's alone.
    mode_t mask = 0077;
    readUmask(mask);
    return 0666 & ~mask;
}

bool AtomicFileBatch::commitWithoutSync()
{
    for (std::size_t i = 0; i < m_staged.size(); ++i) {
        const Staged& staged = m_staged[i];
        if (const int error = moveOver(staged.temporaryFolder->handle, staged.temporaryName, staged.folder->handle,
                                       staged.name, staged.folder->path, staged.target)) {
            fail(error, staged.target);
            m_staged.erase(m_staged.begin(), m_staged.begin() + static_cast<std::ptrdiff_t>(i));
            discard();
            return false;
        }
    }
    m_staged.clear();
    bool removed = true;
    for (const Removal& removal : m_removals)
        removed = noted(WriteCalls::removeFileAt(removal.folder->handle.fd(), removal.name, removal.path), removed,
                        removal.path);
    m_removals.clear();
    return removed;
}

bool AtomicFileBatch::commit()
{
    if (!m_journal.empty())
        return commitJournaled();
    // The first fsync commits the journal with the placement of every staged file's data;
    // the others then find theirs already on disk.
    if (!syncStaged())
        return false;
    // A rename is durable only once its folder is.
    std::map<std::string, FolderRef> folders;
    for (const Staged& staged : m_staged)
        folders.emplace(staged.folder->path, staged.folder);
    for (const Removal& removal : m_removals)
        folders.emplace(removal.folder->path, removal.folder);
    if (!commitWithoutSync())
        return false;
    bool ok = true;
    for (const auto& [path, folder] : folders)
        ok = noted(WriteCalls::syncFolderAt(folder->handle.fd(), path), ok, path);
    return ok;
}

bool AtomicFileBatch::syncStaged()
{
    for (const Staged& staged : m_staged) {
        int error = WriteCalls::injectedFault(WriteFault::Operation::Sync, staged.target);
        if (error == 0) {
            const int fd = ::openat(staged.temporaryFolder->handle.fd(), staged.temporaryName.c_str(),
                                    O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            error = fd < 0 ? errno : WriteCalls::sync(fd, staged.temporary, false);
            if (fd >= 0 && ::close(fd) != 0 && error == 0)
                error = errno;
        }
        if (error != 0) {
            fail(error, staged.target);
            discard();
            return false;
        }
    }
    return true;
}

bool AtomicFileBatch::noted(int stepError, bool allDone, const std::string& path)
{
    // The first failing step of the call names the cause.
    if (stepError != 0 && allDone)
        fail(stepError, path);
    return stepError == 0 && allDone;
}

void AtomicFileBatch::discard()
{
    for (const Staged& staged : m_staged)
        ::unlinkat(staged.temporaryFolder->handle.fd(), staged.temporaryName.c_str(), 0);
    m_staged.clear();
    m_removals.clear();
    // Only the list this batch began: one that stood before belongs to a batch still to be finished.
    if (!m_journal.empty() && !m_journalDurable && m_pendingNoted && m_journalFolder) {
        const std::string pending = JournalRecovery::pendingPath(m_journal);
        WriteCalls::removeFileAt(m_journalFolder->handle.fd(), nameOf(pending), pending);
    }
    m_pendingNoted = false;
}

} // namespace platform
