#include "UnreachableServer.h"

#include "platform/Paths.h"
#include "platform/WholeFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>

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

} // namespace

UnreachableServer UnreachableServer::recognise(const std::string& errorOutput, const std::vector<std::string>& arguments)
{
    UnreachableServer found;
    found.m_cause = causeIn(lowerCase(errorOutput));
    if (found.m_cause == Cause::None)
        return found;
    found.m_server = serverIn(errorOutput);
    if (found.m_server.empty())
        found.m_server = serverOfRcFile(arguments);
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

std::string UnreachableServer::serverIn(const std::string& errorOutput)
{
    static const std::regex named("(?:error resolving name|no address for) ([^ ()]+)");
    static const std::regex prefix("Retriever:\\S*@([^@:\\s]+):[0-9]+:");
    std::smatch match;
    for (const std::regex* pattern : {&named, &prefix}) {
        if (std::regex_search(errorOutput, match, *pattern) && isHostName(match[1].str()))
            return match[1].str();
    }
    return std::string();
}

std::string UnreachableServer::serverOfRcFile(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return std::string();
    const std::string program = arguments.front().substr(arguments.front().rfind('/') + 1);
    if (lowerCase(program).find("getmail") == std::string::npos)
        return std::string();
    // With several rc files the one that failed is not known.
    const std::vector<std::string> rcFiles = optionValues(arguments, "-r", "--rcfile");
    if (rcFiles.size() != 1)
        return std::string();
    const std::vector<std::string> folders = optionValues(arguments, "-g", "--getmaildir");
    const std::string folder = folders.empty() ? defaultGetmailFolder() : expandedHome(folders.back());
    const std::string& rcFile = rcFiles.front();
    return serverLineOf(rcFile.rfind('/', 0) == 0 ? rcFile : folder + "/" + rcFile);
}

} // namespace postfach
