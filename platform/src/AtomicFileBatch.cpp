#include "platform/AtomicFileBatch.h"

#include "platform/Paths.h"

#include "platform/JournalKey.h"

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
bool isReadOnly(const std::string& path, const struct stat& info)
{
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// A prescribed scratch name is never followed: whatever stands there (a left-over file or a
// link planted in its place) is removed and the scratch file is created afresh.
int createScratch(const std::string& scratch)
{
    if (::unlink(scratch.c_str()) != 0 && errno != ENOENT)
        return -1;
    return ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

// Replaces and removes the batch's targets; 0 or the error of the failing call.
int moveOver(const std::string& from, const std::string& to)
{
    if (const int refused = WriteCalls::unwritableForTesting(folderOf(to)))
        return refused;
    if (const int injected = WriteCalls::injectedFault(AtomicFileBatch::WriteFault::Operation::Rename, to))
        return injected;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int removeTarget(const std::string& path)
{
    if (const int refused = WriteCalls::unwritableForTesting(folderOf(path)))
        return refused;
    return WriteCalls::removeFile(path);
}

// Appends to the list of temporaries, never through a link planted in its place.
int appendText(const std::string& path, const std::string& text)
{
    if (const int injected = WriteCalls::injectedFault(AtomicFileBatch::WriteFault::Operation::ReadOnlyDisk, path))
        return injected;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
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

// Where a folder lies, every link followed, when that is outside the place of the scope's folder
// and of its files' folders (a link on the way leads out); empty where it lies inside, and where
// the folder is not there (nothing in it to act on).
std::string placeOutside(const std::string& folder, const JournalPathRule& rule)
{
    const std::string place = Paths::physical(folder);
    if (place.empty())
        return {};
    const std::string scopePlace = Paths::physical(rule.folder());
    if (!scopePlace.empty() && Paths::isAtOrBelow(place, scopePlace))
        return {};
    // Beside one of the scope's files by its text too: a link into that folder stays out.
    for (const std::string& file : rule.files()) {
        if (folder == folderOf(file) && place == Paths::physical(folderOf(file)))
            return {};
    }
    return place;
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

AtomicFileBatch::~AtomicFileBatch()
{
    discard();
}

bool AtomicFileBatch::stage(const std::string& givenPath, std::string_view bytes, const std::string& scratch)
{
    std::string path;
    if (!resolveTarget(givenPath, path))
        return fail(0, givenPath);
    std::string temporary = scratch;
    if (!m_journal.empty() && !journaled(path))
        return fail(EINVAL, path);
    if (!m_journal.empty() && !sealable(path))
        return fail(ENOKEY, m_scope.keyFile);
    // A journal only ever names a file's own scratch sibling as its temporary.
    if (!m_journal.empty() && !temporary.empty()) {
        temporary = JournalPathRule::plain(temporary);
        if (!JournalPathRule::allowsTemporary(temporary, path))
            return fail(EINVAL, path);
    }
    if (!journalIsFree())
        return false;
    struct stat old {};
    const bool existed = ::stat(path.c_str(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
        return fail(EISDIR, path);
    // A file the user made read-only stays as it is: renaming over it would ignore that.
    if (existed && isReadOnly(path, old))
        return fail((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? EACCES : errno, path);
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    int fd = -1;
    if (temporary.empty() && !m_journal.empty()) {
        // Named before it exists, so the pending list knows it even if the process dies now.
        static std::atomic<unsigned> serial{0};
        temporary = folder + "/." + name + ".batch-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
        if (const int error = notePending(temporary))
            return fail(error, JournalRecovery::pendingPath(m_journal));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } else if (temporary.empty()) {
        temporary = folder + "/." + name + ".XXXXXX";
        fd = ::mkstemp(temporary.data());
    } else {
        if (!m_journal.empty()) {
            if (const int error = notePending(temporary))
                return fail(error, JournalRecovery::pendingPath(m_journal));
        }
        fd = createScratch(temporary);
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
        ::unlink(temporary.c_str());
        return fail(cause, path);
    }
    m_staged.push_back({std::move(temporary), path});
    return true;
}

bool AtomicFileBatch::syncFile(const std::string& path)
{
    const int error = WriteCalls::syncFile(path);
    errno = error;
    return error == 0;
}

bool AtomicFileBatch::stageRemoval(const std::string& givenPath)
{
    std::string path;
    if (!resolveTarget(givenPath, path))
        return fail(0, givenPath);
    if (!m_journal.empty() && !journaled(path))
        return fail(EINVAL, path);
    if (!journalIsFree())
        return false;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT || fail(errno, path);
    if (!m_journal.empty() && !sealable(path))
        return fail(ENOKEY, m_scope.keyFile);
    if (S_ISDIR(info.st_mode))
        return fail(EISDIR, path);
    if (isReadOnly(path, info))
        return fail((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? EACCES : errno, path);
    m_removals.push_back(path);
    return true;
}

bool AtomicFileBatch::setJournal(const std::string& journalPath, const JournalScope& scope)
{
    if (!m_staged.empty() || !m_removals.empty() || journalPath.empty())
        return false;
    m_journal = journalPath;
    m_scope = scope;
    m_journalDurable = false;
    m_journalChecked = false;
    m_pendingNoted = false;
    return true;
}

bool AtomicFileBatch::journalIsFree()
{
    if (m_journal.empty() || m_journalChecked)
        return true;
    // A journal (or a list of temporaries) that stands belongs to a batch still to be finished:
    // one more batch beside it could only lose it, or have its own lost.
    for (const std::string& path : {m_journal, JournalRecovery::pendingPath(m_journal)}) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0)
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

bool AtomicFileBatch::sealable(const std::string& path) const
{
    return !m_scope.key.empty() || placeOutside(folderOf(path), JournalPathRule(m_scope)).empty();
}

int AtomicFileBatch::notePending(const std::string& temporary)
{
    const std::string line = "T\t" + temporary;
    const std::string seal = JournalKey::seal(m_scope.key, line);
    const int error = appendText(JournalRecovery::pendingPath(m_journal),
                                 line + (seal.empty() ? "" : "\t" + seal + "\t" + JournalKey::idOf(m_scope.key)) + "\n");
    m_pendingNoted = m_pendingNoted || error == 0;
    return error;
}

std::string AtomicFileBatch::journalText() const
{
    std::string text;
    std::set<std::string> folders;
    for (const Staged& staged : m_staged) {
        text += "R\t" + staged.temporary + "\t" + staged.target + "\n";
        folders.insert(folderOf(staged.target));
    }
    for (const std::string& removal : m_removals) {
        text += "D\t" + removal + "\n";
        folders.insert(folderOf(removal));
    }
    // Where a folder behind a link leading out lies: the recovery acts there only while it does.
    const JournalPathRule rule(m_scope);
    for (const std::string& folder : folders) {
        const std::string place = placeOutside(folder, rule);
        if (!place.empty())
            text += "P\t" + folder + "\t" + place + "\n";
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
    // Whatever stands at the name (a killed writer's, or a link planted there) goes first; the
    // journal is then made new, never written through a link.
    if (const int error = WriteCalls::removeFile(unfinished))
        return {error, false};
    if (const int injected = WriteCalls::injectedFault(WriteFault::Operation::ReadOnlyDisk, unfinished))
        return {injected, false};
    const int fd = ::open(unfinished.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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
        error = WriteCalls::renameWithoutReplacing(unfinished, m_journal);
    if (error != 0) {
        ::unlink(unfinished.c_str());
        return {error, false};
    }
    return {WriteCalls::syncFolder(folderOf(m_journal)), true};
}

bool AtomicFileBatch::commitJournaled()
{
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
        std::set<std::string> folders;
        for (std::size_t i = 0; i < m_staged.size(); ++i) {
            ok = noted(moveOver(m_staged[i].temporary, m_staged[i].target), ok, m_staged[i].target);
            folders.insert(folderOf(m_staged[i].target));
            WriteCalls::step("replaced", static_cast<int>(i) + 1);
        }
        for (const std::string& removal : m_removals) {
            ok = noted(removeTarget(removal), ok, removal);
            folders.insert(folderOf(removal));
        }
        for (const std::string& folder : folders)
            ok = noted(WriteCalls::syncFolder(folder), ok, folder);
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
    WriteCalls::removeFile(m_journal);
    WriteCalls::removeFile(JournalRecovery::pendingPath(m_journal));
    WriteCalls::syncFolder(folderOf(m_journal));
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
        if (const int error = moveOver(m_staged[i].temporary, m_staged[i].target)) {
            fail(error, m_staged[i].target);
            m_staged.erase(m_staged.begin(), m_staged.begin() + static_cast<std::ptrdiff_t>(i));
            discard();
            return false;
        }
    }
    m_staged.clear();
    bool removed = true;
    for (const std::string& removal : m_removals)
        removed = noted(WriteCalls::removeFile(removal), removed, removal);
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
    std::set<std::string> folders;
    for (const Staged& staged : m_staged)
        folders.insert(folderOf(staged.target));
    for (const std::string& removal : m_removals)
        folders.insert(folderOf(removal));
    if (!commitWithoutSync())
        return false;
    bool ok = true;
    for (const std::string& folder : folders)
        ok = noted(WriteCalls::syncFolder(folder), ok, folder);
    return ok;
}

bool AtomicFileBatch::syncStaged()
{
    for (const Staged& staged : m_staged) {
        int error = WriteCalls::injectedFault(WriteFault::Operation::Sync, staged.target);
        if (error == 0)
            error = WriteCalls::syncFile(staged.temporary);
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
        ::unlink(staged.temporary.c_str());
    m_staged.clear();
    m_removals.clear();
    // Only the list this batch began: one that stood before belongs to a batch still to be finished.
    if (!m_journal.empty() && !m_journalDurable && m_pendingNoted)
        WriteCalls::removeFile(JournalRecovery::pendingPath(m_journal));
    m_pendingNoted = false;
}

} // namespace platform
