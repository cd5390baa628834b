/*
 * Reads profiles from the "Postfach" settings store. find refuses names that are empty, contain a
 * slash or backslash, or equal "Mail", the section holding the MAPI flag, and uses 120 seconds for
 * a missing or non-positive timeout.
 */
#include "MailProfile.h"

#include "platform/Settings.h"

namespace postfach {

bool MailProfile::mailPresent()
{
    return platform::Settings(kSettingsKey).getInt("Mail", "MAPI", 0) != 0;
}

std::optional<MailProfile> MailProfile::find(const std::string& name)
{
    // A name with a separator would reach into another section of the store.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "Mail")
        return std::nullopt;
    const platform::Settings settings(kSettingsKey);
    MailProfile profile;
    profile.name = name;
    profile.maildir = settings.getString(name, "Maildir");
    // A section without Maildir counts as no profile, so unknown names end here.
    if (profile.maildir.empty())
        return std::nullopt;
    profile.fetchCommand = settings.getString(name, "FetchCommand");
    profile.fetchTimeoutSeconds = settings.getInt(name, "FetchTimeout", 120);
    if (profile.fetchTimeoutSeconds <= 0)
        profile.fetchTimeoutSeconds = 120;
    profile.sendCommand = settings.getString(name, "SendCommand", kDefaultSendCommand);
    return profile;
}

} // namespace postfach
