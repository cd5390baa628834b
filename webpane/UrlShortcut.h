#pragma once
// A favourite's link file (".url"): an INI-style file whose section "InternetShortcut" holds
// the address under the key "URL". Read with our own small reader; written the same way.

#include <string>

class UrlShortcut {
public:
    static constexpr std::size_t kMaxAddress = 2048;

    // The address, or "" when the file or the key is missing; at most kMaxAddress characters.
    static std::string readAddress(const std::string& path);
    static bool write(const std::string& path, const std::string& address);
    // A page title reduced to a file name: no path separators, control or reserved characters,
    // no leading dots, at most 100 characters; "Favorit" when nothing is left.
    static std::string safeFileName(const std::string& title);
};
