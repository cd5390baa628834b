/*
 * Fills a FileStamp from the file system, reading the size only after the time was read
 * successfully.
 */
#include "FileStamp.h"

namespace layoutor {

bool FileStamp::Of(const std::string& path, FileStamp& stamp)
{
    std::error_code error;
    stamp.time = std::filesystem::last_write_time(path, error);
    if (!error)
        stamp.size = std::filesystem::file_size(path, error);
    return !error;
}

} // namespace layoutor
