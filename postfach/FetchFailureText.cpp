#include "FetchFailureText.h"

#include "VisibleText.h"

#include <cctype>
#include <cerrno>
#include <sstream>
#include <vector>

namespace postfach {

namespace {

const std::string kSettingsFile = "~/.config/Postfach/Postfach.ini";
const std::string kHidden = "***";

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool isWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// After a keyword that stands as a word, followed by blanks or quotes and then "=" or ":", the
// rest of the line is hidden.
void hideValuesAfter(std::string& line, const std::string& keyword)
{
    const std::string lower = lowerCase(line);
    for (std::size_t at = lower.find(keyword); at != std::string::npos; at = lower.find(keyword, at + 1)) {
        if (at > 0 && isWordCharacter(lower[at - 1]))
            continue;
        std::size_t i = at + keyword.size();
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\'' || line[i] == '"'))
            ++i;
        if (i < line.size() && (line[i] == '=' || line[i] == ':')) {
            line = line.substr(0, i + 1) + " " + kHidden;
            return;
        }
    }
}

// A POP3 "PASS secret" (in any case, as the protocol allows): everything after it is hidden.
void hidePassCommand(std::string& line)
{
    const std::string lower = lowerCase(line);
    for (std::size_t at = lower.find("pass"); at != std::string::npos; at = lower.find("pass", at + 1)) {
        const std::size_t end = at + 4;
        if ((at > 0 && isWordCharacter(lower[at - 1])) || end >= line.size() || (line[end] != ' ' && line[end] != '\t'))
            continue;
        line = line.substr(0, end) + " " + kHidden;
        return;
    }
}

// Cuts at most bytes off the text's start, never inside a UTF-8 character.
std::string cutAt(const std::string& text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end) + "...";
}

// The bytes of a gap the line may have between the password's characters: a blank (what a tab
// or any other space became) or a replacement character (what a byte that was no character
// became); 0 for none.
std::size_t gapAt(const std::string& line, std::size_t at)
{
    if (line[at] == ' ')
        return 1;
    const std::string_view replacement = VisibleText::kReplacement;
    return line.compare(at, replacement.size(), replacement) == 0 ? replacement.size() : 0;
}

// The length of the password's appearance at line[at], where gaps between its characters are
// passed over; 0 when it does not stand there. The line and the password are both whole UTF-8,
// so a gap never falls inside a character.
std::size_t passwordLengthAt(const std::string& line, std::size_t at, const std::string& password)
{
    std::size_t i = at;
    for (std::size_t p = 0; p < password.size();) {
        if (i >= line.size())
            return 0;
        if (line[i] == password[p]) {
            ++p;
            ++i;
            continue;
        }
        const std::size_t gap = p == 0 ? 0 : gapAt(line, i);
        if (gap == 0)
            return 0;
        i += gap;
    }
    return i - at;
}

// Every appearance of the password becomes kHidden.
void hidePassword(std::string& line, const std::string& password)
{
    if (password.empty())
        return;
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (const std::size_t length = passwordLengthAt(line, at, password)) {
            line.replace(at, length, kHidden);
            at += kHidden.size() - 1;
        }
    }
}

std::string commandOf(const MailProfile& profile)
{
    return "Der Abrufbefehl des Mail-Profils \"" + profile.name + "\"";
}

std::string whyNotStarted(const std::string& program, int error)
{
    switch (error) {
    case ENOENT: return "Das Programm \"" + program + "\" wurde nicht gefunden.";
    case EACCES:
    case EPERM: return "Das Programm \"" + program + "\" darf nicht ausgeführt werden.";
    default: return "Das Programm \"" + program + "\" ließ sich nicht starten (Fehler " + std::to_string(error) + ").";
    }
}

const std::string kCheckConnection =
    "Bitte prüfen Sie die Internetverbindung sowie Servername und Port in der Konfiguration des Abrufprogramms.";

std::string whyNotReachable(UnreachableServer::Cause cause)
{
    switch (cause) {
    case UnreachableServer::Cause::Refused:
        return "Verbindung abgelehnt. Bitte prüfen Sie Servername und Port in der Konfiguration des "
               "Abrufprogramms.";
    case UnreachableServer::Cause::TimedOut:
        return "Zeitüberschreitung. " + kCheckConnection;
    case UnreachableServer::Cause::NameNotResolved:
        return "Name nicht auflösbar. Bitte prüfen Sie die Internetverbindung und den Servernamen in der "
               "Konfiguration des Abrufprogramms.";
    case UnreachableServer::Cause::None: break;
    }
    return std::string();
}

