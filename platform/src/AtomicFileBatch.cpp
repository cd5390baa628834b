#include "platform/AtomicFileBatch.h"

#include "platform/Paths.h"

#include "platform/JournalKey.h"

#include "JournalPathRule.h"
#include "WriteCalls.h"
#include "platform/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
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

std::atomic<AtomicFileBatch::SyncHook> g_syncHook{nullptr};

bool synced(int fd, const std::string& path, bool isFolder)
{
    const bool ok = ::fsync(fd) == 0;
    const int error = errno;
    if (::close(fd) != 0 || !ok) {
        if (!ok)
            errno = error; // the fsync's cause, not the close's
        return false;
    }
    if (const AtomicFileBatch::SyncHook hook = g_syncHook.load())
        hook(path, isFolder);
    return true;
}

bool syncPath(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd >= 0 && synced(fd, path, false);
}

std::atomic<AtomicFileBatch::StepHook> g_stepHook{nullptr};

void step(const char* name, int k)
{
    if (const AtomicFileBatch::StepHook hook = g_stepHook.load())
        hook(name, k);
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

struct UnwritableForTesting {
    std::mutex mutex;
    std::string folder;
};

UnwritableForTesting& unwritableForTesting()
{
    static UnwritableForTesting unwritable;
    return unwritable;
}

bool writableForTesting(const std::string& path)
{
    UnwritableForTesting& unwritable = unwritableForTesting();
    std::lock_guard lock(unwritable.mutex);
    if (unwritable.folder.empty() || folderOf(path) != unwritable.folder)
        return true;
    errno = EPERM;
    return false;
}

// Replaces and removes the batch's targets.
bool moveOver(const std::string& from, const std::string& to)
{
    return writableForTesting(to) && ::rename(from.c_str(), to.c_str()) == 0;
}

bool syncFolder(const std::string& folder)
{
    if (const int injected = WriteCalls::injectedFault(AtomicFileBatch::WriteFault::Operation::SyncFolder, folder)) {
        errno = injected;
        return false;
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 && synced(fd, folder, true);
}

bool appendText(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = WriteCalls::writeAll(fd, text);
    return ::close(fd) == 0 && ok;
}

bool removeFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool removeTarget(const std::string& path)
{
    return writableForTesting(path) && removeFile(path);
}

std::vector<std::string> fieldsOf(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// The lines of a journal or of its list of temporaries, read as every data file is read: a file
// that is not there has none; false when one is there but is no regular file within WholeFile's
// limit (a FIFO would block the open, a device would never end) or cannot be read.
bool readLines(const std::string& path, std::vector<std::string>& lines)
{
    lines.clear();
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    WholeFile file;
    if (!file.read(path))
        return false;
    std::string_view bytes = file.bytes();
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        lines.emplace_back(bytes.substr(0, end));
        if (end == std::string_view::npos)
            break;
        bytes.remove_prefix(end + 1);
    }
    return true;
}

std::string pendingPath(const std::string& journal)
{
    return journal + ".pending";
}

std::string unfinishedPath(const std::string& journal)
{
    return journal + ".new";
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


// A path whose folder lies, every link followed, outside the place of the scope's folder and of
// its files' folders: a link on the way leads out. Not so where the folder is not there (nothing
// in it to act on).
bool leadsOut(const std::string& path, const JournalPathRule& rule)
{
    const std::string folder = Paths::physical(folderOf(path));
    if (folder.empty())
        return false;
    const std::string place = Paths::physical(rule.folder());
    if (!place.empty() && Paths::isAtOrBelow(folder, place))
        return false;
    // Beside one of the scope's files by its text too: a link into that folder stays out.
    for (const std::string& file : rule.files()) {
        if (folderOf(path) == folderOf(file) && folder == Paths::physical(folderOf(file)))
            return false;
    }
    return true;
}

// What a journal (or a list of temporaries) is to its recovery.
enum class Verdict {
    Inside,     // every line within the rule: carried out
    KeyMissing, // within the rule but for lines that need a seal under a key not at hand
    Foreign,    // a line outside the rule, or a seal that is not ours: set aside
};

bool isHex(std::string_view text, std::size_t length)
{
    if (text.size() != length)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

enum class Seal { None, Ours, NotAtHand, Wrong };

// The seal fields[at] (and the key's identifier fields[at + 1], where written) over text: ours,
// made with a key not at hand (there is none, or the identifier is another key's), or wrong.
// A seal without identifier (as earlier versions wrote it) is wrong under any key at hand.
Seal sealOf(const std::vector<std::string>& fields, std::size_t at, std::string_view text, const std::string& key)
{
    if (fields.size() <= at)
        return Seal::None;
    const bool withId = fields.size() == at + 2;
    if (fields.size() > at + 2 || !isHex(fields[at], 64) || (withId && !isHex(fields[at + 1], 16)))
        return Seal::Wrong;
    if (key.empty() || (withId && fields[at + 1] != JournalKey::idOf(key)))
        return Seal::NotAtHand;
    return fields[at] == JournalKey::seal(key, text) ? Seal::Ours : Seal::Wrong;
}

// A line within the rule but for leading out: carried out under our seal, waits for a seal whose
// key is not at hand, anything else is foreign.
Verdict verdictOf(bool within, bool needsSeal, Seal seal)
{
    if (!within || (needsSeal && seal != Seal::Ours && seal != Seal::NotAtHand))
        return Verdict::Foreign;
    return needsSeal && seal == Seal::NotAtHand ? Verdict::KeyMissing : Verdict::Inside;
}

// The worse of two verdicts: one foreign line makes the whole foreign.
Verdict worse(Verdict a, Verdict b)
{
    return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

// Every line of a complete journal replaces or removes a file within the rule; one that acts
// through a link leading out only when the journal carries the seal of our key ("S" before "END").
Verdict journalVerdict(const std::vector<std::string>& journal, const JournalPathRule& rule, const std::string& key)
{
    if (journal.empty() || journal.back() != "END")
        return Verdict::Foreign;
    std::size_t end = journal.size() - 1;
    Seal seal = Seal::None;
    if (end > 0 && journal[end - 1].rfind("S\t", 0) == 0) {
        --end;
        std::string text;
        for (std::size_t i = 0; i < end; ++i)
            text += journal[i] + "\n";
        seal = sealOf(fieldsOf(journal[end]), 1, text, key);
    }
    Verdict verdict = Verdict::Inside;
    for (std::size_t i = 0; i < end; ++i) {
        const std::vector<std::string> fields = fieldsOf(journal[i]);
        if (fields.size() == 3 && fields[0] == "R") {
            const bool within = rule.allowsTarget(fields[2]) && JournalPathRule::allowsTemporary(fields[1], fields[2])
                && JournalPathRule::holdsAtMostAFile(fields[1]) && JournalPathRule::holdsAtMostAFile(fields[2]);
            verdict = worse(verdict, verdictOf(within, within && leadsOut(fields[2], rule), seal));
        } else if (fields.size() == 2 && fields[0] == "D") {
            const bool within = rule.allowsTarget(fields[1]) && JournalPathRule::holdsAtMostAFile(fields[1]);
            verdict = worse(verdict, verdictOf(within, within && leadsOut(fields[1], rule), seal));
        } else {
            return Verdict::Foreign;
        }
    }
    return verdict;
}

// Each temporary of the list likewise; one behind a link leading out carries its own seal.
Verdict pendingVerdict(const std::vector<std::string>& pending, const JournalPathRule& rule, const std::string& key)
{
    Verdict verdict = Verdict::Inside;
    for (const std::string& line : pending) {
        const std::vector<std::string> fields = fieldsOf(line);
        if (fields.size() < 2 || fields.size() > 4 || fields[0] != "T")
            return Verdict::Foreign;
        const bool within = rule.allowsPendingTemporary(fields[1]) && JournalPathRule::holdsAtMostAFile(fields[1]);
        const Seal seal = sealOf(fields, 2, "T\t" + fields[1], key);
        verdict = worse(verdict, verdictOf(within, within && leadsOut(fields[1], rule), seal));
    }
    return verdict;
}

// Renames, never over another file.
bool renameToFreeName(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    // A file system without RENAME_NOREPLACE: a hard link is never made over another file either.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

// Moves a file out of the way under a free name of its own ("….rejected", "….rejected-2", …);
// empty when it cannot be moved, so that it stays where it is.
std::string setAside(const std::string& path)
{
    for (int n = 1; n <= 1000; ++n) {
        const std::string aside = path + ".rejected" + (n == 1 ? std::string() : "-" + std::to_string(n));
        if (renameToFreeName(path, aside))
            return aside;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

// Finishes a journal the batch itself wrote (or one found within its scope): every step that
// can be done is done; one that fails leaves the journal and the temporaries for the next try.
AtomicFileBatch::Recovery finishJournal(const std::string& journalPath, const std::vector<std::string>& journal,
                                        const std::vector<std::string>& pending)
{
    AtomicFileBatch::Recovery result;
    if (!journal.empty() && journal.back() == "END") {
        std::set<std::string> folders;
        for (const std::string& line : journal) {
            const std::vector<std::string> fields = fieldsOf(line);
            std::string failedIn;
            if (fields.size() == 3 && fields[0] == "R") {
                // A temporary already moved in its place is gone.
                struct stat info {};
                if (::lstat(fields[1].c_str(), &info) == 0 && !moveOver(fields[1], fields[2]))
                    failedIn = folderOf(fields[2]);
                folders.insert(folderOf(fields[2]));
            } else if (fields.size() == 2 && fields[0] == "D") {
                if (!removeTarget(fields[1]))
                    failedIn = folderOf(fields[1]);
                folders.insert(folderOf(fields[1]));
            }
            if (!failedIn.empty() && result.outcome == AtomicFileBatch::Recovery::Outcome::Done)
                result = {AtomicFileBatch::Recovery::Outcome::Failed, failedIn};
        }
        for (const std::string& folder : folders)
            syncFolder(folder);
        if (result.outcome != AtomicFileBatch::Recovery::Outcome::Done)
            return result;
    } else {
        // The journal never became durable: nothing was replaced, the temporaries go.
        for (const std::string& line : pending) {
            const std::vector<std::string> fields = fieldsOf(line);
            if (fields.size() >= 2 && fields[0] == "T")
                removeFile(fields[1]);
        }
    }
    if (!removeFile(journalPath))
        return {AtomicFileBatch::Recovery::Outcome::Failed, folderOf(journalPath)};
    removeFile(unfinishedPath(journalPath));
    removeFile(pendingPath(journalPath));
    // Also with nothing left: the end of the last batch (its journal removed) becomes durable
    // here, and a folder that cannot be synced now will not take the next batch either.
    if (!syncFolder(folderOf(journalPath)))
        return {AtomicFileBatch::Recovery::Outcome::Failed, folderOf(journalPath), false, errno != 0 ? errno : EIO};
    return result;
}

// Finishes the batch's own journal, as it stands on disk.
AtomicFileBatch::Recovery finishOwnJournal(const std::string& journalPath)
{
    std::vector<std::string> journal;
    std::vector<std::string> pending;
    readLines(journalPath, journal);
    readLines(pendingPath(journalPath), pending);
    return finishJournal(journalPath, journal, pending);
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
    g_stepHook = hook;
}

void AtomicFileBatch::setUnwritableFolderForTesting(const std::string& folder)
{
    UnwritableForTesting& unwritable = unwritableForTesting();
    std::lock_guard lock(unwritable.mutex);
    unwritable.folder = folder;
}

void AtomicFileBatch::setSyncHookForTesting(SyncHook hook)
{
    g_syncHook = hook;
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
        if (!notePending(temporary))
            return fail(errno, pendingPath(m_journal));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } else if (temporary.empty()) {
        temporary = folder + "/." + name + ".XXXXXX";
        fd = ::mkstemp(temporary.data());
    } else {
        if (!m_journal.empty() && !notePending(temporary))
            return fail(errno, pendingPath(m_journal));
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
    return syncPath(path);
}

bool AtomicFileBatch::stageRemoval(const std::string& givenPath)
{
    std::string path;
    if (!resolveTarget(givenPath, path))
        return fail(0, givenPath);
    if (!m_journal.empty() && !journaled(path))
        return fail(EINVAL, path);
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
    return true;
}

bool AtomicFileBatch::journaled(std::string& path) const
{
    path = JournalPathRule::plain(path);
    return JournalPathRule(m_scope).allowsTarget(path);
}

bool AtomicFileBatch::sealable(const std::string& path) const
{
    return !m_scope.key.empty() || !leadsOut(path, JournalPathRule(m_scope));
}

bool AtomicFileBatch::notePending(const std::string& temporary)
{
    const std::string line = "T\t" + temporary;
    const std::string seal = JournalKey::seal(m_scope.key, line);
    return appendText(pendingPath(m_journal),
                      line + (seal.empty() ? "" : "\t" + seal + "\t" + JournalKey::idOf(m_scope.key)) + "\n");
}

bool AtomicFileBatch::writeJournal()
{
    std::string text;
    for (const Staged& staged : m_staged)
        text += "R\t" + staged.temporary + "\t" + staged.target + "\n";
    for (const std::string& removal : m_removals)
        text += "D\t" + removal + "\n";
    const std::string seal = JournalKey::seal(m_scope.key, text);
    if (!seal.empty())
        text += "S\t" + seal + "\t" + JournalKey::idOf(m_scope.key) + "\n";
    text += "END\n";
    const std::string unfinished = unfinishedPath(m_journal);
    const int fd = ::open(unfinished.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = WriteCalls::writeAll(fd, text);
    step("journal", 0);
    // Through the sync seam like every other fsync, so that tests see the journal made durable.
    if (ok)
        ok = synced(fd, unfinished, false);
    else
        ::close(fd);
    // The rename is the moment the batch becomes certain to happen.
    ok = ok && ::rename(unfinished.c_str(), m_journal.c_str()) == 0 && syncFolder(folderOf(m_journal));
    if (!ok)
        ::unlink(unfinished.c_str());
    return ok;
}

bool AtomicFileBatch::commitJournaled()
{
    if (!syncStaged())
        return false;
    if (!writeJournal()) {
        fail(errno != 0 ? errno : EIO, m_journal);
        // Whether the rename reached the disk is unknown: let recovery decide from what is there.
        if (::access(m_journal.c_str(), F_OK) == 0) {
            m_staged.clear();
            m_removals.clear();
            finishOwnJournal(m_journal);
            return false;
        }
        discard();
        return false;
    }
    m_journalDurable = true;
    std::set<std::string> folders;
    bool ok = true;
    for (std::size_t i = 0; i < m_staged.size(); ++i) {
        ok = noted(moveOver(m_staged[i].temporary, m_staged[i].target), ok, m_staged[i].target);
        folders.insert(folderOf(m_staged[i].target));
        step("replaced", static_cast<int>(i) + 1);
    }
    for (const std::string& removal : m_removals) {
        ok = noted(removeTarget(removal), ok, removal);
        folders.insert(folderOf(removal));
    }
    for (const std::string& folder : folders)
        ok = noted(syncFolder(folder), ok, folder);
    m_staged.clear();
    m_removals.clear();
    if (!ok) {
        finishOwnJournal(m_journal);
        return false;
    }
    step("done", 0);
    removeFile(m_journal);
    removeFile(pendingPath(m_journal));
    syncFolder(folderOf(m_journal));
    return true;
}

AtomicFileBatch::Recovery AtomicFileBatch::recover(const std::string& journalPath, const JournalScope& scope)
{
    const JournalPathRule rule(scope);
    std::vector<std::string> journal;
    std::vector<std::string> pending;
    struct stat info {};
    const bool journalThere = ::lstat(journalPath.c_str(), &info) == 0;
    // A journal is only ever renamed into place complete: one without its end is no journal of ours.
    const Verdict verdict = journalThere
        ? (readLines(journalPath, journal) ? journalVerdict(journal, rule, scope.key) : Verdict::Foreign)
        : (readLines(pendingPath(journalPath), pending) ? pendingVerdict(pending, rule, scope.key) : Verdict::Foreign);
    if (verdict == Verdict::Inside)
        return finishJournal(journalPath, journal, pending);
    // Sealed with a key that is not at hand: what it names may be the user's own folder on another
    // disk, and nothing else can ever finish it; it waits, untouched, until that key is back.
    if (verdict == Verdict::KeyMissing)
        return {Recovery::Outcome::KeyMissing, journalThere ? journalPath : pendingPath(journalPath), true};
    const std::string journalAside = journalThere ? setAside(journalPath) : std::string();
    const std::string pendingAside = setAside(pendingPath(journalPath));
    const std::string& aside = journalThere ? journalAside : pendingAside;
    if (aside.empty())
        return {Recovery::Outcome::Refused, journalThere ? journalPath : pendingPath(journalPath), true};
    return {Recovery::Outcome::Refused, aside};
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
        if (::rename(m_staged[i].temporary.c_str(), m_staged[i].target.c_str()) != 0) {
            fail(errno, m_staged[i].target);
            m_staged.erase(m_staged.begin(), m_staged.begin() + static_cast<std::ptrdiff_t>(i));
            discard();
            return false;
        }
    }
    m_staged.clear();
    bool removed = true;
    for (const std::string& removal : m_removals)
        removed = noted(removeFile(removal), removed, removal);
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
        ok = noted(syncFolder(folder), ok, folder);
    return ok;
}

bool AtomicFileBatch::syncStaged()
{
    for (const Staged& staged : m_staged) {
        const int injected = WriteCalls::injectedFault(WriteFault::Operation::Sync, staged.target);
        if (injected != 0 || !syncFile(staged.temporary)) {
            fail(injected != 0 ? injected : errno, staged.target);
            discard();
            return false;
        }
    }
    return true;
}

bool AtomicFileBatch::noted(bool stepDone, bool allDone, const std::string& path)
{
    // The first failing step of the call names the cause.
    if (!stepDone && allDone)
        fail(errno != 0 ? errno : EIO, path);
    return stepDone && allDone;
}

void AtomicFileBatch::discard()
{
    for (const Staged& staged : m_staged)
        ::unlink(staged.temporary.c_str());
    m_staged.clear();
    m_removals.clear();
    if (!m_journal.empty() && !m_journalDurable)
        removeFile(pendingPath(m_journal));
}

} // namespace platform
