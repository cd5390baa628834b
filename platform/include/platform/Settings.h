#pragma once
// The application's profile in place of the registry key "Tessaro - Sonnwacht".

#include <string>
#include <vector>

namespace platform {

class Settings {
public:
    static constexpr const char* kApplicationKey = "Tessaro - Sonnwacht";

    explicit Settings(const std::string& applicationKey = kApplicationKey);

    int getInt(const std::string& section, const std::string& key, int fallback) const;
    void setInt(const std::string& section, const std::string& key, int value);
    std::string getString(const std::string& section, const std::string& key,
                          const std::string& fallback = std::string()) const;
    void setString(const std::string& section, const std::string& key, const std::string& value);

    // The recent-file list, newest first, at most `capacity` entries.
    std::vector<std::string> recentFiles() const;
    void addRecentFile(const std::string& path, int capacity = 4);
    void removeRecentFile(const std::string& path);

    // Tests keep their settings apart from the user's.
    static void useFolderForTests(const std::string& folder);

private:
    std::string m_key;
};

} // namespace platform
