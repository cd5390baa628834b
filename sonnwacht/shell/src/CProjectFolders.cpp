#include "sonnwacht/shell/CProjectFolders.h"

#include "sonnwacht/data/CProjectFile.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "CKel_Standard1.h"

#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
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

// A folder without any write permission is read-only for root as well.
bool canCreateIn(const std::string& folder)
{
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & 0222) != 0
        && ::access(folder.c_str(), W_OK) == 0;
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
    if (!namesAreFine(record) || !canCreateIn(projects))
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

bool CProjectFolders::Copy(const CProjectParameters& from, const CProjectParameters& to)
{
    const std::string projects = ProjectsFolder();
    if (!namesAreFine(from) || !namesAreFine(to) || from.ProjectName == to.ProjectName || !canCreateIn(projects))
        return false;
    const std::string source = platform::Paths::join(projects, from.ProjectName);
    const std::string destination = platform::Paths::join(projects, to.ProjectName);
    const std::string newFile = platform::Paths::join(projects, to.ProjectFileName);
    if (standsThere(destination) || standsThere(newFile) || !platform::Paths::isFolder(source))
        return false;
    MadeHere made;
    made.add(destination);
    if (!CKel_Standard1::CopyFolder(destination, source, true, true))
        return false;
    if (!copyNew(platform::Paths::join(projects, from.ProjectFileName), newFile, made))
        return false;
    CProjectParameters scratch = to;
    if (!CProjectFile::ReadWrite(to.ProjectFileName, CProjectFile::ReadFile, &scratch))
        return false;
    scratch.ProjectName = to.ProjectName;
    if (!CProjectFile::ReadWrite(to.ProjectFileName, CProjectFile::WriteFile, &scratch))
        return false;
    made.keep();
    return true;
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
