#pragma once
// Text files as the data files are kept on disk: Windows-1252 with CR LF, read tolerant of LF.
// Every write replaces the file atomically: a failed write leaves the old content in place.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TextFile {
public:
    // Lines without their line ends, decoded to UTF-8. A last line without a line end is
    // read as usual. False when the file cannot be opened or read.
    static bool readLines(const std::string& path, std::vector<std::string>& lines);
    // The whole file decoded to UTF-8 with every CR LF turned into "\n".
    static bool readText(const std::string& path, std::string& utf8);
    // The raw bytes of the file.
    static bool readBytes(const std::string& path, std::string& bytes);

    // Writes each line encoded as Windows-1252 and ended by CR LF.
    static bool writeLines(const std::string& path, const std::vector<std::string>& lines);
    // Writes UTF-8 text as Windows-1252, every "\n" (or CR LF) written as CR LF.
    static bool writeText(const std::string& path, std::string_view utf8);
    // Replaces the file by these bytes: temporary file in the same folder, flush, rename.
    // An existing file keeps its permissions.
    static bool replaceAtomically(const std::string& path, std::string_view bytes);
    // Byte-exact copy, itself atomic at the destination.
    static bool copyFile(const std::string& source, const std::string& destination);
};

} // namespace platform
