#include "sonnwacht/shell/CProjectFolders.h"

#include "sonnwacht/shell/ProjectLock.h"

#include "sonnwacht/data/CProjectFile.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "CKel_Standard1.h"
#include "ProjectJournal.h"

#include "platform/AtomicFileBatch.h"
#include "platform/ErrorText.h"
#include "platform/FolderCopy.h"
#include "platform/FolderHandle.h"
#include "platform/HeldFolder.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/Trace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kProjectFolders[] = {"Ertrag", "SonnlogInput", "Anomalie", "WrData"};

// Template in "Programm" and the name of its copy in the project folder.
const std::pair<const char*, const char*> kTemplates[] = {
    {"Result_org.zab", "Result.zab"},
    {"UserInterface_org.xml", "UserInterface_SETTINGS_PJT.xml"},
    {"UserInterface_SETTINGS_SINGLE_org.xml", "UserInterface_SETTINGS_SINGLE.xml"},
    {"DataProperties_org.csv", "DataProperties.csv"},
};

bool standsThere(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Why nothing can be made in folder (an errno); 0 when it can. A folder without any write
// permission is read-only for root as well.
int creationRefusal(const std::string& folder)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    if ((info.st_mode & 0222) == 0)
        return EACCES;
    return ::access(folder.c_str(), W_OK) == 0 ? 0 : errno;
}

// What a copy of a project leaves out. In the project folder: its lock, and its journal, its list
// of temporaries and whatever a recovery set aside of them ("….rejected"), which all name the
// source's own files and stay with it. Anywhere: scratch of a change, which the recovery and the
// recalculation's clean-up have finished or undone before the copy (what they could not has
// stopped it), or set aside with its journal.
bool belongsToTheSourceOnly(const std::string& relative, platform::FolderHandle::Kind)
{
    const std::size_t slash = relative.find_last_of('/');
    const std::string_view name = slash == std::string::npos ? std::string_view(relative)
                                                             : std::string_view(relative).substr(slash + 1);
    if (slash == std::string::npos) {
        const std::string_view journal = ProjectJournal::FileName;
        if (name == ProjectLock::FileName || name == journal
            || (name.size() > journal.size() && name.substr(0, journal.size()) == journal && name[journal.size()] == '.'))
            return true;
    }
    // Scratch siblings: a batch's temporaries, the recalculation's ".Ertrag.alt", ".Ertrag.weg"
    // and ".Result.zab.neu".
    return platform::AtomicFileBatch::isScratchName(name);
}

std::string withoutSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string programFile(const char* name)
{
    return platform::Paths::join(platform::Paths::join(SonnwachtContext::dataFolder(), "Programm"), name);
}

// What one call made, removed again unless the call succeeds.
class MadeHere {
public:
    ~MadeHere()
    {
        if (m_kept)
            return;
        for (auto it = m_paths.rbegin(); it != m_paths.rend(); ++it) {
            std::error_code error;
            fs::remove_all(*it, error);
        }
    }
    void add(const std::string& path) { m_paths.push_back(path); }
    void keep() { m_kept = true; }

private:
    std::vector<std::string> m_paths;
    bool m_kept = false;
};

bool makeFolder(const std::string& path, MadeHere& made)
{
    if (platform::Paths::isFolder(path))
        return true;
    std::error_code error;
    if (!fs::create_directory(path, error) || error)
        return false;
    made.add(path);
    return true;
}

bool copyNew(const std::string& source, const std::string& destination, MadeHere& made)
{
    const bool existed = standsThere(destination);
    if (!standsThere(source) || !platform::TextFile::copyFile(source, destination))
        return false;
    if (!existed)
        made.add(destination);
    return true;
}

bool namesAreFine(const CProjectParameters& record)
{
    return CProjectParameters::IsProjectName(record.ProjectName)
        && record.ProjectFileName == record.ProjectName + ".xmk";
}

