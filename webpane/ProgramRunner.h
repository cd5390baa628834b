#pragma once
// Runs a program found on PATH with an argument list (no shell) and waits for it.

#include <string>
#include <vector>

struct ProgramResult {
    bool started = false;
    int exitCode = -1;
    std::string output; // standard output
};

class ProgramRunner {
public:
    static bool isAvailable(const std::string& program);
    static ProgramResult run(const std::string& program, const std::vector<std::string>& arguments,
                             int timeoutMs = 60000);
};
