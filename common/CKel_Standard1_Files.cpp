// CKel_Standard1: file and folder operations, folder browsing.
//
// On std::filesystem. Deliberate differences to the shell-based original:
// - ListFiles tests the folder by opening it, never by changing the working folder (the worker
//   thread calls it); listings are sorted by name so the order does not depend on the disk.
// - Folder operations show no progress box (silent has no effect); their failures show a
//   German message naming the path and the reason, as the shell's own error box did.
// - MoveFolder and DeleteFolder change the working folder only when it lies inside the folder
//   they move or delete (then to that folder's parent); elsewhere it blocks nothing here.
// - Symbolic links are never followed into: they are listed, copied, moved and deleted as
//   links.
#include "CKel_Standard1.h"

#include "CYABFFW.h"

#include "platform/ErrorText.h"
#include "platform/FileCopy.h"
#include "platform/GuiBridge.h"
#include "platform/MessageService.h"

#include <QApplication>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// One trailing "/" or "\" (and blanks after it) is cut; a root "/" keeps its separator.
std::string cutTrailingSeparator(std::string path)
{
    std::size_t end = path.size();
    while (end > 0 && path[end - 1] == ' ')
        --end;
    if (end > 0 && (path[end - 1] == '/' || path[end - 1] == '\\'))
        path.resize(end > 1 ? end - 1 : end);
    return path;
}

bool endsWithSeparator(const std::string& path)
{
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

std::string germanReason(const std::error_code& ec)
{
    if (ec.category() != std::generic_category() && ec.category() != std::system_category())
        return "Systemfehler " + std::to_string(ec.value()) + " (" + ec.message() + ").";
    // A folder moved or copied into itself is the usual EINVAL of these operations.
    if (ec.value() == EINVAL)
        return "Ungültiges Ziel (liegt der Zielordner im Quellordner?).";
    return platform::ErrorText::german(ec.value()) + ".";
}

bool fail(const std::string& what, const std::string& path, const std::string& reason)
{
    platform::messageBox(what + "\n\nPfad: " + path + "\nGrund: " + reason, std::string(),
                         platform::MessageButtons::Ok, platform::MessageIcon::Error);
    return false;
}

bool confirm(const std::string& text)
{
    return platform::messageBox(text, std::string(), platform::MessageButtons::YesNo,
                                platform::MessageIcon::Question)
        == platform::IdYes;
}

// The path with its parent resolved (links, ".", "..") but its last component kept, so a
// link itself is not resolved to its target.
fs::path resolveKeepLast(const fs::path& path)
{
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec).lexically_normal();
    if (ec)
        return path;
    if (!absolute.has_filename())
        absolute = absolute.parent_path();
    if (!absolute.has_relative_path())
        return absolute;
    const fs::path parent = fs::weakly_canonical(absolute.parent_path(), ec);
    if (ec)
        return absolute;
    return parent / absolute.filename();
}

// True when inner is outer or lies inside it.
bool isSameOrInside(const fs::path& inner, const fs::path& outer)
{
    const fs::path relative = inner.lexically_relative(outer);
    if (relative.empty())
        return false;
    return *relative.begin() != "..";
}

// Before a move or delete: a working folder inside the folder moves to the folder's parent.
void stepWorkingFolderOutOf(const fs::path& folder)
{
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    if (ec)
        return;
    const fs::path resolved = resolveKeepLast(folder);
    const fs::path realCwd = fs::weakly_canonical(cwd, ec);
    if (ec)
        return;
    if (isSameOrInside(realCwd, resolved) || isSameOrInside(cwd, resolved))
        fs::current_path(resolved.parent_path(), ec);
}

struct ProtectedFolders {
    std::mutex mutex;
    std::vector<std::string> folders;
};

ProtectedFolders& protectedFolders()
{
    static ProtectedFolders theFolders;
    return theFolders;
}

// True when deleting folder would delete a protected folder with it.
bool holdsProtectedFolder(const fs::path& folder)
{
    ProtectedFolders& guarded = protectedFolders();
    const std::lock_guard<std::mutex> lock(guarded.mutex);
    for (const std::string& kept : guarded.folders) {
        const fs::path resolved = resolveKeepLast(kept);
        if (resolved == folder || isSameOrInside(resolved, folder))
            return true;
    }
    return false;
}

bool isFolderNoFollow(const fs::path& path)
{
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(path, ec));
}

