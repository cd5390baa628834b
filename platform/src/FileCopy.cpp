/*
 * Copies one regular file's bytes, opening every name without following a link. copy works from
 * paths and overwrites an existing destination only after checking that it is a regular file
 * distinct from the source. copyBetween works from names relative to open folders, always creates
 * a new file, and reports in Failure whether the source side or the destination side failed. Both
 * pass through copyBytes, where the WriteCalls test seam can make the write fail for a given
 * destination. Errors come back as errno values, with 0 turned into EIO.
 */
#include "platform/FileCopy.h"

#include "platform/Descriptor.h"
#include "WriteCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

namespace platform {
namespace {

bool failWith(int cause, int& error)
{
    // With cause 0 the result is EIO, so a failure never reports "no error".
    error = cause != 0 ? cause : EIO;
    return false;
}

// The test seam's fault: the copy's write comes out short, and the next one fails with it.
bool writeShort(int fd, std::string_view bytes, int injected)
{
    // With one byte or none, nothing is written before the injected failure.
    if (bytes.size() > 1)
        WriteCalls::writeAll(fd, bytes.substr(0, bytes.size() / 2));
    errno = injected;
    return false;
}

// Copies what is left to read of in to out; readFailed tells which side failed.
bool copyBytes(int in, int out, const std::string& destination, int& error, bool& readFailed)
{
    const int injected = WriteCalls::injectedFault(AtomicFileBatch::WriteFault::Operation::Write, destination);
    std::vector<char> buffer(std::size_t(1) << 16);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        // An interrupted read is simply retried; it does not count as a failure.
        if (got < 0 && errno == EINTR)
            continue;
        // readFailed is set again each round, so after a failure it is true only when the read,
        // not the write, failed.
        readFailed = got < 0;
        if (got < 0)
            return failWith(errno, error);
        if (got == 0)
            return true;
        const std::string_view bytes(buffer.data(), static_cast<std::size_t>(got));
        const bool written = injected != 0 ? writeShort(out, bytes, injected) : WriteCalls::writeAll(out, bytes);
        if (!written)
            return failWith(errno, error);
    }
}

bool failBetween(int cause, bool atSource, FileCopy::Failure& failure)
{
    failure.atSource = atSource;
    return failWith(cause, failure.error);
}

} // namespace

bool FileCopy::copy(const std::string& source, const std::string& destination, int& error)
{
    error = 0;
    // O_NONBLOCK keeps the open from hanging on a FIFO; the S_ISREG check below then refuses it
    // with EINVAL.
    Descriptor in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat from {};
    if (in.get() < 0 || ::fstat(in.get(), &from) != 0)
        return failWith(errno, error);
    if (!S_ISREG(from.st_mode))
        return failWith(EINVAL, error);
    // Emptied only once it is known to be another file than the source; a FIFO standing there
    // does not block the open.
    Descriptor out(
        ::open(destination.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR));
    struct stat to {};
    if (out.get() < 0 || ::fstat(out.get(), &to) != 0)
        return failWith(errno, error);
    // A destination with the source's device and inode, such as a hard link, is the source itself;
    // truncating it would destroy the data, so it is refused with EEXIST.
    if (to.st_dev == from.st_dev && to.st_ino == from.st_ino)
        return failWith(EEXIST, error);
    if (!S_ISREG(to.st_mode))
        return failWith(EINVAL, error);
    // The mask 07777 keeps the setuid, setgid and sticky bits along with the permissions. The 0600
    // given to the open applies only when the file is new.
    if (::ftruncate(out.get(), 0) != 0 || ::fchmod(out.get(), from.st_mode & 07777) != 0)
        return failWith(errno, error);
    bool readFailed = false;
    if (!copyBytes(in.get(), out.get(), destination, error, readFailed))
        return false;
    // Closing explicitly lets a write error reported only at close fail the copy.
    if (!out.close())
        return failWith(errno, error);
    return true;
}

bool FileCopy::copyBetween(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName,
                           const std::string& seamPath, Failure& failure)
{
    failure = {};
    Descriptor in(::openat(fromFolder, fromName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat from {};
    if (in.get() < 0 || ::fstat(in.get(), &from) != 0)
        return failBetween(errno, true, failure);
    if (!S_ISREG(from.st_mode))
        return failBetween(EINVAL, true, failure);
    // O_EXCL: when the name is already taken, the call fails with EEXIST on the destination side
    // and nothing is overwritten.
    Descriptor out(::openat(toFolder, toName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            S_IRUSR | S_IWUSR));
    if (out.get() < 0)
        return failBetween(errno, false, failure);
    bool readFailed = false;
    if (!copyBytes(in.get(), out.get(), seamPath, failure.error, readFailed)) {
        failure.atSource = readFailed;
        return false;
    }
    // UTIME_OMIT leaves the access time as it is; only the modification time is taken from the
    // source.
    const struct timespec times[2] = {{0, UTIME_OMIT}, from.st_mtim};
    // Unlike copy, the mask here is 0777, so setuid, setgid and sticky bits are not carried over.
    if (::fchmod(out.get(), from.st_mode & 0777) != 0 || ::futimens(out.get(), times) != 0 || !out.close())
        return failBetween(errno, false, failure);
    return true;
}

} // namespace platform
