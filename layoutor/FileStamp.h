#pragma once
// A file's modification time to the nanosecond and its size: what tells a young description
// file (written within the last seconds, so not buffered) from the same file written again.

#include <cstdint>
#include <filesystem>
#include <string>

namespace layoutor {

struct FileStamp {
    std::filesystem::file_time_type time;
    std::uintmax_t size = 0;

    bool operator==(const FileStamp& other) const { return time == other.time && size == other.size; }
    // False when the time or the size cannot be read.
    static bool Of(const std::string& path, FileStamp& stamp);
};

} // namespace layoutor
