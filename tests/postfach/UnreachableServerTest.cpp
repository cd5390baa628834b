// What getmail's error output tells of a server it could not reach, however long its lines.
#include "UnreachableServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using postfach::UnreachableServer;

// The cases include megabyte-long runs without a line end or separator; each must still yield the
// expected cause. The server name is the part after the last "@" and before a numeric port, and it
// stays empty when the port is not a number or no server name follows the "@".
TEST(UnreachableServer, TheServerIsFoundInOnePassOverLongUnbrokenOutput)
{
    using Cause = UnreachableServer::Cause;
    const std::string megabyte(1 << 20, 'x');
    const std::string refused = "\nanlage: socket error ([Errno 111] Connection refused)\n";
    const struct {
        const char* what;
        std::string output;
        Cause cause;
        std::string server;
    } cases[] = {
        {"a warning's user name", "SimplePOP3SSLRetriever:anlage@example.org@pop.example.org:995: read_all" + refused,
         Cause::Refused, "pop.example.org"},
        {"a warning whose port is no number", "SimplePOP3Retriever:anlage@pop.example.org:pop3: read_all" + refused,
         Cause::Refused, ""},
        {"1 MB before the server in a warning",
         "SimplePOP3Retriever:" + megabyte + "@pop.example.org:110: read_all" + refused, Cause::Refused,
         "pop.example.org"},
        {"1 MB of @ in a warning", "SimplePOP3Retriever:" + std::string(1 << 20, '@') + refused, Cause::Refused, ""},
        {"1 MB as the name that does not resolve",
         "anlage: operation error (no address for " + megabyte + " ([Errno -3] Temporary failure))",
         Cause::NameNotResolved, ""},
        {"1 MB in one word before the cause", megabyte + "Retriever:" + megabyte + ": timeout (timed out)",
         Cause::TimedOut, ""},
    };
    for (const auto& c : cases) {
        const UnreachableServer found = UnreachableServer::recognise(c.output, {"fetch"});
        EXPECT_EQ(found.cause(), c.cause) << c.what;
        EXPECT_EQ(found.server(), c.server) << c.what;
    }
}
