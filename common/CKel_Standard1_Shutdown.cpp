// CKel_Standard1: the shut-down setting and a shut-down through systemd-logind.
#include "CKel_Standard1.h"

#include "platform/Settings.h"
#include "platform/Trace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariant>

#include <unistd.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");

// Sends one call and waits for logind's answer; an invalid reply on any D-Bus error.
QDBusMessage callLogind(const QString& path, const QString& interface, const QString& method,
                        const QVariantList& arguments)
{
    // Calls go to the system bus, not the session bus, because logind is a system service.
    QDBusMessage call = QDBusMessage::createMethodCall(kService, path, interface, method);
    call.setArguments(arguments);
    // logind is asked never to prompt for a password: with interactive=false it decides alone.
    call.setInteractiveAuthorizationAllowed(false);
    const QDBusMessage reply = QDBusConnection::systemBus().call(call);
    // A failed call is only traced here, and the reply is still returned. Callers check it with
    // succeeded().
    if (reply.type() != QDBusMessage::ReplyMessage)
        PLATFORM_TRACE("logind %s: %s\n", qPrintable(method), qPrintable(reply.errorMessage()));
    return reply;
}

bool succeeded(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage;
}

// Ends the session this process belongs to.
bool terminateOwnSession()
{
    // Ending the session takes three calls in order. First, GetSessionByPID maps this process to a
    // session object path. Next, that object's Id property is read. Finally, TerminateSession is
    // given the id string. Any failed or empty answer stops the chain with false.
    const QDBusMessage session = callLogind(kManagerPath, kManager, QStringLiteral("GetSessionByPID"),
                                            {QVariant::fromValue(uint(::getpid()))});
    if (!succeeded(session) || session.arguments().isEmpty())
        return false;
    const QString sessionPath = session.arguments().first().value<QDBusObjectPath>().path();
    const QDBusMessage id = callLogind(sessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("Get"), {kSession, QStringLiteral("Id")});
    if (!succeeded(id) || id.arguments().isEmpty())
        return false;
    // Properties.Get wraps its value in a D-Bus variant, so the variant is unwrapped before
    // converting it to text.
    const QString sessionId = id.arguments().first().value<QDBusVariant>().variant().toString();
    if (sessionId.isEmpty())
        return false;
    return succeeded(callLogind(kManagerPath, kManager, QStringLiteral("TerminateSession"), {sessionId}));
}

} // namespace

int CKel_Standard1::GetShutdownSetting()
{
    // -1 is the fallback value passed for when "Shutdown Setting" gives no number.
    return platform::Settings("Desktop").getInt("Explorer", "Shutdown Setting", -1);
}

bool CKel_Standard1::ShutDownWindows(int mode)
{
    // Modes 1 and 3 both end this process's own session, 2 powers off and 4 reboots. Any other
    // mode returns false without contacting logind.
    switch (mode) {
    case 1:
    case 3:
        return terminateOwnSession();
    case 2:
        // The false argument is logind's interactive flag, so logind does not prompt the user.
        return succeeded(callLogind(kManagerPath, kManager, QStringLiteral("PowerOff"), {false}));
    case 4:
        return succeeded(callLogind(kManagerPath, kManager, QStringLiteral("Reboot"), {false}));
    default:
        return false;
    }
}
