/*
 * Keeps host keys by running OpenSSH's tools as child processes. IsKnown asks ssh-keygen about
 * each known-hosts file that exists. Scan parses ssh-keyscan's lines and keeps the best-ranked key
 * for the wanted host, Fingerprint hashes a key for display, and Add appends it to the own file.
 * HostSpec ties these together: the same "host" or "[host]:port" form is searched by ssh-keygen,
 * must head each ssh-keyscan line and is written by Add.
 */
#include "KnownHosts.h"

#include "platform/ChildProcess.h"
#include "platform/Paths.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

namespace simgate {
namespace {

bool isBase64(const std::string& text)
{
    // Only the alphabet is checked, not the length or padding. An empty blob is rejected.
    if (text.empty())
        return false;
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '='))
            return false;
    return true;
}

int preference(const std::string& type)
{
    // Lower ranks are preferred and -1 rejects the type. rfind at position 0 is a prefix test.
    if (type == "ssh-ed25519")
        return 0;
    if (type.rfind("ecdsa-sha2-", 0) == 0)
        return 1;
    if (type == "ssh-rsa")
        return 2;
    return -1;
}

// Runs an OpenSSH tool found on the program search path; its standard output is kept, its
// error output discarded.
platform::ChildProcess::Result runQuietly(std::vector<std::string> arguments)
{
    platform::ChildProcess::Spec spec;
    spec.arguments = std::move(arguments);
    spec.output.use = platform::ChildProcess::Use::Capture;
    return platform::ChildProcess::run(spec);
}

std::string folderOf(const std::string& path)
{
    // "/a/b/known_hosts" gives "/a/b"; a name without a slash gives empty.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

KnownHosts::KnownHosts(std::string ownFile, std::vector<std::string> otherFiles)
    : m_ownFile(std::move(ownFile)), m_otherFiles(std::move(otherFiles))
{
}

std::vector<std::string> KnownHosts::Files() const
{
    std::vector<std::string> files{m_ownFile};
    files.insert(files.end(), m_otherFiles.begin(), m_otherFiles.end());
    return files;
}

std::string KnownHosts::UserKnownHostsOption() const
{
    std::string option = "UserKnownHostsFile=";
    bool first = true;
    for (const std::string& file : Files()) {
        // Each file is quoted and separated by a space, e.g. UserKnownHostsFile="/x/own"
        // "/etc/ssh/ssh_known_hosts".
        option += (first ? "\"" : " \"") + file + "\"";
        first = false;
    }
    return option;
}

std::string KnownHosts::HostSpec(const std::string& host, int port)
{
    return port == 22 ? host : "[" + host + "]:" + std::to_string(port);
}

bool KnownHosts::IsKnown(const std::string& host, int port) const
{
    for (const std::string& file : Files()) {
        // Files that do not exist are skipped. The first file in which ssh-keygen finds the host
        // ends the search.
        if (platform::Paths::exists(file)
            && runQuietly({"ssh-keygen", "-F", HostSpec(host, port), "-f", file}).succeeded())
            return true;
    }
    return false;
}

bool KnownHosts::Scan(const std::string& host, int port, ScannedKey& key) const
{
    const platform::ChildProcess::Result scan =
        runQuietly({"ssh-keyscan", "-T", "5", "-p", std::to_string(port), "--", host});
    if (!scan.started)
        return false;
    const std::string wanted = HostSpec(host, port);
    std::istringstream lines(scan.output);
    std::string line;
    int best = -1;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        ScannedKey candidate;
        if (!(fields >> candidate.hostSpec >> candidate.type >> candidate.blob))
            continue;
        const int rank = preference(candidate.type);
        // Lines whose first field is not exactly the wanted spec, including comment lines, are
        // ignored, as are unknown types and blobs outside the base64 alphabet.
        if (candidate.hostSpec != wanted || rank < 0 || !isBase64(candidate.blob))
            continue;
        // Only a strictly better rank replaces the kept key, so among equal types the first line
        // wins. For an rsa line followed by an ed25519 line, ed25519 is kept. key is left
        // untouched when no line qualifies.
        if (best < 0 || rank < best) {
            best = rank;
            key = candidate;
        }
    }
    return best >= 0;
}

std::string KnownHosts::Fingerprint(const ScannedKey& key)
{
    const QByteArray blob = QByteArray::fromBase64(QByteArray::fromStdString(key.blob));
    const QByteArray hash = QCryptographicHash::hash(blob, QCryptographicHash::Sha256);
    // The trailing '=' padding is dropped to match the form ssh prints.
    return "SHA256:" + hash.toBase64(QByteArray::OmitTrailingEquals).toStdString();
}

bool KnownHosts::Add(const ScannedKey& key) const
{
    if (!platform::Paths::createFolder(folderOf(m_ownFile)))
        return false;
    // O_APPEND adds the line at the end. Mode 0600 applies only when the file is created here.
    const int fd = ::open(m_ownFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::string line = key.Line() + "\n";
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // A short write counts as failure, and the descriptor is closed in every case.
    return ::close(fd) == 0 && written;
}

} // namespace simgate
