#include "UnreachableServer.h"

#include "platform/Paths.h"
#include "platform/WholeFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>

namespace postfach {

namespace {

constexpr int kRcFileLines = 1000;
constexpr std::size_t kLongestServerName = 253;

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool containsAny(const std::string& text, std::initializer_list<const char*> parts)
{
    return std::any_of(parts.begin(), parts.end(), [&](const char* part) { return text.find(part) != std::string::npos; });
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A host name or address as a server name may be written; anything else (a name with blanks or
// control characters a server could have put there) is no name.
bool isHostName(const std::string& name)
{
    return !name.empty() && name.size() <= kLongestServerName
        && std::all_of(name.begin(), name.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == ':'
                   || c == '[' || c == ']';
           });
}

// The text after the phrase in the line, up to a blank, a parenthesis or a control character.
std::string wordAfter(const std::string& line, std::string_view phrase)
{
    const std::size_t at = line.find(phrase);
    if (at == std::string::npos)
        return std::string();
    const std::size_t begin = at + phrase.size();
    std::size_t end = begin;
    while (end < line.size() && line[end] != ' ' && line[end] != '(' && line[end] != ')'
           && static_cast<unsigned char>(line[end]) >= 0x20)
        ++end;
    return line.substr(begin, end - begin);
}

bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The server of "<user>@<server>:<port>:" at text[at] (text[at] is the "@"); empty when the
// text there has another shape.
std::string_view hostAfterAt(std::string_view text, std::size_t at)
{
    const std::size_t host = at + 1;
    std::size_t i = host;
    while (i < text.size() && text[i] != ':' && text[i] != '@')
        ++i;
    if (i == host || i >= text.size() || text[i] != ':')
        return std::string_view();
    const std::size_t port = ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    if (i == port || i >= text.size() || text[i] != ':')
        return std::string_view();
    return text.substr(host, port - 1 - host);
}

// The server in "<Retriever>:<user>@<server>:<port>:" within one word of the output (a user name
// may hold "@" itself, so the last "@" of that shape counts).
std::string_view serverOfWord(std::string_view word)
{
    const std::size_t retriever = word.find("Retriever:");
    if (retriever == std::string_view::npos)
        return std::string_view();
    const std::string_view rest = word.substr(retriever + std::string_view("Retriever:").size());
    for (std::size_t end = rest.size(); end > 0;) {
        const std::size_t at = rest.rfind('@', end - 1);
        if (at == std::string_view::npos)
            break;
        const std::string_view host = hostAfterAt(rest, at);
        if (!host.empty())
            return host;
        end = at;
    }
    return std::string_view();
}

// The value of an option given as "-r x", "--rcfile x", "--rcfile=x" or "-rx".
std::vector<std::string> optionValues(const std::vector<std::string>& arguments, const std::string& shortName,
                                      const std::string& longName)
{
    std::vector<std::string> values;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if ((argument == shortName || argument == longName) && i + 1 < arguments.size())
            values.push_back(arguments[++i]);
        else if (argument.rfind(longName + "=", 0) == 0)
            values.push_back(argument.substr(longName.size() + 1));
        else if (argument.size() > shortName.size() && argument.rfind(shortName, 0) == 0 && argument[1] != '-')
            values.push_back(argument.substr(shortName.size()));
    }
    return values;
}

std::string expandedHome(const std::string& path)
{
    if (path == "~" || path.rfind("~/", 0) == 0)
        return platform::Paths::homeFolder() + path.substr(1);
    return path;
}

// getmail's folder when the command names none: $XDG_CONFIG_HOME/getmail (~/.config/getmail)
// when it exists, else ~/.getmail.
std::string defaultGetmailFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string home = platform::Paths::homeFolder();
    const std::string xdg =
        (config != nullptr && *config != '\0' ? std::string(config) : home + "/.config") + "/getmail";
    return platform::Paths::isFolder(xdg) ? xdg : home + "/.getmail";
}

// "server = name" (or "server: name") in the [retriever] section of an rc file.
std::string serverLineOf(const std::string& path)
{
    if (!platform::WholeFile::canRead(path))
        return std::string();
    std::ifstream in(path);
    std::string line;
    bool inRetriever = false;
    for (int i = 0; i < kRcFileLines && std::getline(in, line); ++i) {
        line = trimmed(line);
        if (!line.empty() && line.front() == '[') {
            inRetriever = lowerCase(line) == "[retriever]";
            continue;
        }
        const std::size_t separator = line.find_first_of("=:");
        if (!inRetriever || separator == std::string::npos || lowerCase(trimmed(line.substr(0, separator))) != "server")
            continue;
        const std::string server = trimmed(line.substr(separator + 1));
        return isHostName(server) ? server : std::string();
    }
    return std::string();
}

// The rc files a getmail command names; none for another program.
std::vector<std::string> rcFilesOf(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return {};
    const std::string program = arguments.front().substr(arguments.front().rfind('/') + 1);
    if (lowerCase(program).find("getmail") == std::string::npos)
        return {};
    return optionValues(arguments, "-r", "--rcfile");
}

// The rc files the failed retrieval may have read: the only one named, or of several those
// whose base name begins the error line ("<name>: ..."), as getmail writes it (two files of one
// name in different folders both); none when that is not one of them.
std::vector<std::string> failedRcFiles(const std::vector<std::string>& rcFiles, const std::string& causeLine)
{
    if (rcFiles.size() == 1)
        return rcFiles;
    const std::size_t colon = causeLine.find(": ");
    if (colon == std::string::npos || colon == 0)
        return {};
    const std::string name = causeLine.substr(0, colon);
    std::vector<std::string> failed;
    std::copy_if(rcFiles.begin(), rcFiles.end(), std::back_inserter(failed),
                 [&](const std::string& rcFile) { return rcFile.substr(rcFile.rfind('/') + 1) == name; });
    return failed;
}

// The server of the failed retrieval's rc file; of several it may have been, the server they all
// name, else none (the error line cannot tell them apart).
std::string serverOfRcFile(const std::vector<std::string>& arguments, const std::vector<std::string>& rcFiles,
                           const std::string& causeLine)
{
    const std::vector<std::string> folders = optionValues(arguments, "-g", "--getmaildir");
    const std::string folder = folders.empty() ? defaultGetmailFolder() : expandedHome(folders.back());
    std::optional<std::string> server;
    for (const std::string& rcFile : failedRcFiles(rcFiles, causeLine)) {
        const std::string named = serverLineOf(rcFile.rfind('/', 0) == 0 ? rcFile : folder + "/" + rcFile);
        if (server && *server != named)
            return std::string();
        server = named;
    }
    return server.value_or(std::string());
}

} // namespace

