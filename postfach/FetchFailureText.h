#pragma once
// What the user is told when a profile's fetch command or the logon before it fails, in German,
// as a mail client shows its own log-on error: the cause (no such profile, no Maildir, no
// command, not started, exit code, signal, time limit and the server that did not answer in it, a
// refused log-on, a server that cannot be reached) and the last lines of the fetch program's
// error output.
//
// No password reaches the text: the profile's password, the value after "password =",
// "passwd:" or "Passwort=" and everything after a "PASS " command are replaced by "***". Each
// line is made visible first (VisibleText: no control, format, invisible or combining character,
// every space and every character drawn blank a blank, one the font alone draws U+FFFD), and the
// password is hidden also where blanks or replacement characters stand between its characters,
// so no character a server puts into it keeps it readable.

#include "MailProfile.h"
#include "UnreachableServer.h"

#include "platform/ChildProcess.h"

#include <string>

namespace postfach {

class FetchFailureText {
public:
    static constexpr int kShownLines = 5;
    static constexpr std::size_t kLineBytes = 200;

    static std::string mailOff();
    static std::string unknownProfile(const std::string& name);
    static std::string noMaildir(const MailProfile& profile);
    static std::string noCommand(const MailProfile& profile);
    // The command ran (or could not be started) and did not succeed; refused: its output names
    // a refused log-on; unreachable: what its output says of a server it could not reach, or,
    // when the time limit stopped it, the server that did not answer (UnreachableServer::silent).
    static std::string failed(const MailProfile& profile, const std::string& program,
                              const platform::ChildProcess::Result& result, bool refused,
                              const UnreachableServer& unreachable, const std::string& password);
    // "Der Mailserver "<name>" ist nicht erreichbar: <cause>. Bitte prüfen Sie ..."
    static std::string notReachable(const UnreachableServer& unreachable, const std::string& password);
    // "Der Mailserver "<name>" hat nicht rechtzeitig geantwortet. Bitte prüfen Sie ..."
    static std::string noAnswer(const UnreachableServer& unreachable, const std::string& password);

    // The last kShownLines non-blank lines of an error output, each as withoutPasswords gives it
    // and cut at kLineBytes (at a character's start); each ends in "\n".
    static std::string lastLines(const std::string& errorOutput, const std::string& password);
    // One line as VisibleText shows it, then without passwords.
    static std::string withoutPasswords(const std::string& text, const std::string& password);
};

} // namespace postfach