bool existsNoFollow(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

std::vector<fs::path> sortedEntries(const fs::path& folder, std::error_code& ec)
{
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

// True when copying or moving from onto to would replace any existing file.
bool wouldReplace(const fs::path& from, const fs::path& to)
{
    if (!existsNoFollow(to))
        return false;
    if (!isFolderNoFollow(from) || !isFolderNoFollow(to))
        return true;
    std::error_code ec;
    for (const fs::path& entry : sortedEntries(from, ec))
        if (wouldReplace(entry, to / entry.filename()))
            return true;
    return false;
}

constexpr const char* kKindConflict = "Ein Ordner und eine Datei haben denselben Namen.";

// True when from and an existing to are not both folders or both non-folders: a folder is
// never replaced by a file or a link, nor the other way round (that would throw away a
// whole tree for one name).
bool kindsClash(const fs::path& from, const fs::path& to)
{
    return existsNoFollow(to) && isFolderNoFollow(from) != isFolderNoFollow(to);
}

// The first place where copying or moving from onto to would meet such a clash; empty when
// there is none.
fs::path findClash(const fs::path& from, const fs::path& to)
{
    if (kindsClash(from, to))
        return to;
    if (!isFolderNoFollow(from) || !isFolderNoFollow(to))
        return fs::path();
    std::error_code ec;
    for (const fs::path& entry : sortedEntries(from, ec)) {
        const fs::path clash = findClash(entry, to / entry.filename());
        if (!clash.empty())
            return clash;
    }
    return fs::path();
}

struct Failure {
    std::string path;
    std::error_code ec;
    std::string reason; // overrides the text for ec when set
};

// Removes an existing file or link at to, so that nothing is written through a link.
bool removeNonFolder(const fs::path& to, Failure& failure)
{
    std::error_code ec;
    if (!existsNoFollow(to))
        return true;
    fs::remove(to, ec);
    if (ec) {
        failure = {to.string(), ec, std::string()};
        return false;
    }
    return true;
}

// Copies from onto to, merging into existing folders and replacing existing files.
bool copyTree(const fs::path& from, const fs::path& to, Failure& failure)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(from, ec);
    if (ec) {
        failure = {from.string(), ec, std::string()};
        return false;
    }
    if (kindsClash(from, to)) {
        failure = {to.string(), std::error_code(), kKindConflict};
        return false;
    }
    if (fs::is_symlink(status)) {
        if (!removeNonFolder(to, failure))
            return false;
        fs::copy_symlink(from, to, ec);
        if (ec) {
            failure = {to.string(), ec, std::string()};
            return false;
        }
        return true;
    }
    if (fs::is_directory(status)) {
        if (!existsNoFollow(to)) {
            fs::create_directory(to, from, ec);
            if (ec) {
                failure = {to.string(), ec, std::string()};
                return false;
            }
        }
        const std::vector<fs::path> entries = sortedEntries(from, ec);
        if (ec) {
            failure = {from.string(), ec, std::string()};
            return false;
        }
        for (const fs::path& entry : entries)
            if (!copyTree(entry, to / entry.filename(), failure))
                return false;
        return true;
    }
    if (fs::is_regular_file(status)) {
        // copy_file would write through a link at to into the link's target.
        if (fs::is_symlink(fs::symlink_status(to, ec)) && !removeNonFolder(to, failure))
            return false;
        // Not fs::copy_file: it reports a copy that ends short on a full disk as an I/O error.
        int error = 0;
        if (!platform::FileCopy::copy(from.string(), to.string(), error)) {
            failure = {to.string(), std::error_code(error, std::generic_category()), std::string()};
            return false;
        }
        // The shell's copy keeps the last-write time; so do we (CompareFolders relies on it).
        const fs::file_time_type time = fs::last_write_time(from, ec);
        if (!ec)
            fs::last_write_time(to, time, ec);
        return true;
    }
    failure = {from.string(), std::make_error_code(std::errc::not_supported), std::string()};
    return false;
}

// Moves from onto to; an existing folder is merged into, an existing file or link replaced.
// Across file systems the entry is copied and then deleted.
bool moveTree(const fs::path& from, const fs::path& to, Failure& failure)
{
    std::error_code ec;
    if (kindsClash(from, to)) {
        failure = {to.string(), std::error_code(), kKindConflict};
        return false;
    }
    if (isFolderNoFollow(from) && isFolderNoFollow(to)) {
        const std::vector<fs::path> entries = sortedEntries(from, ec);
        if (ec) {
            failure = {from.string(), ec, std::string()};
            return false;
        }
        for (const fs::path& entry : entries)
            if (!moveTree(entry, to / entry.filename(), failure))
                return false;
        fs::remove(from, ec);
        if (ec) {
            failure = {from.string(), ec, std::string()};
            return false;
        }
        return true;
    }
    // Replaces an existing file or link at to (the link itself, not its target).
    fs::rename(from, to, ec);
    if (!ec)
        return true;
    if (ec != std::errc::cross_device_link) {
        failure = {from.string(), ec, std::string()};
        return false;
    }
    if (!copyTree(from, to, failure))
        return false;
    fs::remove_all(from, ec);
    if (ec) {
        failure = {from.string(), ec, std::string()};
        return false;
    }
    return true;
}

enum class Transfer { Copy, Move };

bool transferFolder(Transfer kind, const std::string& destinationText,
                    const std::string& sourceText, bool noConfirmation)
{
    const std::string what = kind == Transfer::Copy ? "Fehler beim Kopieren des Ordners!"
                                                    : "Fehler beim Verschieben des Ordners!";
    const std::string sourceCut = cutTrailingSeparator(sourceText);
    const std::string destinationCut = cutTrailingSeparator(destinationText);
    if (sourceCut.empty())
        return fail(what, sourceText, "Kein Quellordner angegeben.");
    if (destinationCut.empty())
        return fail(what, destinationText, "Kein Zielordner angegeben.");

    const fs::path source = resolveKeepLast(sourceCut);
    if (!existsNoFollow(source))
        return fail(what, sourceCut, "Der Quellordner wurde nicht gefunden.");
    if (!source.has_relative_path())
        return fail(what, sourceCut, "Das Wurzelverzeichnis kann nicht kopiert oder verschoben werden.");

    // THE DESTINATION RULE: an existing destination folder receives the source under its own
    // name; a missing destination is created as the copy itself.
    std::error_code ec;
    const bool destinationIsFolder = fs::is_directory(fs::status(destinationCut, ec));
    const fs::path target = destinationIsFolder
        ? resolveKeepLast(fs::path(destinationCut) / source.filename())
        : resolveKeepLast(destinationCut);

    if (target == source)
        return fail(what, sourceCut, "Quelle und Ziel sind derselbe Ordner.");
    if (isSameOrInside(fs::weakly_canonical(target, ec), fs::weakly_canonical(source, ec))
        && isFolderNoFollow(source))
        return fail(what, target.string(), "Der Zielordner liegt im Quellordner.");
    // Merging a folder into one of its own parents would move or overwrite the source
    // while it is being read.
    if (isSameOrInside(source, target))
        return fail(what, target.string(), "Der Quellordner liegt im Zielordner.");
    // Checked before anything is written, so a refused operation changes nothing.
    const fs::path clash = findClash(source, target);
    if (!clash.empty())
        return fail(what, clash.string(), kKindConflict);

    if (!noConfirmation && wouldReplace(source, target)
        && !confirm("Im Ziel \"" + target.string()
                    + "\" gibt es bereits Dateien mit denselben Namen.\n\nSollen sie ersetzt werden?"))
        return false;

    if (!existsNoFollow(target)) {
        fs::create_directories(target.parent_path(), ec);
        if (ec)
            return fail(what, target.parent_path().string(), germanReason(ec));
    }

    Failure failure;
    bool ok;
    if (kind == Transfer::Copy) {
        ok = copyTree(source, target, failure);
    } else {
        stepWorkingFolderOutOf(source);
        ok = moveTree(source, target, failure);
    }
    if (!ok)
        return fail(what, failure.path,
                    failure.reason.empty() ? germanReason(failure.ec) : failure.reason);
    return true;
}

// Windows wildcard match ('*' any run, '?' one character), letter case ignored.
bool wildcardMatch(const QString& pattern, const QString& name)
{
    const QString p = pattern.toCaseFolded();
    const QString n = name.toCaseFolded();
    qsizetype pi = 0, ni = 0, starP = -1, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == u'?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == u'*') {
            starP = pi++;
            starN = ni;
        } else if (starP >= 0) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == u'*')
        ++pi;
    return pi == p.size();
}

