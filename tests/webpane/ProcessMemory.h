#pragma once
// The test process's resident memory in MB: now, or its peak since resetPeak().

#include <fstream>
#include <string>

// field: "VmRSS:" (now) or "VmHWM:" (the peak).
inline long memoryMb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size())) / 1024;
    return -1;
}

inline void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
