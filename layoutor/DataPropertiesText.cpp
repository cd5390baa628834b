/*
 * Turns the data-properties file's bytes into lines and back, and splits a line into its ";"
 * fields. fromBytes records whether a UTF-8 byte-order mark led the file, and decodedLine, encode
 * and toBytes use that flag so a rewrite keeps the file's character set.
 */
#include "DataPropertiesText.h"

#include "platform/Cp1252.h"

namespace layoutor {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

} // namespace

DataPropertiesText DataPropertiesText::fromBytes(std::string_view bytes)
{
    DataPropertiesText text;
    // The mark counts only at the very start of the file, and it is cut off so that the header
    // line compares as plain text.
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        text.m_utf8 = true;
        bytes.remove_prefix(kUtf8Bom.size());
    }
    std::size_t start = 0;
    // A final line end adds no empty line, and empty input gives no lines at all. For "a\nb\n" the
    // lines are "a" and "b", and the loop stops when start reaches the size.
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last)
            end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        // Only one trailing CR is dropped, so CR LF and LF both end a line.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        text.m_lines.emplace_back(line);
        if (last)
            break;
        start = end + 1;
    }
    return text;
}

int DataPropertiesText::rowCount() const
{
    // The header is not counted, and an empty file gives 0 rather than -1.
    return m_lines.empty() ? 0 : static_cast<int>(m_lines.size()) - 1;
}

std::string DataPropertiesText::decodedLine(int i) const
{
    const std::string& raw = line(i);
    return m_utf8 ? raw : platform::Cp1252::toUtf8(raw);
}

std::string DataPropertiesText::encode(std::string_view utf8) const
{
    return m_utf8 ? std::string(utf8) : platform::Cp1252::fromUtf8(utf8);
}

std::string DataPropertiesText::toBytes(const std::vector<std::string>& lines) const
{
    std::string bytes;
    if (m_utf8)
        bytes += kUtf8Bom;
    for (const std::string& line : lines) {
        bytes += line;
        // The last line is ended too, so a file read with LF endings is written back with CR LF.
        bytes += "\r\n";
    }
    return bytes;
}

std::vector<std::string> DataPropertiesText::splitFields(std::string_view line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(';', start);
        if (end == std::string_view::npos) {
            fields.emplace_back(line.substr(start));
            return fields;
        }
        fields.emplace_back(line.substr(start, end - start));
        start = end + 1;
    }
}

bool DataPropertiesText::field(std::string_view line, int column, std::string_view& out)
{
    if (column < 1)
        return false;
    std::size_t start = 0;
    // This skips column-1 separators. For "a;b" and column 3, the second search fails and the
    // result is false.
    for (int i = 1; i < column; ++i) {
        const std::size_t end = line.find(';', start);
        if (end == std::string_view::npos)
            return false;
        start = end + 1;
    }
    const std::size_t end = line.find(';', start);
    out = line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    return true;
}

} // namespace layoutor
