#pragma once
// The command line of our command-line and desktop programs: options from a known list and at
// most one operand (a file or folder), which must not be empty. "--help" and "-h" ask for the
// usage; they win over any fault of the rest of the line. A file whose name starts with "-" is
// given as "./-name".

#include <string>
#include <vector>

class ProgramArguments {
public:
    explicit ProgramArguments(std::vector<std::string> knownOptions);

    // The arguments without the program name. False with error() for an unknown option, an
    // empty argument or a second operand; true whenever the usage is asked for.
    bool parse(const std::vector<std::string>& arguments);
    // The arguments of main without the program name.
    static std::vector<std::string> of(int argc, char** argv);
    // Whether the arguments ask for the usage, for a program that must answer before it
    // makes anything (a Qt application needs a screen).
    static bool asksForHelp(const std::vector<std::string>& arguments);

    bool helpAsked() const { return m_help; }
    bool has(const std::string& option) const;
    // The operand; empty when none was given.
    const std::string& operand() const { return m_operand; }
    // Why the line was refused, in German, naming the argument.
    const std::string& error() const { return m_error; }

private:
    bool refuse(std::string error);

    std::vector<std::string> m_known;
    std::vector<std::string> m_given;
    std::string m_operand;
    std::string m_error;
    bool m_help = false;
};
