#pragma once
// A Postfach profile on a fresh Maildir of the test's own: the folders new/, cur/ and tmp/,
// Maildir access switched on and nothing to fetch (a test that fetches sets its FetchCommand).

#include "platform/Settings.h"

#include <filesystem>
#include <string>

inline void setUpMaildirProfile(const std::string& profile, const std::string& maildir)
{
    for (const char* sub : {"new", "cur", "tmp"})
        std::filesystem::create_directories(maildir + "/" + sub);
    platform::Settings settings("Postfach");
    settings.setInt("Mail", "MAPI", 1);
    settings.setString(profile, "Maildir", maildir);
    settings.setString(profile, "FetchCommand", "");
    settings.setInt(profile, "FetchTimeout", 120);
}

// A mail file as getmail6 stores it: every CR LF of the mail as sent becomes LF.
inline std::string withLineFeedsOnly(const std::string& mail)
{
    std::string out;
    for (std::size_t i = 0; i < mail.size(); ++i) {
        if (!(mail[i] == '\r' && i + 1 < mail.size() && mail[i + 1] == '\n'))
            out += mail[i];
    }
    return out;
}