// Renames name of the folder from to the same name in the folder to, never over anything standing
// there (EEXIST).
bool renameNewAt(const platform::FolderHandle& from, const platform::FolderHandle& to, const std::string& name)
{
    if (::renameat2(from.fd(), name.c_str(), to.fd(), name.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    // A file system without the flag: the check and the rename are two steps there.
    if (to.kindOf(name) != platform::FolderHandle::Kind::Missing) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(from.fd(), name.c_str(), to.fd(), name.c_str()) == 0;
}

CProjectFolders::StepHook g_stepHook = nullptr;
CProjectFolders::RenameFault g_renameFault;

void step(const char* name)
{
    if (g_stepHook)
        g_stepHook(name);
}

// Moves the part name of the copy from its hidden folder into its place in "Projekte"
// (renameNewAt); errno tells why not.
bool place(const platform::FolderHandle& hidden, const platform::FolderHandle& projects, const std::string& name,
           CProjectFolders::RenameFault::Rename which)
{
    if (g_renameFault.error != 0 && g_renameFault.rename == which) {
        errno = g_renameFault.error;
        return false;
    }
    return renameNewAt(hidden, projects, name);
}

// The copy's message for a step after the folder copy, as the folder copy's own: the place the
// owner knows in "Projekte" (the hidden folder the step worked in is gone when it is read) and
// the cause.
bool copyFailed(const std::string& where, int error)
{
    platform::messageBox("Fehler beim Kopieren des Ordners!\n\nPfad: " + where + "\nGrund: "
                             + platform::ErrorText::german(error) + ".",
                         std::string(), platform::MessageButtons::Ok, platform::MessageIcon::Error);
    return false;
}

// A new folder of a name of its own (prefix and six letters, as mkdtemp names one) made in the
// folder opened, mode 0700; its name, or empty with errno set.
std::string madeUniqueIn(const platform::FolderHandle& folder, const std::string& prefix)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char bytes[6] = {};
        if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
            return {};
        std::string name = prefix;
        for (const unsigned char byte : bytes)
            name += letters[byte % (sizeof letters - 1)];
        if (::mkdirat(folder.fd(), name.c_str(), S_IRWXU) == 0)
            return name;
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
}

// A hidden folder ".Kopie.XXXXXX" in "Projekte" (made and opened through the opened "Projekte")
// in which a copy is made; held (flock) while the copy runs, so a second program does not take it
// for a left-over, and removed with what is left in it when it goes.
class TemporaryCopyFolder {
public:
    TemporaryCopyFolder(const platform::FolderHandle& projects, const std::string& projectsPath)
        : m_projects(projects)
    {
        if (!projects.isOpen()) {
            m_error = projects.error();
            return;
        }
        m_name = madeUniqueIn(projects, kPrefix);
        if (m_name.empty()) {
            m_error = errno;
            return;
        }
        m_path = platform::Paths::join(projectsPath, m_name);
        m_folder = projects.child(m_name);
        if (m_folder.isOpen())
            ::flock(m_folder.fd(), LOCK_EX);
        else
            m_error = m_folder.error();
    }
    ~TemporaryCopyFolder()
    {
        if (!m_name.empty())
            m_projects.removeTree(m_name);
    }
    TemporaryCopyFolder(const TemporaryCopyFolder&) = delete;
    TemporaryCopyFolder& operator=(const TemporaryCopyFolder&) = delete;

    bool made() const { return m_folder.isOpen(); }
    // Why it was not made.
    int error() const { return m_error; }
    const std::string& path() const { return m_path; }
    const platform::FolderHandle& folder() const { return m_folder; }

    // A folder (not a link) in projects named like one, and no project: no project file beside it.
    static bool isOne(const platform::FolderHandle& projects, const std::string& name)
    {
        return name.size() == std::strlen(kPrefix) + 6 && name.compare(0, std::strlen(kPrefix), kPrefix) == 0
            && projects.kindOf(name) == platform::FolderHandle::Kind::Folder
            && projects.kindOf(name + ".xmk") == platform::FolderHandle::Kind::Missing;
    }

    // A copy killed before its folder was in place is removed; one killed between the folder and
    // its project file gets the project file, which names the folder beside it. Skipped while
    // the copy that made it still runs. Through the folders opened only, never by a path.
    static void finishLeftOver(const platform::FolderHandle& projects, const std::string& name)
    {
        const platform::FolderHandle hidden = projects.child(name);
        if (!hidden.isOpen() || ::flock(hidden.fd(), LOCK_EX | LOCK_NB) != 0)
            return;
        placeProjectFile(projects, hidden);
        // Only the folder locked, should another have been put at its name meanwhile.
        if (projects.holdsAt(name, hidden))
            projects.removeTree(name);
    }

private:
    // The folder holds only "<name>.xmk" while "Projekte/<name>" stands without a project file.
    static void placeProjectFile(const platform::FolderHandle& projects, const platform::FolderHandle& hidden)
    {
        std::vector<std::string> entries;
        if (hidden.list(entries) != 0 || entries.size() != 1)
            return;
        const std::string& file = entries[0];
        const std::string extension = ".xmk";
        if (file.size() <= extension.size() || file.compare(file.size() - extension.size(), extension.size(), extension) != 0)
            return;
        const std::string name = file.substr(0, file.size() - extension.size());
        if (!CProjectParameters::IsProjectName(name) || hidden.kindOf(file) != platform::FolderHandle::Kind::File
            || projects.kindOf(name) != platform::FolderHandle::Kind::Folder)
            return;
        renameNewAt(hidden, projects, file);
    }

    static constexpr const char* kPrefix = ".Kopie.";
    const platform::FolderHandle& m_projects;
    std::string m_path;
    std::string m_name;
    platform::FolderHandle m_folder;
    int m_error = 0;
};

// CProjectFolders::FinishLeftOverCopies in the "Projekte" opened.
void finishLeftOverCopiesIn(const platform::FolderHandle& projects)
{
    std::vector<std::string> names;
    if (projects.list(names) != 0)
        return;
    for (const std::string& name : names) {
        if (TemporaryCopyFolder::isOne(projects, name))
            TemporaryCopyFolder::finishLeftOver(projects, name);
    }
}

} // namespace

