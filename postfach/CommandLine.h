#pragma once
// A command stored in the settings as one line, split into its arguments the way a shell would
// split it, without a shell ever running it: blanks separate arguments; '...' keeps everything
// literally; "..." keeps blanks, and a backslash in it escapes " and \; a backslash outside
// quotes escapes the next character. No variables, globs or redirections.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace postfach {

class CommandLine {
public:
    // The arguments; nothing for an unterminated quote or a trailing backslash.
    static std::optional<std::vector<std::string>> split(std::string_view line);
};

} // namespace postfach
