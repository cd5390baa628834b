/*
 * Sets up a throw-away project inside a temporary folder for the data tests, holds it open in
 * SonnwachtContext and fixes today's date on the platform clock. The constructor fills the project
 * parameters and creates the "Ertrag" and "WrData" folders and a zeroed "Result.zab". The
 * destructor undoes the clock and context settings. A snapshot maps every regular file under a
 * folder, by full path, to its bytes. Restoring puts a folder back to such a map, so a test can
 * run code again on the same files.
 */
#include "DataTestProject.h"

#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

DataTestProject::DataTestProject(int inverters, int intervall, const platform::DateTime& today)
    : m_dataFolder(m_folder.path().toStdString() + "/Data")
{
    SonnwachtContext::setDataFolder(dataFolder());
    CProjectParameters& project = SonnwachtContext::project();
    // Resetting all parameters first keeps nothing from an earlier project in the shared context.
    project = CProjectParameters();
    project.ProjectName = "Testanlage";
    project.WrNumber = inverters;
    project.Intervall = intervall;
    for (int i = 0; i < inverters; ++i)
        project.WrAddresses[static_cast<std::size_t>(i)] = std::to_string(i + 1);
    // ProjectPath is set only by SetPaths, so the folders must be created after it; the
    // concatenations below expect ProjectPath to end with a separator.
    project.SetPaths();
    std::filesystem::create_directories(projectPath() + "Ertrag");
    std::filesystem::create_directories(projectPath() + "WrData");
    writeResult(0.0, 0.0);
    setToday(today);
}

DataTestProject::~DataTestProject()
{
    // Undoes the constructor's changes to process-wide state, so the next test starts with no
    // fixed clock and none of this project's parameters.
    platform::Clock::clearFixed();
    SonnwachtContext::project() = CProjectParameters();
    SonnwachtContext::holdProjectFolder(nullptr);
}

std::string DataTestProject::dataFolder() const
{
    return m_dataFolder;
}

void DataTestProject::adoptDataFolder(const std::string& folder)
{
    m_dataFolder = folder;
    SonnwachtContext::setDataFolder(folder);
    SonnwachtContext::project().SetPaths();
}

std::string DataTestProject::projectPath() const
{
    return SonnwachtContext::project().ProjectPath;
}

std::string DataTestProject::wrDataYearFolder(int year) const
{
    const std::string folder = projectPath() + "WrData/" + std::to_string(year);
    std::filesystem::create_directories(folder);
    return folder;
}

void DataTestProject::writeResult(double allTime, double monthToDate) const
{
    std::ostringstream text;
    // The classic locale and fixed three decimals write 6500 as "6500.000" whatever the global
    // locale is; lines end in CR LF.
    text.imbue(std::locale::classic());
    text.setf(std::ios::fixed);
    text.precision(3);
    text << "Gesamtwert PV-Anlage:\r\n" << allTime << "\r\n\r\nGesamtwert aktueller Monat:\r\n"
         << monthToDate << "\r\n\r\nXXXXX\r\n";
    writeFile(projectPath() + "Result.zab", text.str());
}

std::map<std::string, std::string> DataTestProject::snapshotOf(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[entry.path().string()] = readFile(entry.path().string());
    }
    return files;
}

void DataTestProject::restoreIn(const std::string& folder, const std::map<std::string, std::string>& files)
{
    // The folder is listed before anything is removed. Files missing from the map are deleted, but
    // directories stay. Then every file in the map is written back, changed or not.
    for (const auto& [path, bytes] : snapshotOf(folder)) {
        if (files.count(path) == 0)
            std::filesystem::remove(path);
    }
    for (const auto& [path, bytes] : files)
        writeFile(path, bytes);
}

std::map<std::string, std::string> DataTestProject::snapshotOf(const std::vector<std::string>& folders)
{
    std::map<std::string, std::string> files;
    for (const std::string& folder : folders) {
        // std::map::merge leaves a path already taken by an earlier folder in place, so on a
        // duplicate path the first folder's bytes win.
        if (!folder.empty())
            files.merge(snapshotOf(folder));
    }
    return files;
}

void DataTestProject::restoreIn(const std::vector<std::string>& folders, const std::map<std::string, std::string>& files)
{
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        // The trailing slash stops "/x/Data" from matching files of "/x/Data2". Paths under none
        // of the listed folders are neither written nor removed.
        const std::string prefix = folder.back() == '/' ? folder : folder + "/";
        std::map<std::string, std::string> inFolder;
        for (const auto& [path, bytes] : files) {
            if (path.rfind(prefix, 0) == 0)
                inFolder[path] = bytes;
        }
        restoreIn(folder, inFolder);
    }
}

void DataTestProject::setToday(const platform::DateTime& today)
{
    platform::Clock::setFixed(today);
    SonnwachtContext::takeToday();
}

std::string DataTestProject::readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void DataTestProject::writeFile(const std::string& path, const std::string& bytes)
{
    // Binary mode writes CR LF bytes unchanged, and trunc replaces any earlier content.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    // A failing ASSERT_TRUE returns only from this function; the calling test goes on but is
    // marked failed.
    ASSERT_TRUE(file.good()) << path;
}
