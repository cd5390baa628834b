/*
 * Reads and writes INI settings through QSettings, opening a fresh QSettings for each call with
 * keys of the form "section/key". A test folder, when set, sends all settings to
 * "<folder>/<key>.ini" instead of the per-user location. The recent-file list is stored as File1,
 * File2 and so on, always rewritten without gaps.
 */
#include "platform/Settings.h"

#include <QSettings>
#include <QString>

#include <algorithm>
#include <memory>
#include <mutex>

namespace platform {
namespace {

std::mutex gMutex;
std::string gTestFolder;

std::unique_ptr<QSettings> open(const std::string& key)
{
    std::string folder;
    {
        std::lock_guard lock(gMutex);
        // The folder is copied under the lock and used outside it, so the lock is not held while
        // QSettings opens.
        folder = gTestFolder;
    }
    if (!folder.empty()) {
        return std::make_unique<QSettings>(QString::fromStdString(folder + "/" + key + ".ini"),
                                           QSettings::IniFormat);
    }
    // The application key serves as both organisation and application name.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QString::fromStdString(key), QString::fromStdString(key));
}

QString keyOf(const std::string& section, const std::string& key)
{
    return QString::fromStdString(section + "/" + key);
}

constexpr const char* kRecentSection = "Recent File List";

} // namespace

Settings::Settings(const std::string& applicationKey) : m_key(applicationKey) {}

int Settings::getInt(const std::string& section, const std::string& key, int fallback) const
{
    bool ok = false;
    const int value = open(m_key)->value(keyOf(section, key), fallback).toInt(&ok);
    // A stored value that is not an integer gives the fallback.
    return ok ? value : fallback;
}

void Settings::setInt(const std::string& section, const std::string& key, int value)
{
    open(m_key)->setValue(keyOf(section, key), value);
}

std::string Settings::getString(const std::string& section, const std::string& key,
                                const std::string& fallback) const
{
    return open(m_key)->value(keyOf(section, key), QString::fromStdString(fallback)).toString().toStdString();
}

void Settings::setString(const std::string& section, const std::string& key, const std::string& value)
{
    open(m_key)->setValue(keyOf(section, key), QString::fromStdString(value));
}

std::vector<std::string> Settings::recentFiles() const
{
    std::vector<std::string> files;
    // Reading stops at the first missing or empty entry, so a gap would hide everything after it.
    for (int i = 1;; ++i) {
        const std::string path = getString(kRecentSection, "File" + std::to_string(i));
        if (path.empty())
            break;
        files.push_back(path);
    }
    return files;
}

void Settings::addRecentFile(const std::string& path, int capacity)
{
    std::vector<std::string> files = recentFiles();
    // Example: a list a, b, c with b added and a capacity of 2 gives b, a.
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
    files.insert(files.begin(), path);
    // A capacity of 0 or less means no limit.
    if (capacity > 0 && static_cast<int>(files.size()) > capacity)
        files.resize(static_cast<std::size_t>(capacity));
    auto settings = open(m_key);
    // The whole section is cleared before rewriting, so no stale higher-numbered entries remain.
    settings->remove(kRecentSection);
    for (std::size_t i = 0; i < files.size(); ++i)
        settings->setValue(keyOf(kRecentSection, "File" + std::to_string(i + 1)), QString::fromStdString(files[i]));
}

void Settings::removeRecentFile(const std::string& path)
{
    std::vector<std::string> files = recentFiles();
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
    auto settings = open(m_key);
    settings->remove(kRecentSection);
    for (std::size_t i = 0; i < files.size(); ++i)
        settings->setValue(keyOf(kRecentSection, "File" + std::to_string(i + 1)), QString::fromStdString(files[i]));
}

// An empty folder returns to the per-user location.
void Settings::useFolderForTests(const std::string& folder)
{
    std::lock_guard lock(gMutex);
    gTestFolder = folder;
}

} // namespace platform
