/*
 * Checks a command line against a fixed list of options. The of function drops the program name.
 * parse clears the last result, lets a help flag anywhere win, then records known options in order
 * and takes at most one operand. After that, has, operand and error read what parse left.
 */
#include "ProgramArguments.h"

#include <algorithm>

namespace {

bool isHelp(const std::string& argument)
{
    return argument == "--help" || argument == "-h";
}

} // namespace

ProgramArguments::ProgramArguments(std::vector<std::string> knownOptions)
    : m_known(std::move(knownOptions))
{
}

std::vector<std::string> ProgramArguments::of(int argc, char** argv)
{
    std::vector<std::string> arguments;
    // Index 0 is the program name and is skipped.
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return arguments;
}

bool ProgramArguments::asksForHelp(const std::vector<std::string>& arguments)
{
    return std::any_of(arguments.begin(), arguments.end(), isHelp);
}

bool ProgramArguments::parse(const std::vector<std::string>& arguments)
{
    m_given.clear();
    m_operand.clear();
    m_error.clear();
    // Help is checked before anything else, so "-x --help" succeeds even when "-x" is unknown.
    m_help = asksForHelp(arguments);
    if (m_help)
        return true;
    for (const std::string& argument : arguments) {
        if (argument.empty())
            return refuse("leeres Argument");
        // A lone "-" also counts as an option and is refused unless listed. A repeated option is
        // stored twice.
        if (argument.front() == '-') {
            if (std::find(m_known.begin(), m_known.end(), argument) == m_known.end())
                return refuse("unbekannte Option \"" + argument + "\"");
            m_given.push_back(argument);
        } else if (!m_operand.empty()) {
            return refuse("mehr als ein Argument: \"" + m_operand + "\" und \"" + argument + "\"");
        } else {
            m_operand = argument;
        }
    }
    return true;
}

bool ProgramArguments::has(const std::string& option) const
{
    return std::find(m_given.begin(), m_given.end(), option) != m_given.end();
}

bool ProgramArguments::refuse(std::string error)
{
    m_error = std::move(error);
    return false;
}