std::string CProjectFolders::ProjectsFolder()
{
    return platform::Paths::join(SonnwachtContext::dataFolder(), "Projekte");
}

bool CProjectFolders::Exists(const std::string& name)
{
    if (!CProjectParameters::IsProjectName(name))
        return false;
    return standsThere(platform::Paths::join(ProjectsFolder(), name))
        || standsThere(platform::Paths::join(ProjectsFolder(), name + ".xmk"));
}

bool CProjectFolders::Delete(const std::string& name)
{
    // The name holds no "/" and is no "." or "..": the paths below lie directly in "Projekte".
    if (!CProjectParameters::IsProjectName(name))
        return false;
    const std::string folder = platform::Paths::join(ProjectsFolder(), name);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) == 0) {
        const bool removed = S_ISDIR(info.st_mode) ? CKel_Standard1::DeleteFolder(folder, true, true)
                                                   : ::unlink(folder.c_str()) == 0;
        if (!removed)
            return false;
    }
    const std::string file = folder + ".xmk";
    if (::lstat(file.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode) || ::unlink(file.c_str()) != 0)
            return false;
    }
    return !standsThere(folder) && !standsThere(file);
}

bool CProjectFolders::Create(const CProjectParameters& record)
{
    const std::string projects = ProjectsFolder();
    if (!namesAreFine(record) || creationRefusal(projects) != 0)
        return false;
    MadeHere made;
    const std::string folder = withoutSlash(record.ProjectPath);
    if (!makeFolder(folder, made))
        return false;
    for (const char* sub : kProjectFolders)
        if (!makeFolder(platform::Paths::join(folder, sub), made))
            return false;
    for (const auto& [source, copy] : kTemplates)
        if (!copyNew(programFile(source), platform::Paths::join(folder, copy), made))
            return false;
    // The project file comes last, so a half-made project is never offered for opening.
    if (!copyNew(programFile("ProjektFile_org.xmk"), platform::Paths::join(projects, record.ProjectFileName), made))
        return false;
    CProjectParameters written = record;
    if (!CProjectFile::ReadWrite(record.ProjectFileName, CProjectFile::WriteFile, &written))
        return false;
    made.keep();
    return true;
}