// "*.<extension>" as the original's find pattern: "*.*" takes every name, and a pattern ending
// in ".*" also takes names without a point.
bool matchesListPattern(std::string_view extension, const std::string& name)
{
    const QString pattern = QStringLiteral("*.") + QString::fromUtf8(extension.data(), extension.size());
    const QString qname = QString::fromStdString(name);
    if (pattern == QStringLiteral("*.*"))
        return true;
    if (wildcardMatch(pattern, qname))
        return true;
    if (pattern.endsWith(QStringLiteral(".*")) && !qname.contains(u'.'))
        return wildcardMatch(pattern.chopped(2), qname);
    return false;
}

bool sameTextIgnoringCase(std::string_view a, std::string_view b)
{
    return QString::fromUtf8(a.data(), a.size()).compare(QString::fromUtf8(b.data(), b.size()),
                                                         Qt::CaseInsensitive) == 0;
}

bool isReadOnly(const fs::path& path)
{
    std::error_code ec;
    const fs::perms perms = fs::symlink_status(path, ec).permissions();
    return (perms & fs::perms::owner_write) == fs::perms::none;
}

} // namespace

int CKel_Standard1::ListFiles(const std::string& folder, std::string_view extension,
                              std::vector<std::string>& names)
{
    const std::string cut = cutTrailingSeparator(folder);
    if (cut.empty())
        return -1;
    std::error_code ec;
    const std::vector<fs::path> entries = sortedEntries(cut, ec);
    if (ec)
        return -1;
    int count = 0;
    for (const fs::path& entry : entries) {
        if (fs::is_directory(fs::status(entry, ec)))
            continue;
        const std::string name = entry.filename().string();
        if (!matchesListPattern(extension, name))
            continue;
        names.push_back(name);
        ++count;
    }
    return count;
}

