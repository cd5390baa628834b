/*
 * Starts a dbus-daemon from a configuration written into a fresh temporary folder, checks that the
 * address it prints lies in that folder, and only then exports that address. stop() and every
 * failed start() put the refused address back before the daemon and its folder go. isOurs() proves
 * the connection by asking the bus driver for its own pid.
 */
#include "PrivateSystemBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>

namespace {

const char* const kVariable = "DBUS_SYSTEM_BUS_ADDRESS";

// A bus that reads no system policy and activates no services: whatever runs on it was started
// by the test.
const char* const kConfiguration = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=@DIR@/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";

} // namespace

PrivateSystemBus::~PrivateSystemBus()
{
    stop();
}

void PrivateSystemBus::refuseSystemBus()
{
    qputenv(kVariable, "unix:path=/nonexistent/sonnwacht-test-bus");
}

// Records the reason and tears down whatever start() built so far, so each failure in start() is a
// single return of false.
bool PrivateSystemBus::fail(const QString& why)
{
    m_error = why;
    stop();
    return false;
}

bool PrivateSystemBus::start()
{
    // A second start() first ends the earlier daemon and removes its folder.
    stop();
    m_error.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid())
        return fail("no temporary folder for the bus: " + m_dir->errorString());
    QFile config(m_dir->filePath("bus.conf"));
    if (!config.open(QIODevice::WriteOnly)
        || config.write(QByteArray(kConfiguration).replace("@DIR@", m_dir->path().toUtf8())) < 0)
        return fail("cannot write " + config.fileName());
    config.close();

    if (!m_daemon.start("dbus-daemon", {"--config-file=" + config.fileName(), "--print-address=1", "--nofork"}))
        return fail("dbus-daemon cannot be started");
    // With --print-address=1 the daemon writes its address as the first line of standard output;
    // the wait for it is up to 10 seconds.
    const QStringList lines = m_daemon.readLines(1, 10000);
    if (lines.isEmpty())
        return fail("dbus-daemon printed no address: " + m_daemon.errorOutput());
    const QString address = lines.first().trimmed();
    // An address outside the fresh folder means the daemon is not listening where this
    // configuration's listen line says.
    if (!address.startsWith("unix:path=" + m_dir->path() + "/"))
        return fail("dbus-daemon listens elsewhere: " + address);
    m_address = address;
    qputenv(kVariable, m_address.toUtf8());
    return true;
}

void PrivateSystemBus::stop()
{
    // The variable is refused before the daemon stops, so at no moment does it name a daemon that
    // is going away.
    refuseSystemBus();
    m_daemon.stop();
    m_address.clear();
    m_dir.reset();
}

bool PrivateSystemBus::isOurs() const
{
    // Cheap checks come first: a daemon that is not running, or a variable changed since start(),
    // cannot be ours.
    if (!m_daemon.running() || m_address.isEmpty() || qgetenv(kVariable) != m_address.toUtf8())
        return false;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    // The bus driver runs inside the daemon itself, so the pid it reports for its own name is the
    // daemon's pid.
    const QDBusMessage answer = bus.call(QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetConnectionUnixProcessID") << QString("org.freedesktop.DBus"));
    return answer.type() == QDBusMessage::ReplyMessage
           && answer.arguments().value(0).toLongLong() == m_daemon.pid();
}