bool CProjectFolders::Copy(const CProjectParameters& from, const CProjectParameters& to,
                           const platform::HeldFolder& source)
{
    const std::string projects = ProjectsFolder();
    if (!namesAreFine(from) || !namesAreFine(to) || from.ProjectName == to.ProjectName)
        return false;
    const std::string sourcePath = platform::Paths::join(projects, from.ProjectName);
    const std::string destination = platform::Paths::join(projects, to.ProjectName);
    const std::string newFile = platform::Paths::join(projects, to.ProjectFileName);
    // A "Projekte" that cannot be written (by its mode or its disk) is told as every later step.
    if (const int refusal = creationRefusal(projects))
        return copyFailed(destination, refusal);
    // "Projekte" is opened once; the hidden folder, the copy and its project file are made, placed
    // and cleaned up only through it.
    const platform::FolderHandle projectsFolder = platform::FolderHandle::open(projects);
    if (!projectsFolder.isOpen())
        return copyFailed(destination, projectsFolder.error());
    finishLeftOverCopiesIn(projectsFolder);
    for (const std::string& name : {to.ProjectName, to.ProjectFileName}) {
        if (projectsFolder.kindOf(name) != platform::FolderHandle::Kind::Missing)
            return copyFailed(platform::Paths::join(projects, name), EEXIST);
    }
    // The project folder as its open holds it; everything of it is read through that folder, never
    // through what stands at its name by now.
    if (!source.isOpen())
        return copyFailed(sourcePath, source.error());
    // The new project file: the old one with the new name, made before anything is copied.
    CProjectParameters scratch = to;
    std::string projectFile;
    if (!CProjectFile::ReadWrite(from.ProjectFileName, CProjectFile::ReadFile, &scratch))
        return false;
    scratch.ProjectName = to.ProjectName;
    if (!CProjectFile::FileText(from.ProjectFileName, scratch, projectFile))
        return false;

    // Everything is made in a hidden folder of its own, held while this copy runs: a kill
    // leaves nothing that could be opened, and FinishLeftOverCopies() clears it away.
    TemporaryCopyFolder temporary(projectsFolder, projects);
    if (!temporary.made())
        return copyFailed(destination, temporary.error());
    if (::mkdirat(temporary.folder().fd(), to.ProjectName.c_str(), S_IRWXU) != 0)
        return copyFailed(destination, errno);
    const platform::FolderHandle made = temporary.folder().child(to.ProjectName);
    if (!made.isOpen())
        return copyFailed(destination, made.error());
    // A failure names the file as the owner knows it: in the source, or at the copy's place.
    platform::FolderCopy folders(&belongsToTheSourceOnly);
    if (!folders.copy(source.folder(), made)) {
        const platform::FolderCopy::Failure& failure = folders.failure();
        const std::string& root = failure.atSource ? sourcePath : destination;
        return copyFailed(failure.relative.empty() ? root : root + "/" + failure.relative, failure.error);
    }
    // Written into the hidden folder opened, whatever stands at its path by now.
    const std::string fileCopy = platform::Paths::join(temporary.path(), to.ProjectFileName);
    platform::AtomicFileBatch file;
    if (!file.stageIn(temporary.folder(), to.ProjectFileName, fileCopy, projectFile))
        return copyFailed(newFile, file.lastFailure().error);
    step("fileStaged");
    if (!file.commit()) {
        // The file's own write, or the sync of the hidden folder that makes its name durable.
        const platform::AtomicFileBatch::Failure& failure = file.lastFailure();
        return copyFailed(failure.path == fileCopy ? newFile : destination, failure.error);
    }
    step("copied");
    // The folder first, in one rename; the project file, which names it, last.
    if (!place(temporary.folder(), projectsFolder, to.ProjectName, RenameFault::Rename::Folder))
        return copyFailed(destination, errno);
    step("folderPlaced");
    if (!place(temporary.folder(), projectsFolder, to.ProjectFileName, RenameFault::Rename::ProjectFile)) {
        const int cause = errno;
        ::renameat(projectsFolder.fd(), to.ProjectName.c_str(), temporary.folder().fd(), to.ProjectName.c_str());
        return copyFailed(newFile, cause);
    }
    step("filePlaced");
    // The source's folder modes last: a folder read-only by its mode could not have been filled,
    // nor moved into place. One left writable is no loss to the copy, which is whole.
    if (const int error = folders.keepModes(made))
        PLATFORM_TRACE("Kopie %s: Ordnerrechte nicht übernommen (%d)\n", destination.c_str(), error);
    return true;
}

void CProjectFolders::FinishLeftOverCopies()
{
    const platform::FolderHandle projects = platform::FolderHandle::open(ProjectsFolder());
    if (projects.isOpen())
        finishLeftOverCopiesIn(projects);
}

void CProjectFolders::setStepHookForTesting(StepHook hook)
{
    g_stepHook = hook;
}

void CProjectFolders::setRenameFaultForTesting(const RenameFault& fault)
{
    g_renameFault = fault;
}

bool CProjectFolders::ResetUserInterfaceFiles(const CProjectParameters& record)
{
    if (!namesAreFine(record))
        return false;
    bool copied = true;
    for (const auto& [source, copy] : kTemplates) {
        if (std::string(copy) == "Result.zab")
            continue;
        copied = platform::TextFile::copyFile(programFile(source), platform::Paths::join(record.ProjectPath, copy)) && copied;
    }
    return copied;
}