int CKel_Standard1::SearchFiles(const std::string& folder, std::string_view extension,
                                std::vector<std::string>& names, std::vector<std::string>& paths)
{
    CKel_Standard1 search;
    search.m_counter = 0;
    search.search(folder, extension, names, paths);
    return search.m_counter;
}

void CKel_Standard1::search(const std::string& folder, std::string_view extension,
                            std::vector<std::string>& names, std::vector<std::string>& paths)
{
    std::error_code ec;
    const std::vector<fs::path> entries = folder.empty() ? std::vector<fs::path>()
                                                          : sortedEntries(folder, ec);
    if (folder.empty() || ec) {
        m_counter = -1;
        if (folder.empty() || entries.empty())
            return;
    }
    const std::string prefix = endsWithSeparator(folder) ? folder : folder + "/";
    for (const fs::path& entry : entries) {
        const std::string name = entry.filename().string();
        if (isFolderNoFollow(entry)) {
            search(prefix + name, extension, names, paths);
            continue;
        }
        if (fs::is_directory(fs::status(entry, ec)))
            continue; // a link to a folder: neither entered nor taken as a file
        bool take = extension == "*";
        if (!take) {
            const std::size_t point = name.rfind('.');
            take = sameTextIgnoringCase(
                point == std::string::npos ? std::string_view(name) : std::string_view(name).substr(point + 1),
                extension);
        }
        if (!take)
            continue;
        names.push_back(name);
        paths.push_back(prefix + name);
        if (m_counter >= 0)
            ++m_counter;
    }
}

bool CKel_Standard1::CopyFolder(const std::string& destination, const std::string& source,
                                bool noConfirmation, bool /*silent*/)
{
    return transferFolder(Transfer::Copy, destination, source, noConfirmation);
}

bool CKel_Standard1::MoveFolder(const std::string& destination, const std::string& source,
                                bool noConfirmation, bool /*silent*/)
{
    return transferFolder(Transfer::Move, destination, source, noConfirmation);
}

bool CKel_Standard1::DeleteFolder(const std::string& folder, bool noConfirmation, bool /*silent*/)
{
    const std::string what = "Fehler beim Löschen des Ordners!";
    if (folder.empty())
        return false;
    const std::string cut = cutTrailingSeparator(folder);
    const fs::path path(cut);
    // A project name typed by the user reaches this: never the root, never "." or "..".
    const std::string last = path.filename().string();
    if (last == "." || last == ".." || cut.find_first_not_of(" ") == std::string::npos)
        return fail(what, folder, "Dieser Pfad darf nicht gelöscht werden.");
    const fs::path resolved = resolveKeepLast(path);
    if (!resolved.has_relative_path() || !path.has_filename()
        || (cut.size() == 2 && cut[1] == ':'))
        return fail(what, folder, "Das Wurzelverzeichnis darf nicht gelöscht werden.");
    if (holdsProtectedFolder(resolved))
        return fail(what, folder, "Dieser Ordner enthält die Daten aller Projekte und darf nicht gelöscht werden.");
    if (!existsNoFollow(resolved))
        return fail(what, cut, "Der Ordner wurde nicht gefunden.");

    if (!noConfirmation
        && !confirm("Soll der Ordner \"" + cut + "\" mit seinem gesamten Inhalt endgültig gelöscht werden?"))
        return false;

    // From here on only the absolute path: a relative one would name another folder once the
    // working folder has stepped out.
    stepWorkingFolderOutOf(resolved);
    std::error_code ec;
    fs::remove_all(resolved, ec);
    if (ec)
        return fail(what, cut, germanReason(ec));
    return true;
}

