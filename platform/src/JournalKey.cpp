#include "platform/JournalKey.h"

#include "platform/Paths.h"
#include "platform/WholeFile.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

constexpr std::size_t kKeyBytes = 32;
constexpr const char* kName = "/.journal-key";

bool isKey(std::string_view text)
{
    if (text.size() != 2 * kKeyBytes)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

std::string readKey(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return {};
    WholeFile file;
    if (!file.read(path) || !isKey(file.bytes()))
        return {};
    return std::string(file.bytes());
}

std::string freshKey()
{
    unsigned char bytes[kKeyBytes];
    std::size_t got = 0;
    while (got < kKeyBytes) {
        const ssize_t n = ::getrandom(bytes + got, kKeyBytes - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        got += static_cast<std::size_t>(n);
    }
    return QByteArray(reinterpret_cast<const char*>(bytes), kKeyBytes).toHex().toStdString();
}

// Written to a scratch file first and linked into place: a reader never sees half a key, and a
// key another program placed meanwhile stays.
bool placeKey(const std::string& path, const std::string& key)
{
    std::string scratch = path + ".XXXXXX";
    const int fd = ::mkstemp(scratch.data());
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size())
        && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::link(scratch.c_str(), path.c_str()) == 0;
    ::unlink(scratch.c_str());
    return ok;
}

} // namespace

std::string JournalKey::in(const std::string& folder)
{
    if (folder.empty())
        return {};
    const std::string path = folder + kName;
    std::string key = readKey(path);
    if (!key.empty())
        return key;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0)
        return {}; // something else stands there: never replaced
    const std::string fresh = freshKey();
    if (fresh.empty())
        return {};
    placeKey(path, fresh);
    return readKey(path);
}

std::string JournalKey::ofUser()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder = config && *config == '/' ? std::string(config) : Paths::homeFolder();
    if (folder.empty())
        return {};
    if (!(config && *config == '/'))
        folder += "/.config";
    folder += "/Sonnwacht";
    // Every journaled batch and every recovery asks: the folder is made and the file read once
    // per process (again only while it gives no key).
    static std::mutex mutex;
    static std::string keptFolder;
    static std::string keptKey;
    const std::lock_guard<std::mutex> hold(mutex);
    if (folder == keptFolder && !keptKey.empty())
        return keptKey;
    ::mkdir(folder.substr(0, folder.find_last_of('/')).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    keptFolder = folder;
    keptKey = in(folder);
    return keptKey;
}

std::string JournalKey::seal(const std::string& key, std::string_view text)
{
    if (key.empty())
        return {};
    const QByteArray mac = QMessageAuthenticationCode::hash(
        QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())), QByteArray::fromStdString(key),
        QCryptographicHash::Sha256);
    return mac.toHex().toStdString();
}

} // namespace platform
