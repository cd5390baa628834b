#include "JournalRecovery.h"

#include "WriteCalls.h"

#include "platform/Descriptor.h"
#include "platform/JournalKey.h"
#include "platform/WholeFile.h"

#include <fcntl.h>

#include <sys/stat.h>

#include <cerrno>
#include <set>

namespace platform {
namespace {

using Recovery = AtomicFileBatch::Recovery;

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

// The folder part of a path ("." for a name alone: a journal's path need not be absolute).
std::string folderOf(const std::string& path)
{
    const std::string_view folder = JournalPathRule::folderOf(path);
    return folder.empty() ? std::string(".") : std::string(folder);
}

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

// The first failing step of a recovery names where it failed, and why.
void noteFailure(Recovery& result, const std::string& folder, int error, bool syncFailed)
{
    if (result.outcome == Recovery::Outcome::Done)
        result = {Recovery::Outcome::Failed, folder, false, error, syncFailed};
}

} // namespace

JournalRecovery::JournalRecovery(std::string journalPath, const AtomicFileBatch::JournalScope& scope)
    : m_journal(std::move(journalPath))
    , m_key(scope.key)
    , m_rule(scope)
    , m_folders(m_rule, scope.held)
    , m_held(scope.held)
{
}

bool JournalRecovery::journalFolderOpen()
{
    if (!m_journalFolderTried) {
        m_journalFolderTried = true;
        const std::string folder = folderOf(m_journal);
        if (m_held && m_held->isOpen() && m_held->contains(folder))
            m_journalFolder = m_held->folderAt(folder, false);
        else
            m_journalFolder = FolderHandle::open(folder);
    }
    return m_journalFolder.isOpen();
}

bool JournalRecovery::isThere(const std::string& name) const
{
    struct stat info {};
    return ::fstatat(m_journalFolder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Read as every data file is read, opened without following a link and without waiting on a FIFO
// (a link to a device would never end).
bool JournalRecovery::readLines(const std::string& name, std::vector<std::string>& lines)
{
    lines.clear();
    struct stat info {};
    if (::fstatat(m_journalFolder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    const Descriptor fd(::openat(m_journalFolder.fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    WholeFile file;
    if (fd.get() < 0 || !file.read(fd.get()))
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

// Under "….rejected", "….rejected-2", …; empty when it cannot be moved, so that it stays where it is.
std::string JournalRecovery::setAside(const std::string& path)
{
    if (!journalFolderOpen())
        return {};
    const std::string name(JournalPathRule::nameOf(path));
    for (int n = 1; n <= 1000; ++n) {
        std::string suffix = ".rejected";
        if (n > 1)
            suffix.append("-").append(std::to_string(n));
        const int error = WriteCalls::renameWithoutReplacingAt(m_journalFolder.fd(), name, name + suffix);
        if (error == 0)
            return path + suffix;
        if (error != EEXIST)
            return {};
    }
    return {};
}

std::string JournalRecovery::pendingPath(const std::string& journal)
{
    return journal + ".pending";
}

std::string JournalRecovery::unfinishedPath(const std::string& journal)
{
    return journal + ".new";
}

Recovery JournalRecovery::recover()
{
    const Verdict verdict = judge();
    if (verdict == Verdict::Inside)
        return finish();
    // Sealed with a key that is not at hand: what it names may be the user's own folder on another
    // disk, and nothing else can ever finish it; it waits, untouched, until that key is back.
    if (verdict == Verdict::KeyMissing)
        return {Recovery::Outcome::KeyMissing, m_journalThere ? m_journal : pendingPath(m_journal), true};
    const std::string journalAside = m_journalThere ? setAside(m_journal) : std::string();
    const std::string pendingAside = setAside(pendingPath(m_journal));
    const std::string& aside = m_journalThere ? journalAside : pendingAside;
    if (aside.empty())
        return {Recovery::Outcome::Refused, m_journalThere ? m_journal : pendingPath(m_journal), true};
    return {Recovery::Outcome::Refused, aside};
}

Recovery JournalRecovery::finishOwn()
{
    if (judge() == Verdict::Inside)
        return finish();
    return {Recovery::Outcome::Failed, folderOf(m_journal)};
}

JournalRecovery::Verdict JournalRecovery::judge()
{
    // No folder, no journal: nothing there to judge (the caller finds out at its end).
    if (!journalFolderOpen())
        return Verdict::Inside;
    const std::string name(JournalPathRule::nameOf(m_journal));
    m_journalThere = isThere(name);
    // A journal is only ever renamed into place complete: one without its end is no journal of ours.
    if (m_journalThere)
        return readLines(name, m_lines) ? judgeJournal() : Verdict::Foreign;
    return readLines(name + ".pending", m_pending) ? judgePending() : Verdict::Foreign;
}

// The seal fields[at] (and the key's identifier fields[at + 1], where written) over text: ours,
// made with a key not at hand (there is none, or the identifier is another key's), or wrong.
// A seal without identifier (as earlier versions wrote it) is wrong under any key at hand.
JournalRecovery::Seal JournalRecovery::sealOf(const std::vector<std::string>& fields, std::size_t at,
                                              const std::string& text) const
{
    if (fields.size() <= at)
        return Seal::None;
    const bool withId = fields.size() == at + 2;
    if (fields.size() > at + 2 || !isHex(fields[at], 64) || (withId && !isHex(fields[at + 1], 16)))
        return Seal::Wrong;
    if (m_key.empty() || (withId && fields[at + 1] != JournalKey::idOf(m_key)))
        return Seal::NotAtHand;
    return fields[at] == JournalKey::seal(m_key, text) ? Seal::Ours : Seal::Wrong;
}

// A line within the rule is carried out where its folder lies in the scope's place. Behind a link
// leading out it needs our seal (one under a key not at hand waits for it), and the place the
// journal bound the folder to: without one (the folder lay inside when the journal was written,
// or an earlier version wrote it) the link may lead anywhere by now.
JournalRecovery::Verdict JournalRecovery::judgeLine(bool within, const std::string& folder, Seal seal)
{
    if (!within)
        return Verdict::Foreign;
    const JournalFolders::Folder& opened = m_folders.folder(folder);
    if (!opened.leadsOut)
        return Verdict::Inside;
    if (seal == Seal::NotAtHand)
        return Verdict::KeyMissing;
    if (seal != Seal::Ours)
        return Verdict::Foreign;
    const auto bound = m_places.find(folder);
    return bound != m_places.end() && bound->second == opened.place ? Verdict::Inside : Verdict::Foreign;
}

namespace {

// The worse of two verdicts: one foreign line makes the whole foreign.
template <typename Verdict>
Verdict worse(Verdict a, Verdict b)
{
    return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

} // namespace

// Every line of a complete journal replaces or removes a file within the rule; one that acts
// through a link leading out only when the journal carries the seal of our key ("S" before "END").
JournalRecovery::Verdict JournalRecovery::judgeJournal()
{
    if (m_lines.empty() || m_lines.back() != "END")
        return Verdict::Foreign;
    std::size_t end = m_lines.size() - 1;
    Seal seal = Seal::None;
    if (end > 0 && m_lines[end - 1].rfind("S\t", 0) == 0) {
        --end;
        std::string text;
        for (std::size_t i = 0; i < end; ++i)
            text += m_lines[i] + "\n";
        seal = sealOf(fieldsOf(m_lines[end]), 1, text);
    }
    // The places first: a line is judged against the place its folder was bound to.
    for (std::size_t i = 0; i < end; ++i) {
        const std::vector<std::string> fields = fieldsOf(m_lines[i]);
        if (fields[0] != "P")
            continue;
        if (fields.size() != 3 || !JournalPathRule::isPlain(fields[1])
            || !(fields[2] == "/" || JournalPathRule::isPlain(fields[2])) || !m_places.emplace(fields[1], fields[2]).second)
            return Verdict::Foreign;
    }
    Verdict verdict = Verdict::Inside;
    for (std::size_t i = 0; i < end; ++i) {
        const std::vector<std::string> fields = fieldsOf(m_lines[i]);
        if (fields.size() == 3 && fields[0] == "R") {
            const bool within = m_rule.allowsTarget(fields[2]) && JournalPathRule::allowsTemporary(fields[1], fields[2])
                && m_folders.holdsAtMostAFile(fields[1]) && m_folders.holdsAtMostAFile(fields[2]);
            verdict = worse(verdict, judgeLine(within, folderOf(fields[2]), seal));
        } else if (fields.size() == 2 && fields[0] == "D") {
            const bool within = m_rule.allowsTarget(fields[1]) && m_folders.holdsAtMostAFile(fields[1]);
            verdict = worse(verdict, judgeLine(within, folderOf(fields[1]), seal));
        } else if (fields[0] != "P") {
            return Verdict::Foreign;
        }
    }
    return verdict;
}

// Each temporary of the list likewise; one behind a link leading out carries its own seal, and so
// does the place of its folder, named before its first temporary.
JournalRecovery::Verdict JournalRecovery::judgePending()
{
    Verdict verdict = Verdict::Inside;
    for (const std::string& line : m_pending) {
        const std::vector<std::string> fields = fieldsOf(line);
        if (fields[0] != "P")
            continue;
        // A place counts only under our seal; one under a key not at hand waits for it.
        if (fields.size() < 3 || fields.size() > 5 || !JournalPathRule::isPlain(fields[1])
            || !(fields[2] == "/" || JournalPathRule::isPlain(fields[2])) || !m_places.emplace(fields[1], fields[2]).second)
            return Verdict::Foreign;
        const Seal seal = sealOf(fields, 3, "P\t" + fields[1] + "\t" + fields[2]);
        if (seal == Seal::NotAtHand)
            verdict = worse(verdict, Verdict::KeyMissing);
        else if (seal != Seal::Ours)
            return Verdict::Foreign;
    }
    for (const std::string& line : m_pending) {
        const std::vector<std::string> fields = fieldsOf(line);
        if (fields[0] == "P")
            continue;
        if (fields.size() < 2 || fields.size() > 4 || fields[0] != "T")
            return Verdict::Foreign;
        const bool within = m_rule.allowsPendingTemporary(fields[1]) && m_folders.holdsAtMostAFile(fields[1]);
        verdict = worse(verdict, judgeLine(within, folderOf(fields[1]), sealOf(fields, 2, "T\t" + fields[1])));
    }
    return verdict;
}

// Every step that can be done is done; one that fails leaves the journal and the temporaries for
// the next try.
Recovery JournalRecovery::finish()
{
    WriteCalls::step("checked", 0);
    const Recovery done = m_journalThere ? finishLines() : removeTemporaries();
    if (done.outcome != Recovery::Outcome::Done)
        return done;
    return removeJournal();
}

Recovery JournalRecovery::finishLines()
{
    Recovery result;
    std::set<std::string> folders;
    bool changed = false; // a file of the batch replaced or removed here
    for (const std::string& line : m_lines) {
        const std::vector<std::string> fields = fieldsOf(line);
        if (fields.size() == 3 && fields[0] == "R") {
            // A temporary already moved in its place is gone.
            if (m_folders.holds(fields[1])) {
                const int error = m_folders.moveOver(fields[1], fields[2]);
                if (error != 0)
                    noteFailure(result, folderOf(fields[2]), error, false);
                changed = changed || error == 0;
            }
            folders.insert(folderOf(fields[2]));
        } else if (fields.size() == 2 && fields[0] == "D") {
            const bool there = m_folders.holds(fields[1]);
            const int error = m_folders.remove(fields[1]);
            if (error != 0)
                noteFailure(result, folderOf(fields[1]), error, false);
            changed = changed || (there && error == 0);
            folders.insert(folderOf(fields[1]));
        }
    }
    for (const std::string& folder : folders) {
        if (const int error = m_folders.sync(folder))
            noteFailure(result, folder, error, true);
    }
    result.partlyDone = result.outcome == Recovery::Outcome::Failed && changed;
    m_changed = changed;
    return result;
}

// The journal never became durable: nothing was replaced, the temporaries go.
Recovery JournalRecovery::removeTemporaries()
{
    Recovery result;
    for (const std::string& line : m_pending) {
        const std::vector<std::string> fields = fieldsOf(line);
        if (fields[0] != "T")
            continue;
        if (const int error = m_folders.remove(fields[1]))
            noteFailure(result, folderOf(fields[1]), error, false);
    }
    return result;
}

Recovery JournalRecovery::removeJournal()
{
    // The batch's files replaced or removed so far: the change is done but for its journal.
    const bool done = m_changed;
    if (!journalFolderOpen())
        return {Recovery::Outcome::Failed, folderOf(m_journal), false, m_journalFolder.error(), false, done};
    const int folder = m_journalFolder.fd();
    const std::string name(JournalPathRule::nameOf(m_journal));
    if (const int error = WriteCalls::removeFileAt(folder, name, m_journal))
        return {Recovery::Outcome::Failed, folderOf(m_journal), false, error, false, done};
    WriteCalls::removeFileAt(folder, name + ".new", unfinishedPath(m_journal));
    WriteCalls::removeFileAt(folder, name + ".pending", pendingPath(m_journal));
    // Also with nothing left: the end of the last batch (its journal removed) becomes durable
    // here, and a folder that cannot be synced now will not take the next batch either.
    if (const int error = WriteCalls::syncFolderAt(folder, folderOf(m_journal)))
        return {Recovery::Outcome::Failed, folderOf(m_journal), false, error, true, done || m_journalThere};
    return {};
}

} // namespace platform
