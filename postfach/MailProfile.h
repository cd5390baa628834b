#pragma once
// The mail profiles of this machine, in the settings store "Postfach":
//
//   [Mail]
//   MAPI=1                          mail present; without it no export works
//   [<profile name>]
//   Maildir=/home/anna/Mail/Anlage  the local store (with new/, cur/, tmp/)
//   FetchCommand=getmail --rcfile /home/anna/.getmail/anlage --getmaildir /home/anna/.getmail
//   FetchTimeout=120                seconds (default 120)
//   SendCommand=sendmail -t -oi     (the default)
//
// The commands are argument lists, split like a shell would split them but never run
// through one. Passwords belong in the fetch program's own configuration, never here.

#include <optional>
#include <string>

namespace postfach {

struct MailProfile {
    std::string name;
    std::string maildir;
    std::string fetchCommand;
    int fetchTimeoutSeconds = 120;
    std::string sendCommand;

    static constexpr const char* kSettingsKey = "Postfach";
    static constexpr const char* kDefaultSendCommand = "sendmail -t -oi";

    // The integer "MAPI" of the section "Mail" is not 0.
    static bool mailPresent();
    // The profile of that name when it names a Maildir; nothing for an unknown or empty name.
    static std::optional<MailProfile> find(const std::string& name);
};

} // namespace postfach
