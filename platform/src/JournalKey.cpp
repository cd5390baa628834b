#include "platform/JournalKey.h"

#include "WriteCalls.h"

#include "platform/AtomicFileBatch.h"
#include "platform/ErrorText.h"
#include "platform/Paths.h"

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

// Why a key file that opened is no key of ours to use; empty when it is one. A FIFO or device
// is never read (opened without waiting), a link only to a file that is private already.
std::string refusalOf(int fd, const std::string& path, bool isLink)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return ErrorText::german(errno);
    if (!S_ISREG(info.st_mode))
        return "Dort steht keine gewöhnliche Datei";
    // Whoever owns it knows the key.
    if (info.st_uid != ::geteuid())
        return "Die Datei gehört einem anderen Benutzer";
    if ((info.st_mode & 077) != 0) {
        if (isLink)
            return "Die Datei ist eine Verknüpfung auf eine Datei, die für andere Benutzer zugänglich ist";
        if (::fchmod(fd, 0600) != 0)
            return "Die Datei ist für andere Benutzer zugänglich und kann nicht geschützt werden: " + ErrorText::german(errno);
    }
    if (isLink) {
        // Another user who may write the folder could put a key of theirs in its place.
        const std::string target = Paths::physical(path);
        struct stat folder {};
        if (target.empty() || ::stat(target.substr(0, target.find_last_of('/') + 1).c_str(), &folder) != 0)
            return ErrorText::german(errno);
        if ((folder.st_mode & 022) != 0 && (folder.st_mode & S_ISVTX) == 0)
            return "Die Datei ist eine Verknüpfung in einen Ordner, den andere Benutzer beschreiben dürfen";
    }
    if (info.st_size == 0)
        return "Die Datei ist leer";
    if (info.st_size != static_cast<off_t>(2 * kKeyBytes))
        return "Die Datei enthält keinen gültigen Schlüssel (64 Hexadezimalziffern)";
    return {};
}

JournalKey::Found readKey(const std::string& path, bool isLink)
{
    JournalKey::Found found{{}, path, {}};
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        found.problem = "Die Datei kann nicht gelesen werden: " + ErrorText::german(errno);
        return found;
    }
    found.problem = refusalOf(fd, path, isLink);
    std::string text(2 * kKeyBytes + 1, '\0');
    std::size_t got = 0;
    while (found.problem.empty() && got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            found.problem = "Die Datei kann nicht gelesen werden: " + ErrorText::german(errno);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    if (found.problem.empty() && !isKey(text))
        found.problem = "Die Datei enthält keinen gültigen Schlüssel (64 Hexadezimalziffern)";
    if (found.problem.empty())
        found.key = std::move(text);
    return found;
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

// What placing a fresh key came to: 0, or the error of the call that failed, and whether the key
// stands at its name all the same (only the sync of its folder failed).
struct Placed {
    int error = 0;
    bool inPlace = false;
};

std::string folderOfKey(const std::string& path)
{
    return path.substr(0, path.find_last_of('/'));
}

// fsync of the key's folder; 0 or its error. Not told to the batch's sync seam, whose tests count
// the syncs of batches; made to fail through its fault seam (SyncFolder) all the same.
int syncKeyFolder(const std::string& folder)
{
    if (const int injected = WriteCalls::injectedFault(AtomicFileBatch::WriteFault::Operation::SyncFolder, folder))
        return injected;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    const int closeError = ::close(fd) == 0 ? 0 : errno;
    return error != 0 ? error : closeError;
}

// Written to a scratch file first and linked into place: a reader never sees half a key, and a
// key another program placed meanwhile stays. The writes fail through the batch's fault seam as
// the system would fail them.
Placed placeKey(const std::string& path, const std::string& key)
{
    using Operation = AtomicFileBatch::WriteFault::Operation;
    std::string scratch = path + ".XXXXXX";
    const int fd = ::mkstemp(scratch.data());
    if (fd < 0)
        return {errno, false};
    int error = ::fchmod(fd, 0600) == 0 ? 0 : errno;
    if (error == 0)
        error = WriteCalls::injectedFault(Operation::Write, path);
    if (error == 0)
        error = WriteCalls::writeAll(fd, key) ? 0 : errno;
    if (error == 0)
        error = WriteCalls::injectedFault(Operation::Sync, path);
    if (error == 0)
        error = ::fsync(fd) == 0 ? 0 : errno;
    const int closeError = ::close(fd) == 0 ? 0 : errno;
    if (error == 0)
        error = closeError;
    if (error == 0)
        error = ::link(scratch.c_str(), path.c_str()) == 0 ? 0 : errno;
    ::unlink(scratch.c_str());
    if (error != 0)
        return {error, false};
    // A journal sealed with the key is only as durable as the key's name.
    return {syncKeyFolder(folderOfKey(path)), true};
}

// Why a key at its name cannot seal yet: its folder cannot be made durable (see foundIn).
std::string notDurable(int error)
{
    return "Der Ordner der Datei kann nicht sicher gespeichert werden: " + ErrorText::german(error);
}

// The user's folder for the key, made private where it is theirs; why not, else.
std::string preparedFolder(const std::string& folder, bool make)
{
    if (make) {
        ::mkdir(folder.substr(0, folder.find_last_of('/')).c_str(), 0700);
        ::mkdir(folder.c_str(), 0700);
    }
    // A link to a folder of the user's (a dotfile manager's) is followed.
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return errno == ENOENT ? std::string() : "Der Ordner der Datei ist nicht zugänglich: " + ErrorText::german(errno);
    if (!S_ISDIR(info.st_mode))
        return "Der Ordner der Datei ist kein Ordner";
    if (info.st_uid != ::geteuid())
        return "Der Ordner der Datei gehört einem anderen Benutzer";
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return "Der Ordner der Datei ist für andere Benutzer zugänglich und kann nicht geschützt werden: "
            + ErrorText::german(errno);
    return {};
}

// What identifies a key file as it was read: the link (if any) and the file it leads to.
struct Identity {
    struct stat link {};
    struct stat file {};
    bool operator==(const Identity& other) const
    {
        const auto same = [](const struct stat& a, const struct stat& b) {
            return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mode == b.st_mode && a.st_uid == b.st_uid
                && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec
                && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec
                && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
        };
        return same(link, other.link) && same(file, other.file);
    }
};

Identity identityOf(const std::string& path)
{
    Identity identity;
    ::lstat(path.c_str(), &identity.link);
    ::stat(path.c_str(), &identity.file);
    return identity;
}

// The user's key, read again only when its folder or file changed (every batch asks).
JournalKey::Found ofUserFolder(bool make)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const bool configGiven = config && *config == '/';
    std::string folder = configGiven ? std::string(config) : Paths::homeFolder();
    if (folder.empty())
        return {{}, "~/.config/Sonnwacht/.journal-key", "Der persönliche Ordner (HOME) ist nicht bekannt"};
    folder += configGiven ? "/Sonnwacht" : "/.config/Sonnwacht";
    static std::mutex mutex;
    static std::string keptFolder;
    static JournalKey::Found kept;
    static Identity keptIdentity;
    static bool keptSeals = false; // read for sealing: its folder synced since (see foundIn)
    const std::lock_guard<std::mutex> hold(mutex);
    const std::string path = folder + kName;
    if (folder == keptFolder && !kept.key.empty() && identityOf(path) == keptIdentity && (keptSeals || !make))
        return kept;
    const std::string problem = preparedFolder(folder, make);
    JournalKey::Found found = problem.empty() ? JournalKey::foundIn(folder, make) : JournalKey::Found{{}, path, problem};
    keptFolder = folder;
    kept = found;
    keptIdentity = identityOf(path);
    keptSeals = make;
    return found;
}

} // namespace

