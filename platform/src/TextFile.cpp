/*
 * Reads and writes text files stored in Windows-1252 with CR LF line ends, converting them to
 * UTF-8 with LF line ends in memory. Every write goes through replaceAtomically, which stages the
 * bytes in an AtomicFileBatch and commits them. copyFile moves the raw bytes without any
 * conversion.
 */
#include "platform/TextFile.h"

#include "platform/AtomicFileBatch.h"
#include "platform/Cp1252.h"
#include "platform/WholeFile.h"

namespace platform {
namespace {

std::string encodeLines(std::string_view utf8)
{
    std::string out;
    // Room is reserved for roughly one added CR per 32 characters.
    out.reserve(utf8.size() + utf8.size() / 32);
    const std::string encoded = Cp1252::fromUtf8(utf8);
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        // An existing CR LF is not doubled: "a\r\nb" stays as it is, a lone "\n" becomes CR LF,
        // and a lone CR is kept.
        if (c == '\r' && i + 1 < encoded.size() && encoded[i + 1] == '\n')
            continue;  // the "\n" that follows writes the CR LF
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

} // namespace

bool TextFile::readBytes(const std::string& path, std::string& bytes)
{
    WholeFile file;
    if (!file.read(path))
        return false;
    bytes.assign(file.bytes());
    return true;
}

bool TextFile::readText(const std::string& path, std::string& utf8)
{
    std::string bytes;
    if (!readBytes(path, bytes))
        return false;
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone CR stays in the text.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        text += bytes[i];
    }
    utf8 = Cp1252::toUtf8(text);
    return true;
}

bool TextFile::readLines(const std::string& path, std::vector<std::string>& lines)
{
    std::string text;
    if (!readText(path, text))
        return false;
    std::vector<std::string> result;
    std::size_t start = 0;
    // A final newline adds no empty last line: "a\nb\n" gives {"a","b"}, "a\n\nb" gives
    // {"a","","b"}, and an empty file gives no lines.
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            result.emplace_back(text.substr(start));
            break;
        }
        result.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    lines = std::move(result);
    return true;
}

bool TextFile::writeLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines) {
        text += line;
        // Every line gets a newline, so readLines returns the same lines as long as none contains
        // one.
        text += '\n';
    }
    return writeText(path, text);
}

bool TextFile::writeText(const std::string& path, std::string_view utf8)
{
    return replaceAtomically(path, encodeLines(utf8));
}

bool TextFile::replaceAtomically(const std::string& path, std::string_view bytes)
{
    AtomicFileBatch batch;
    // The commit happens only when staging succeeded.
    return batch.stage(path, bytes) && batch.commit();
}

bool TextFile::copyFile(const std::string& source, const std::string& destination)
{
    std::string bytes;
    return readBytes(source, bytes) && replaceAtomically(destination, bytes);
}

} // namespace platform
