/*
 * Implements the dial-up backend on top of pppd's files. entries() lists the peers folder, and a
 * link counts as active while its pid file in the run folder names a process that exists. dial()
 * starts pppd for a listed entry and waits for it. hangUp() signals the process named in the pid
 * file. Each name passes isSafeName() before it is used in a path or an argument.
 */
#include "PppdBackend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace {
constexpr const char* kProgram = "pppd";
}

PppdBackend::PppdBackend(std::string peersFolder, std::string runFolder)
    : m_peers(std::move(peersFolder)), m_run(std::move(runFolder))
{
}

std::vector<std::string> PppdBackend::entries()
{
    std::vector<std::string> names;
    const QDir dir(QString::fromStdString(m_peers));
    for (const QString& name : dir.entryList(QDir::Files | QDir::Readable, QDir::Name)) {
        const std::string n = name.toStdString();
        if (isSafeName(n))
            names.push_back(n);
    }
    return names;
}

long PppdBackend::pidOf(const std::string& name) const
{
    QFile file(QDir(QString::fromStdString(m_run)).filePath(QStringLiteral("ppp-%1.pid").arg(QString::fromStdString(name))));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const long pid = QString::fromLatin1(file.readLine(32)).trimmed().toLong(&ok);
    // Values of 1 or less are taken as no process, so kill() below never gets 0 or a negative pid,
    // which name process groups.
    if (!ok || pid <= 1)
        return 0;
    // Signal 0 only checks that the process exists. EPERM means it exists but may not be signalled
    // by this user.
    const bool alive = ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
    return alive ? pid : 0;
}

std::vector<std::string> PppdBackend::activeNames() const
{
    std::vector<std::string> names;
    const QDir dir(QString::fromStdString(m_run));
    for (const QString& file : dir.entryList({QStringLiteral("ppp-*.pid")}, QDir::Files, QDir::Name)) {
        // Strips "ppp-" and ".pid": "ppp-isp.pid" has 11 characters, and mid(4, 3) gives "isp".
        const std::string name = file.mid(4, file.size() - 8).toStdString();
        if (isSafeName(name) && pidOf(name) > 0)
            names.push_back(name);
    }
    return names;
}

bool PppdBackend::activeConnections(std::vector<DialupConnection>& out, int&)
{
    for (const std::string& name : activeNames())
        out.push_back({name, "pppd"});
    return true;
}

std::vector<std::string> PppdBackend::linkDevices() const
{
    std::vector<std::string> devices;
    for (const std::string& name : activeNames()) {
        QFile file(QDir(QString::fromStdString(m_run)).filePath(QStringLiteral("ppp-%1.pid").arg(QString::fromStdString(name))));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The first line holds the pid, and the device name is on the second.
        file.readLine(32);
        const std::string device = QString::fromLatin1(file.readLine(64)).trimmed().toStdString();
        if (!device.empty())
            devices.push_back(device);
    }
    return devices;
}

bool PppdBackend::dial(const std::string& name, int& error)
{
    if (!isSafeName(name)) {
        error = kErrorInvalidName;
        return false;
    }
    const std::vector<std::string> known = entries();
    if (std::find(known.begin(), known.end(), name) == known.end()) {
        error = kErrorUnknownEntry;
        return false;
    }
    const platform::ChildProcess::Result r = runProgram({kProgram, "call", name, "linkname", name, "updetach"}, std::chrono::seconds(100));
    // A pppd that started reports its own exit code as the error, which is 0 on success.
    error = r.started ? r.exitCode : kErrorProgramMissing;
    return r.started && r.exitCode == 0;
}

bool PppdBackend::hangUp(const DialupConnection& connection, int& error)
{
    const long pid = isSafeName(connection.name) ? pidOf(connection.name) : 0;
    if (pid <= 0) {
        error = kErrorUnknownEntry;
        return false;
    }
    if (::kill(pid_t(pid), SIGTERM) != 0) {
        error = errno;
        return false;
    }
    return true;
}
