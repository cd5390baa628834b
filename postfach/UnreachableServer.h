#pragma once
// A fetch that failed because the mail server could not be reached: the connection refused, no
// answer in time, or a server name that does not resolve, as getmail6 reports it on its error
// output, for example
//   anlage: socket error ([Errno 111] Connection refused)
//   anlage: timeout (timed out)
//   anlage: operation error (error resolving name pop.example.org during connect ([Errno -2] ...))
// The server's name comes from that output where it names one ("no address for <name>", the
// "<Retriever>:<user>@<server>:<port>:" prefix of getmail's warnings), else from the [retriever]
// section of the one getmail rc file the fetch command names.

#include <string>
#include <vector>

namespace postfach {

class UnreachableServer {
public:
    enum class Cause { None, Refused, TimedOut, NameNotResolved };

    // What the error output of the fetch command (its arguments, program first) tells.
    static UnreachableServer recognise(const std::string& errorOutput, const std::vector<std::string>& arguments);

    Cause cause() const { return m_cause; }
    // Empty when neither the output nor the rc file names the server.
    const std::string& server() const { return m_server; }

private:
    static Cause causeIn(const std::string& lowerOutput);
    static std::string serverIn(const std::string& errorOutput);
    static std::string serverOfRcFile(const std::vector<std::string>& arguments);

    Cause m_cause = Cause::None;
    std::string m_server;
};

} // namespace postfach
