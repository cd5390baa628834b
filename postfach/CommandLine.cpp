/*
 * Splits one line into arguments in a single left-to-right pass: each argument grows in current
 * and is pushed at the next blank or at the end. inArg records that an argument has begun, so ''
 * still gives an empty argument, and adjoining pieces join, so a'b'"c" gives abc.
 */
#include "CommandLine.h"

namespace postfach {

std::optional<std::vector<std::string>> CommandLine::split(std::string_view line)
{
    std::vector<std::string> args;
    std::string current;
    bool inArg = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (inArg)
                args.push_back(std::move(current));
            current.clear();
            inArg = false;
        } else if (c == '\'') {
            const std::size_t end = line.find('\'', i + 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            current.append(line.substr(i + 1, end - i - 1));
            i = end;
            inArg = true;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i >= line.size())
                    return std::nullopt;
                if (line[i] == '"')
                    break;
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\'))
                    ++i;
                current += line[i];
            }
            inArg = true;
        } else if (c == '\\') {
            // A trailing backslash has nothing to escape, so the whole line is refused.
            if (i + 1 >= line.size())
                return std::nullopt;
            current += line[++i];
            inArg = true;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg)
        args.push_back(std::move(current));
    return args;
}

} // namespace postfach
