/*
 * Drives the nmcli command line to list, dial and hang up connections. Each query asks for terse
 * NAME,TYPE lines. splitTerse() cuts each line, and parseActive() sorts the results by type into
 * dial-up connections (gsm, cdma, pppoe, adsl) and other networks, dropping loopback and empty
 * types. dial() first checks the name against entries(), the dial-up names of all known
 * connections. Both dial() and hangUp() report nmcli's exit status in error, or
 * kErrorProgramMissing when nmcli did not start.
 */
#include "NmcliBackend.h"

#include <algorithm>
#include <sstream>

namespace {

constexpr const char* kProgram = "nmcli";
// nmcli's exit status when the NetworkManager service is not running.
constexpr int kNotRunning = 8;

// Splits one terse line at its unescaped colons.
std::vector<std::string> splitTerse(const std::string& line)
{
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A backslash takes the next byte literally: "My\:Net:gsm" gives "My:Net" and "gsm". A
        // trailing backslash stays, and there is at least one field.
        if (line[i] == '\\' && i + 1 < line.size()) {
            fields.back() += line[++i];
        } else if (line[i] == ':') {
            fields.emplace_back();
        } else {
            fields.back() += line[i];
        }
    }
    return fields;
}

} // namespace

bool NmcliBackend::isDialupType(const std::string& type)
{
    return type == "gsm" || type == "cdma" || type == "pppoe" || type == "adsl";
}

bool NmcliBackend::isNetworkType(const std::string& type)
{
    return !type.empty() && type != "loopback" && !isDialupType(type);
}

std::vector<DialupConnection> NmcliBackend::parseActive(const std::string& output)
{
    std::vector<DialupConnection> connections;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // Strips the CR left by CRLF line ends.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> fields = splitTerse(line);
        // An empty line is one empty field, so it is skipped like any line without exactly two
        // fields.
        if (fields.size() != 2)
            continue;
        if (isDialupType(fields[1]))
            connections.push_back({fields[0], "nmcli", true});
        else if (isNetworkType(fields[1]))
            connections.push_back({fields[0], "nmcli", false});
    }
    return connections;
}

std::vector<std::string> NmcliBackend::parseTerse(const std::string& output)
{
    std::vector<std::string> names;
    for (const DialupConnection& c : parseActive(output)) {
        if (c.dialup)
            names.push_back(c.name);
    }
    return names;
}

bool NmcliBackend::isAvailable()
{
    return !platform::ChildProcess::findProgram(kProgram).empty();
}

std::vector<std::string> NmcliBackend::entries()
{
    const platform::ChildProcess::Result r = runProgram({kProgram, "-t", "-f", "NAME,TYPE", "connection", "show"});
    // Any failure gives an empty list, which makes dial() report an unknown entry.
    return (r.started && r.exitCode == 0) ? parseTerse(r.output) : std::vector<std::string>();
}

bool NmcliBackend::activeConnections(std::vector<DialupConnection>& out, int& error)
{
    bool running = false;
    return activeConnections(out, error, running);
}

bool NmcliBackend::activeConnections(std::vector<DialupConnection>& out, int& error, bool& running)
{
    running = false;
    // Returns true with running false and out untouched; out is only ever appended to.
    if (!isAvailable())
        return true; // no NetworkManager: no connection of its own
    const platform::ChildProcess::Result r = runProgram({kProgram, "-t", "-f", "NAME,TYPE", "connection", "show", "--active"});
    if (r.started && r.exitCode == kNotRunning)
        return true; // installed, but the service is off: the network is run by something else
    running = true;
    if (!r.started || r.exitCode != 0) {
        error = r.started ? r.exitCode : kErrorProgramMissing;
        return false;
    }
    for (DialupConnection& connection : parseActive(r.output))
        out.push_back(std::move(connection));
    return true;
}

bool NmcliBackend::dial(const std::string& name, int& error)
{
    const std::vector<std::string> known = entries();
    if (std::find(known.begin(), known.end(), name) == known.end()) {
        error = kErrorUnknownEntry;
        return false;
    }
    // The 100-second limit passed to runProgram is above nmcli's own 90-second wait.
    const platform::ChildProcess::Result r = runProgram({kProgram, "--wait", "90", "connection", "up", "id", name}, std::chrono::seconds(100));
    error = r.started ? r.exitCode : kErrorProgramMissing;
    return r.started && r.exitCode == 0;
}

bool NmcliBackend::hangUp(const DialupConnection& connection, int& error)
{
    // Only dial-up connections are taken down; others are refused without running nmcli.
    if (!connection.dialup) {
        error = kErrorUnknownEntry;
        return false;
    }
    const platform::ChildProcess::Result r = runProgram({kProgram, "--wait", "10", "connection", "down", "id", connection.name}, std::chrono::seconds(15));
    error = r.started ? r.exitCode : kErrorProgramMissing;
    return r.started && r.exitCode == 0;
}
