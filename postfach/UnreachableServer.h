#pragma once
// A fetch that failed because the mail server could not be reached: the connection refused, no
// answer in time, or a server name that does not resolve, as getmail6 reports it on its error
// output, for example
//   anlage: socket error ([Errno 111] Connection refused)
//   anlage: timeout (timed out)
//   anlage: operation error (error resolving name pop.example.org during connect ([Errno -2] ...))
// The server's name comes from the line of that output which tells the cause, where it names one
// ("error resolving name <name>", "no address for <name>"), else from the
// "<Retriever>:<user>@<server>:<port>:" prefix of getmail's warnings, else from the [retriever]
// section of the getmail rc file the fetch command names. getmail runs its rc files one after the
// other and begins each error line with the failed file's base name: with several rc files that
// line picks the file (of two files of that name in different folders, the server both name, else
// none), and a warning (which may be another file's) is not taken.

#include <string>
#include <vector>

namespace postfach {

class UnreachableServer {
public:
    enum class Cause { None, Refused, TimedOut, NameNotResolved };

    // What the error output of the fetch command (its arguments, program first) tells.
    static UnreachableServer recognise(const std::string& errorOutput, const std::vector<std::string>& arguments);
    // A fetch command stopped at its time limit: the server did not answer in time (TimedOut),
    // named as above where the output or the rc file names it.
    static UnreachableServer silent(const std::string& errorOutput, const std::vector<std::string>& arguments);

    Cause cause() const { return m_cause; }
    // Empty when neither the output nor the rc file names the server.
    const std::string& server() const { return m_server; }

private:
    static Cause causeIn(const std::string& lowerOutput);
    // The first line of the output that tells the cause.
    static std::string lineOf(const std::string& errorOutput, Cause cause);
    // causeLine: the failed retrieval's error line, empty when there is none.
    static std::string serverOf(const std::string& errorOutput, const std::vector<std::string>& arguments,
                                const std::string& causeLine);
    static std::string serverIn(const std::string& causeLine);
    static std::string serverOfWarning(const std::string& errorOutput);

    Cause m_cause = Cause::None;
    std::string m_server;
};

} // namespace postfach
