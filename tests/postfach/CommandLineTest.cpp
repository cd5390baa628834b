/*
 * Checks that CommandLine::split breaks a line into arguments with shell quoting and escaping,
 * passes operators such as ; | > through as plain words, and returns no value when the input
 * cannot be split.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

using postfach::CommandLine;
using Args = std::vector<std::string>;

TEST(CommandLineTest, SplitsLikeAShellWithoutRunningOne)
{
    const struct {
        const char* line;
        Args args;
    } cases[] = {
        {"sendmail -t -oi", {"sendmail", "-t", "-oi"}},
        {"  getmail   --rcfile  rc ", {"getmail", "--rcfile", "rc"}},
        {"getmail --rcfile \"/home/anna/Eigene Dateien/rc\"", {"getmail", "--rcfile", "/home/anna/Eigene Dateien/rc"}},
        {"a 'b \"c\" $HOME' d", {"a", "b \"c\" $HOME", "d"}},
        {"a \"x\\\"y\\\\z\"", {"a", "x\"y\\z"}},
        {"a\\ b c", {"a b", "c"}},
        {"x; rm -rf / | y > z", {"x;", "rm", "-rf", "/", "|", "y", ">", "z"}},
        {"\"\"", {""}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const auto args = CommandLine::split(c.line);
        ASSERT_TRUE(args.has_value()) << c.line;
        EXPECT_EQ(*args, c.args) << c.line;
    }
    // Each of these ends inside an open quote or on a lone backslash, so split must return no
    // value rather than a partial list.
    for (const char* broken : {"a 'b", "a \"b", "a\\"})
        EXPECT_FALSE(CommandLine::split(broken).has_value()) << broken;
}