JournalKey::Found JournalKey::foundIn(const std::string& folder, bool make)
{
    const std::string path = folder + kName;
    if (folder.empty())
        return {{}, path, "Der Ordner der Datei ist nicht bekannt"};
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
            return {{}, path, "Dort steht keine gewöhnliche Datei"};
        Found found = readKey(path, S_ISLNK(info.st_mode));
        // A key seals only once its name is durable: a journal sealed with a key that a crash took
        // away again would wait for that key for ever. Its folder is synced once before it seals
        // (a key another program placed a moment ago as much as one placed here before a sync
        // failed), and while that fails it does not seal.
        if (make && !found.key.empty()) {
            if (const int error = syncKeyFolder(folderOfKey(path)))
                return {{}, path, notDurable(error)};
        }
        return found;
    }
    if (errno != ENOENT)
        return {{}, path, "Die Datei kann nicht gelesen werden: " + ErrorText::german(errno)};
    if (!make)
        return {{}, path, "Die Datei fehlt"};
    const std::string fresh = freshKey();
    if (fresh.empty())
        return {{}, path, "Die Datei fehlt, und es kann kein neuer Schlüssel erzeugt werden"};
    const Placed placed = placeKey(path, fresh);
    // Placed, but its name not durable: it stays (another program may have read it already, and
    // removing it could not be made durable either), and seals once its folder syncs.
    if (placed.inPlace && placed.error != 0)
        return {{}, path, notDurable(placed.error)};
    if (placed.error != 0) {
        // Another program may have placed its key meanwhile.
        if (::lstat(path.c_str(), &info) != 0)
            return {{}, path, "Die Datei fehlt und kann nicht angelegt werden: " + ErrorText::german(placed.error)};
    }
    return foundIn(folder, !placed.inPlace);
}

std::string JournalKey::in(const std::string& folder)
{
    return foundIn(folder, true).key;
}

JournalKey::Found JournalKey::forSealing()
{
    return ofUserFolder(true);
}

JournalKey::Found JournalKey::forChecking()
{
    return ofUserFolder(false);
}

std::string JournalKey::ofUser()
{
    return forSealing().key;
}

std::string JournalKey::idOf(const std::string& key)
{
    return seal(key, "Kennung").substr(0, 16);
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
