#pragma once
// A throw-away data folder with one open project in SonnwachtContext: the project's folder
// with "WrData", "Ertrag" and "Result.zab", and Today fixed through the platform clock.

#include "platform/DateTime.h"

#include <QTemporaryDir>

#include <map>
#include <string>
#include <vector>

class DataTestProject {
public:
    // inverters get the addresses "1", "2", ...; intervall in seconds.
    DataTestProject(int inverters, int intervall, const platform::DateTime& today);
    ~DataTestProject();
    DataTestProject(const DataTestProject&) = delete;
    DataTestProject& operator=(const DataTestProject&) = delete;

    std::string dataFolder() const;
    // Points the open project at the data folder of a project made the same way, in the fresh
    // child of a kill test that works on its parent's files; nothing is written.
    void adoptDataFolder(const std::string& folder);
    std::string projectPath() const;
    // Creates "WrData/<year>" in the project folder and returns it.
    std::string wrDataYearFolder(int year) const;
    // Writes "Result.zab" with these totals.
    void writeResult(double allTime, double monthToDate) const;

    // Every file of the data folder (the project folder and the project file), by path, with
    // its bytes.
    std::map<std::string, std::string> snapshot() const { return snapshotOf(dataFolder()); }
    // Puts the data folder back to a snapshot: other files removed, every file rewritten.
    void restore(const std::map<std::string, std::string>& files) const { restoreIn(dataFolder(), files); }
    // The same for any folder.
    static std::map<std::string, std::string> snapshotOf(const std::string& folder);
    static void restoreIn(const std::string& folder, const std::map<std::string, std::string>& files);
    // The same over several folders apart (a folder linked into another, which the above does not
    // follow); an empty name is left out.
    static std::map<std::string, std::string> snapshotOf(const std::vector<std::string>& folders);
    static void restoreIn(const std::vector<std::string>& folders, const std::map<std::string, std::string>& files);

    static void setToday(const platform::DateTime& today);
    static std::string readFile(const std::string& path);
    static void writeFile(const std::string& path, const std::string& bytes);

private:
    QTemporaryDir m_folder;
    std::string m_dataFolder;
};