void CKel_Standard1::SetProtectedFolders(const std::vector<std::string>& folders)
{
    ProtectedFolders& guarded = protectedFolders();
    const std::lock_guard<std::mutex> lock(guarded.mutex);
    guarded.folders.clear();
    for (const std::string& folder : folders) {
        if (!folder.empty())
            guarded.folders.push_back(cutTrailingSeparator(folder));
    }
}

void CKel_Standard1::comparePass(const std::string& from, const std::string& to,
                                 bool skipAttributes, bool skipTimes, bool skipSizes, int& code)
{
    const auto setCode = [&code](int failure) {
        if (code == 0)
            code = failure;
    };
    std::error_code ec;
    std::vector<fs::path> pending{fs::path(from)};
    while (!pending.empty()) {
        const fs::path folder = pending.back();
        pending.pop_back();
        const std::vector<fs::path> entries = sortedEntries(folder, ec);
        // Walk in name order: subfolders after the files of a folder, pushed in reverse.
        std::vector<fs::path> subfolders;
        for (const fs::path& entry : entries) {
            if (isFolderNoFollow(entry)) {
                subfolders.push_back(entry);
                continue;
            }
            const fs::path relative = entry.lexically_relative(from);
            const fs::path other = fs::path(to) / relative;
            const fs::file_status otherStatus = fs::symlink_status(other, ec);
            if (!fs::exists(otherStatus) || fs::is_directory(otherStatus)) {
                setCode(-1);
            } else if (!fs::is_symlink(otherStatus) && !fs::is_symlink(fs::symlink_status(entry, ec))) {
                std::error_code e1, e2;
                if (!skipTimes && fs::last_write_time(entry, e1) != fs::last_write_time(other, e2))
                    setCode(-3);
                if (!skipSizes && fs::file_size(entry, e1) != fs::file_size(other, e2))
                    setCode(-2);
                if (!skipAttributes && isReadOnly(entry) != isReadOnly(other))
                    setCode(-4);
            }
            if (code >= 0)
                ++m_counter;
        }
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
            pending.push_back(*it);
    }
}

int CKel_Standard1::CompareFolders(const std::string& first, const std::string& second,
                                   bool skipAttributes, bool skipTimes, bool skipSizes)
{
    CKel_Standard1 compare;
    compare.m_baseFolder1 = cutTrailingSeparator(first);
    compare.m_baseFolder2 = cutTrailingSeparator(second);
    int code = 0;
    compare.m_counter = 0;
    compare.comparePass(compare.m_baseFolder1, compare.m_baseFolder2, skipAttributes, skipTimes,
                        skipSizes, code);
    if (code < 0)
        return code;
    compare.m_counter = 0;
    compare.comparePass(compare.m_baseFolder2, compare.m_baseFolder1, skipAttributes, skipTimes,
                        skipSizes, code);
    return code < 0 ? code : compare.m_counter;
}

bool CKel_Standard1::SplitPath(std::string_view path, std::string& fileName, std::string& folder)
{
    const std::size_t last = path.find_last_of("/\\");
    if (last == std::string_view::npos)
        return false;
    const std::string_view name = path.substr(last + 1);
    if (name.empty() || name.find('.') == std::string_view::npos)
        return false;
    fileName.assign(name);
    folder.assign(path.substr(0, last + 1));
    return true;
}

bool CKel_Standard1::GetCurrentDriveLetter(std::string& /*out*/)
{
    // No drive letters on this platform.
    return false;
}

bool CKel_Standard1::BrowseForFolder(std::string& path)
{
    std::string chosen;
    const int result = platform::GuiBridge::call([&]() -> int {
        // BIF_EDITBOX | BIF_NEWDIALOGSTYLE
        CYABFFW dialog(std::string(), 80u, QApplication::activeWindow(), 0, path);
        const int answer = dialog.DoModal();
        if (answer == 1)
            chosen = dialog.GetFolderPath();
        return answer;
    });
    if (result != 1)
        return false;
    while (chosen.size() > 1 && (chosen.back() == '/' || chosen.back() == '\\'))
        chosen.pop_back();
    path = chosen;
    return true;
}
