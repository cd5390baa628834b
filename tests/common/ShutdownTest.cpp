// The shut-down setting, and the shut-down against a private dbus-daemon with a fake logind.
// Nothing here may reach the real system bus: the suite starts its own bus, points
// DBUS_SYSTEM_BUS_ADDRESS at it before anything in this process touches the system bus, and
// refuses every shut-down call unless the connection provably ends at that bus.
#include "CKel_Standard1.h"
#include "platform/Settings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

namespace {

const char* const kBusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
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

// Reads stdout of process until it holds count lines; the lines so far.
QStringList readLines(QProcess& process, QByteArray& buffer, int count)
{
    for (int i = 0; i < 100 && buffer.count('\n') < count; ++i) {
        process.waitForReadyRead(100);
        buffer += process.readAllStandardOutput();
        if (process.state() != QProcess::Running)
            break;
    }
    QStringList lines = QString::fromUtf8(buffer).split('\n');
    lines.removeAll(QString());
    return lines;
}

void stop(std::unique_ptr<QProcess>& process)
{
    if (!process)
        return;
    // SIGTERM to the process itself, by its pid; no shell stands between.
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
    process.reset();
}

class Shutdown : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
        QFile config(s_dir->filePath("bus.conf"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QByteArray(kBusConfig).replace("@DIR@", s_dir->path().toUtf8()));
        config.close();

        s_bus = std::make_unique<QProcess>();
        s_bus->setProgram("dbus-daemon");
        s_bus->setArguments({"--config-file=" + config.fileName(), "--print-address=1", "--nofork"});
        s_bus->setProcessChannelMode(QProcess::SeparateChannels);
        s_bus->start();
        ASSERT_TRUE(s_bus->waitForStarted(10000)) << "dbus-daemon cannot be started";
        QByteArray out;
        const QStringList lines = readLines(*s_bus, out, 1);
        ASSERT_FALSE(lines.isEmpty()) << s_bus->readAllStandardError().toStdString();
        s_address = lines.first().trimmed();
        ASSERT_TRUE(s_address.startsWith("unix:path=" + s_dir->path() + "/")) << s_address.toStdString();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", s_address.toUtf8());
    }

    static void TearDownTestSuite()
    {
        stop(s_bus);
        s_dir.reset();
    }

    void TearDown() override { stop(m_fake); }

    // True only when this process's system bus is the suite's own private bus.
    static bool onPrivateBus()
    {
        if (!s_bus || s_bus->state() != QProcess::Running)
            return false;
        if (qgetenv("DBUS_SYSTEM_BUS_ADDRESS") != s_address.toUtf8())
            return false;
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected())
            return false;
        // The bus driver answers with the pid of the daemon it runs in: ours, or a refusal.
        const QDBusMessage daemon = bus.call(QDBusMessage::createMethodCall(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "GetConnectionUnixProcessID") << QString("org.freedesktop.DBus"));
        return daemon.type() == QDBusMessage::ReplyMessage
               && daemon.arguments().value(0).toLongLong() == s_bus->processId();
    }

    void startFake(const QString& mode = QString())
    {
        m_fake = std::make_unique<QProcess>();
        m_fake->setProgram(FAKE_LOGIND_PATH);
        if (!mode.isEmpty())
            m_fake->setArguments({mode});
        m_fake->start();
        ASSERT_TRUE(m_fake->waitForStarted(10000));
        const QStringList lines = readLines(*m_fake, m_output, 1);
        ASSERT_EQ(lines.value(0), "READY") << m_fake->readAllStandardError().toStdString();
        m_output.clear();
    }

    // The calls the fake received so far, waiting for at least count of them.
    QStringList calls(int count)
    {
        QStringList lines = readLines(*m_fake, m_output, count);
        m_output.clear();
        for (QString& line : lines)
            line.remove(0, QStringLiteral("CALL ").size());
        return lines;
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
    static std::unique_ptr<QProcess> s_bus;
    static QString s_address;
    std::unique_ptr<QProcess> m_fake;
    QByteArray m_output;
};

std::unique_ptr<QTemporaryDir> Shutdown::s_dir;
std::unique_ptr<QProcess> Shutdown::s_bus;
QString Shutdown::s_address;

const QString kManager = "/org/freedesktop/login1 org.freedesktop.login1.Manager.";

TEST_F(Shutdown, EachModeMakesItsCallWithoutAsking)
{
    startFake();
    ASSERT_TRUE(onPrivateBus()) << "refusing to run: the system bus is not this test's own";
    const QString ownSession = QString::number(::getpid());
    const QStringList endSession = {
        kManager + "GetSessionByPID(" + ownSession + ")",
        "/org/freedesktop/login1/session/_31 org.freedesktop.DBus.Properties.Get(org.freedesktop.login1.Session,Id)",
        kManager + "TerminateSession(1)",
    };
    const std::pair<int, QStringList> cases[] = {
        {1, endSession},
        {2, {kManager + "PowerOff(false)"}},
        {3, endSession},
        {4, {kManager + "Reboot(false)"}},
    };
    for (const auto& [mode, expected] : cases) {
        ASSERT_TRUE(onPrivateBus());
        EXPECT_TRUE(CKel_Standard1::ShutDownWindows(mode)) << mode;
        EXPECT_EQ(calls(expected.size()), expected) << mode;
    }
}

TEST_F(Shutdown, OtherModesSendNothing)
{
    startFake();
    ASSERT_TRUE(onPrivateBus()) << "refusing to run: the system bus is not this test's own";
    for (int mode : {0, 5, -1, 99})
        EXPECT_FALSE(CKel_Standard1::ShutDownWindows(mode)) << mode;
    // The next call is the first the fake sees.
    EXPECT_TRUE(CKel_Standard1::ShutDownWindows(2));
    EXPECT_EQ(calls(1), QStringList{kManager + "PowerOff(false)"});
}

TEST_F(Shutdown, AnErrorAnswerGivesFalse)
{
    startFake("deny");
    ASSERT_TRUE(onPrivateBus()) << "refusing to run: the system bus is not this test's own";
    for (int mode : {1, 2, 3, 4})
        EXPECT_FALSE(CKel_Standard1::ShutDownWindows(mode)) << mode;
    const QStringList seen = calls(4);
    EXPECT_EQ(seen, (QStringList{kManager + "GetSessionByPID(" + QString::number(::getpid()) + ")",
                                 kManager + "PowerOff(false)",
                                 kManager + "GetSessionByPID(" + QString::number(::getpid()) + ")",
                                 kManager + "Reboot(false)"}));
    stop(m_fake);
    // No logind on the bus at all.
    ASSERT_TRUE(onPrivateBus());
    EXPECT_FALSE(CKel_Standard1::ShutDownWindows(2));
}

TEST(ShutdownSetting, ReadFromTheDesktopSettings)
{
    EXPECT_EQ(CKel_Standard1::GetShutdownSetting(), -1);
    platform::Settings("Desktop").setInt("Explorer", "Shutdown Setting", 4);
    EXPECT_EQ(CKel_Standard1::GetShutdownSetting(), 4);
    platform::Settings("Desktop").setInt("Explorer", "Shutdown Setting", 0);
    EXPECT_EQ(CKel_Standard1::GetShutdownSetting(), 0);
}

} // namespace
