#include "FetchFailureText.h"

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

// The byte length of a character at text[at] that a line must not show: a C1 control
// (U+0080-U+009F), a zero-width or joining character (U+200B-U+200F, U+2060-U+2064, U+FEFF,
// U+180E), a bidi control (U+061C, U+202A-U+202E, U+2066-U+206F), and the line and paragraph
// separators U+2028/U+2029 (which a caller turns into a blank); 0 for any other.
std::size_t invisibleLength(const std::string& text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned b0 = byte(at);
    const unsigned b1 = byte(at + 1);
    const unsigned b2 = byte(at + 2);
    if (b0 == 0xC2 && b1 >= 0x80 && b1 <= 0x9F)
        return 2;
    if (b0 == 0xD8 && b1 == 0x9C)
        return 2;
    if (b0 == 0xE1 && b1 == 0xA0 && b2 == 0x8E)
        return 3;
    if (b0 == 0xE2 && b1 == 0x80 && ((b2 >= 0x8B && b2 <= 0x8F) || (b2 >= 0xA8 && b2 <= 0xAE)))
        return 3;
    if (b0 == 0xE2 && b1 == 0x81 && ((b2 >= 0xA0 && b2 <= 0xA4) || (b2 >= 0xA6 && b2 <= 0xAF)))
        return 3;
    if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF)
        return 3;
    return 0;
}

bool isLineSeparator(const std::string& text, std::size_t at)
{
    return text.compare(at, 3, "\xE2\x80\xA8") == 0 || text.compare(at, 3, "\xE2\x80\xA9") == 0;
}

// The text as a line shows it: C0 controls and DEL removed, a tab and U+2028/U+2029 become a
// blank, the invisible characters above are dropped; blanks at both ends are cut.
std::string withoutControlCharacters(const std::string& line)
{
    std::string out;
    for (std::size_t i = 0; i < line.size();) {
        const auto u = static_cast<unsigned char>(line[i]);
        if (const std::size_t invisible = invisibleLength(line, i)) {
            if (isLineSeparator(line, i))
                out += ' ';
            i += invisible;
            continue;
        }
        if (u == '\t')
            out += ' ';
        else if (u >= 0x20 && u != 0x7F)
            out += line[i];
        ++i;
    }
    const auto first = out.find_first_not_of(' ');
    const auto last = out.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : out.substr(first, last - first + 1);
}

// The length of the password's appearance at line[at], where blanks the line has between its
// characters (a tab or separator the server put in) are passed over; 0 when it does not stand there.
std::size_t passwordLengthAt(const std::string& line, std::size_t at, const std::string& password)
{
    std::size_t i = at;
    for (std::size_t p = 0; p < password.size(); ++i) {
        if (i >= line.size())
            return 0;
        if (line[i] == password[p])
            ++p;
        else if (line[i] != ' ' || p == 0)
            return 0;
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

std::string whyNotReachable(UnreachableServer::Cause cause)
{
    switch (cause) {
    case UnreachableServer::Cause::Refused:
        return "Verbindung abgelehnt. Bitte prüfen Sie Servername und Port in der Konfiguration des "
               "Abrufprogramms.";
    case UnreachableServer::Cause::TimedOut:
        return "Zeitüberschreitung. Bitte prüfen Sie die Internetverbindung sowie Servername und Port in der "
               "Konfiguration des Abrufprogramms.";
    case UnreachableServer::Cause::NameNotResolved:
        return "Name nicht auflösbar. Bitte prüfen Sie die Internetverbindung und den Servernamen in der "
               "Konfiguration des Abrufprogramms.";
    case UnreachableServer::Cause::None: break;
    }
    return std::string();
}

} // namespace

std::string FetchFailureText::notReachable(const UnreachableServer& unreachable, const std::string& password)
{
    // The name came from the fetch program's output: it is shown as a line of that output is.
    const std::string server = withoutPasswords(unreachable.server(), password);
    return "Der Mailserver " + (server.empty() ? std::string() : "\"" + cutAt(server, kLineBytes) + "\" ")
           + "ist nicht erreichbar: " + whyNotReachable(unreachable.cause());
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
    else if (unreachable.cause() != UnreachableServer::Cause::None)
        text = notReachable(unreachable, password) + "\n\n";
    const std::string command = commandOf(profile) + " (" + program + ")";
    if (!result.started)
        text += commandOf(profile) + " konnte nicht gestartet werden: " + whyNotStarted(program, result.startError);
    else if (result.timedOut)
        text += command + " wurde nach " + std::to_string(profile.fetchTimeoutSeconds)
                + " s abgebrochen (Zeitgrenze FetchTimeout).";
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
    // Hidden only after the cleaning: a control character inside an echoed password would
    // otherwise keep it from being found, and vanish from the text shown.
    std::string line = withoutControlCharacters(text);
    hidePassword(line, withoutControlCharacters(password));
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