UnreachableServer UnreachableServer::recognise(const std::string& errorOutput, const std::vector<std::string>& arguments)
{
    UnreachableServer found;
    found.m_cause = causeIn(lowerCase(errorOutput));
    if (found.m_cause != Cause::None)
        found.m_server = serverOf(errorOutput, arguments, lineOf(errorOutput, found.m_cause));
    return found;
}

UnreachableServer UnreachableServer::silent(const std::string& errorOutput, const std::vector<std::string>& arguments)
{
    UnreachableServer found;
    found.m_cause = Cause::TimedOut;
    found.m_server = serverOf(errorOutput, arguments, std::string());
    return found;
}

UnreachableServer::Cause UnreachableServer::causeIn(const std::string& lowerOutput)
{
    // getmail reports a socket's errno with the system's English text and its own word for a
    // time-out ("timeout (timed out)"); a delivery that timed out ("waiting child pid ... timed
    // out") is no fault of the server.
    if (containsAny(lowerOutput, {"connection refused", "[errno 111]"}))
        return Cause::Refused;
    if (containsAny(lowerOutput, {"error resolving name", "no address for", "name or service not known",
                                  "temporary failure in name resolution", "no address associated with hostname",
                                  "[errno -2]", "[errno -3]", "[errno -5]"}))
        return Cause::NameNotResolved;
    if (containsAny(lowerOutput, {": timeout (", "connection timed out", "[errno 110]"}))
        return Cause::TimedOut;
    return Cause::None;
}

std::string UnreachableServer::lineOf(const std::string& errorOutput, Cause cause)
{
    std::istringstream in(errorOutput);
    std::string line;
    while (std::getline(in, line)) {
        if (causeIn(lowerCase(line)) == cause)
            return line;
    }
    return std::string();
}

std::string UnreachableServer::serverOf(const std::string& errorOutput, const std::vector<std::string>& arguments,
                                        const std::string& causeLine)
{
    std::string server = serverIn(causeLine);
    const std::vector<std::string> rcFiles = rcFilesOf(arguments);
    if (server.empty() && rcFiles.size() <= 1)
        server = serverOfWarning(errorOutput);
    if (server.empty())
        server = serverOfRcFile(arguments, rcFiles, causeLine);
    return server;
}

std::string UnreachableServer::serverIn(const std::string& causeLine)
{
    for (const std::string_view phrase : {"error resolving name ", "no address for "}) {
        const std::string name = wordAfter(causeLine, phrase);
        if (isHostName(name))
            return name;
    }
    return std::string();
}

std::string UnreachableServer::serverOfWarning(const std::string& errorOutput)
{
    // Word by word: one pass over the output, however long its words.
    const std::string_view output = errorOutput;
    for (std::size_t begin = 0; begin < output.size();) {
        std::size_t end = begin;
        while (end < output.size() && !isSpace(output[end]))
            ++end;
        const std::string server(serverOfWord(output.substr(begin, end - begin)));
        if (isHostName(server))
            return server;
        begin = end + 1;
    }
    return std::string();
}

} // namespace postfach
