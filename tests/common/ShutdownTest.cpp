// The shut-down setting, and the shut-down against a private dbus-daemon with a fake logind.
// Nothing here may reach the real system bus: the program runs its own bus, points
// DBUS_SYSTEM_BUS_ADDRESS at it before anything in this process touches the system bus, and
// refuses every shut-down call unless the connection provably ends at that bus.
#include "CKel_Standard1.h"
#include "platform/Settings.h"

#include "FakeLogindProcess.h"
#include "PrivateBusEnvironment.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

[[maybe_unused]] const auto* const kPrivateBus = PrivateBusEnvironment::install();

class Shutdown : public ::testing::Test {
protected:
    // True only when this process's system bus is the program's own private bus.
    static bool onPrivateBus() { return PrivateBusEnvironment::bus().isOurs(); }

    void startFake(const QString& mode = QString())
    {
        ASSERT_TRUE(onPrivateBus()) << "no private system bus: " << PrivateBusEnvironment::bus().error().toStdString();
        ASSERT_TRUE(m_fake.start(mode)) << m_fake.error().toStdString();
    }

    // The calls the fake received so far, waiting for at least count of them.
    QStringList calls(int count) { return m_fake.calls(count); }

    FakeLogindProcess m_fake;
};

const QString kManager = FakeLogindProcess::managerCall(QString());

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
    m_fake.stop();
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
