#pragma once
// The data-properties file as lines: header line, data rows and the file's character set.
// Lines keep their bytes as on disk (without line ends), so a rewrite copies every line it
// does not change byte for byte.

#include <string>
#include <string_view>
#include <vector>

namespace layoutor {

class DataPropertiesText {
public:
    // Splits the file's bytes at CR LF or LF. A UTF-8 byte-order mark before the header is
    // taken off the header and marks the file as UTF-8; otherwise it is Windows-1252.
    static DataPropertiesText fromBytes(std::string_view bytes);

    bool isUtf8() const { return m_utf8; }
    bool hasHeader() const { return !m_lines.empty(); }
    // Number of lines after the header.
    int rowCount() const;
    // Line i as on disk; 0 is the header (without the byte-order mark), rows count from 1.
    const std::string& line(int i) const { return m_lines.at(static_cast<std::size_t>(i)); }
    // Line i decoded to UTF-8.
    std::string decodedLine(int i) const;
    // A UTF-8 text in the file's character set.
    std::string encode(std::string_view utf8) const;

    // The file's bytes from these lines: the byte-order mark again when the file had one,
    // every line ended by CR LF.
    std::string toBytes(const std::vector<std::string>& lines) const;
    const std::vector<std::string>& lines() const { return m_lines; }

    // The fields of a line split at ";": two separators enclose an empty field, and a
    // separator at the end adds an empty last field.
    static std::vector<std::string> splitFields(std::string_view line);
    // Field column (1-based) of a line as splitFields would give it; false when the line has
    // fewer fields. Without copying: for scans that look at one column of every line.
    static bool field(std::string_view line, int column, std::string_view& out);

private:
    bool m_utf8 = false;
    std::vector<std::string> m_lines;
};

} // namespace layoutor