// "Der Mailserver ", with its name and a blank after it where it is known.
std::string theServer(const UnreachableServer& unreachable, const std::string& password)
{
    // The name may have come from the fetch program's output: it is shown as a line of that output is.
    const std::string server = FetchFailureText::withoutPasswords(unreachable.server(), password);
    std::string text = "Der Mailserver ";
    if (!server.empty())
        text.append("\"").append(cutAt(server, FetchFailureText::kLineBytes)).append("\" ");
    return text;
}

} // namespace

std::string FetchFailureText::notReachable(const UnreachableServer& unreachable, const std::string& password)
{
    return theServer(unreachable, password) + "ist nicht erreichbar: " + whyNotReachable(unreachable.cause());
}

std::string FetchFailureText::noAnswer(const UnreachableServer& unreachable, const std::string& password)
{
    return theServer(unreachable, password) + "hat nicht rechtzeitig geantwortet. " + kCheckConnection;
}

std::string FetchFailureText::mailOff()
{
    return "Der Mailzugang ist ausgeschaltet: In der Datei " + kSettingsFile
           + " fehlt im Abschnitt [Mail] die Zeile MAPI=1.";
}

std::string FetchFailureText::unknownProfile(const std::string& name)
{
    return "Das Mail-Profil \"" + name + "\" ist nicht eingerichtet: In der Datei " + kSettingsFile
           + " fehlt der Abschnitt [" + name + "] mit der Zeile Maildir=<Ordner der Mails>.";
}

std::string FetchFailureText::noMaildir(const MailProfile& profile)
{
    return "Der Mail-Ordner des Mail-Profils \"" + profile.name + "\" ist kein Maildir (ein Ordner mit den "
           "Unterordnern new, cur und tmp):\n" + profile.maildir + "\n\nBitte prüfen Sie die Zeile Maildir= im Abschnitt ["
           + profile.name + "] der Datei " + kSettingsFile + ".";
}

std::string FetchFailureText::noCommand(const MailProfile& profile)
{
    return "Im Mail-Profil \"" + profile.name + "\" ist kein Abrufbefehl eingetragen, oder er ist unvollständig: "
           "Bitte prüfen Sie die Zeile FetchCommand= im Abschnitt [" + profile.name + "] der Datei " + kSettingsFile + ".";
}

std::string FetchFailureText::failed(const MailProfile& profile, const std::string& program,
                                     const platform::ChildProcess::Result& result, bool refused,
                                     const UnreachableServer& unreachable, const std::string& password)
{
    std::string text;
    if (refused)
        text = "Der Mailserver hat die Anmeldung abgewiesen: Benutzername oder Passwort stimmen nicht. Bitte prüfen "
               "Sie die Zugangsdaten in der Konfiguration des Abrufprogramms.\n\n";
    else if (unreachable.cause() != UnreachableServer::Cause::None && !result.timedOut)
        text = notReachable(unreachable, password) + "\n\n";
    const std::string command = commandOf(profile) + " (" + program + ")";
    if (!result.started)
        text += commandOf(profile) + " konnte nicht gestartet werden: " + whyNotStarted(program, result.startError);
    else if (result.timedOut)
        text += command + " wurde nach " + std::to_string(profile.fetchTimeoutSeconds)
                + " s abgebrochen (Zeitgrenze FetchTimeout).\n\n" + noAnswer(unreachable, password);
    else if (result.signal != 0)
        text += command + " wurde durch das Signal " + std::to_string(result.signal) + " beendet.";
    else
        text += command + " endete mit dem Exit-Code " + std::to_string(result.exitCode) + ".";
    const std::string lines = lastLines(result.errorOutput, password);
    if (!lines.empty())
        text += "\n\nLetzte Meldungen des Abrufprogramms:\n" + lines;
    return text;
}

std::string FetchFailureText::withoutPasswords(const std::string& text, const std::string& password)
{
    // Hidden only after the cleaning: a character that does not show, inside an echoed password,
    // would otherwise keep it from being found, and vanish from the text shown.
    std::string line = VisibleText::line(text);
    hidePassword(line, VisibleText::line(password));
    for (const char* keyword : {"password", "passwort", "passwd"})
        hideValuesAfter(line, keyword);
    hidePassCommand(line);
    return line;
}

std::string FetchFailureText::lastLines(const std::string& errorOutput, const std::string& password)
{
    std::vector<std::string> lines;
    std::istringstream in(errorOutput);
    std::string line;
    while (std::getline(in, line)) {
        line = withoutPasswords(line, password);
        if (!line.empty())
            lines.push_back(cutAt(line, kLineBytes));
    }
    std::string text;
    const std::size_t first = lines.size() > std::size_t(kShownLines) ? lines.size() - kShownLines : 0;
    for (std::size_t i = first; i < lines.size(); ++i)
        text += lines[i] + "\n";
    return text;
}

} // namespace postfach
