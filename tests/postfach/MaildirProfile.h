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
