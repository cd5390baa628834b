#include "platform/TextFile.h"

#include "platform/Cp1252.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace platform {
namespace {

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

mode_t defaultMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string encodeLines(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 32);
    const std::string encoded = Cp1252::fromUtf8(utf8);
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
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
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return false;
    std::string content;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec)
        content.reserve(static_cast<std::size_t>(size));
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    bytes = std::move(content);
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
    struct stat old {};
    const bool existed = ::stat(path.c_str(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
        return false;

    std::string tmp = folderOf(path) + "/." + nameOf(path) + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes);
    ok = ok && ::fchmod(fd, existed ? (old.st_mode & 07777) : defaultMode()) == 0;
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(tmp.c_str());
    return ok;
}

bool TextFile::copyFile(const std::string& source, const std::string& destination)
{
    std::string bytes;
    return readBytes(source, bytes) && replaceAtomically(destination, bytes);
}

} // namespace platform
