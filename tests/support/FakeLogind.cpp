// A stand-in for systemd-logind on a private bus: owns org.freedesktop.login1, answers the
// calls of a shut-down and prints one line per call:
//   CALL <path> <interface>.<member>(<arguments>)
// Started with the argument "deny" it answers every Manager call with AccessDenied.
// Refuses to start unless DBUS_SYSTEM_BUS_ADDRESS names the bus. Stop it with SIGTERM.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <cstdio>

namespace {

// GetSessionByPID answers with this path, and a property Get is answered only when it is sent to
// this same path.
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");

// Registered with SubPath in main, so it receives the calls to /org/freedesktop/login1 and to
// every path below it, the session path included.
class FakeLogind : public QDBusVirtualObject {
public:
    explicit FakeLogind(bool deny) : m_deny(deny) {}

    QString introspect(const QString&) const override { return {}; }

    // Each argument goes through QVariant::toString, so PowerOff(false) prints its argument as
    // false and an argument with no string form prints empty; the line is printed before the reply
    // goes out.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override
    {
        QStringList arguments;
        for (const QVariant& value : message.arguments())
            arguments << value.toString();
        std::printf("CALL %s %s.%s(%s)\n", qPrintable(message.path()), qPrintable(message.interface()),
                    qPrintable(message.member()), qPrintable(arguments.join(',')));
        // Flushed at once because the parent reads these lines while this process keeps running,
        // and a pipe's buffer would hold them back.
        std::fflush(stdout);
        bus.send(answer(message));
        return true;
    }

private:
    QDBusMessage answer(const QDBusMessage& message) const
    {
        const QString member = message.member();
        // The deny check comes first, so in deny mode even GetSessionByPID and unknown Manager
        // members get AccessDenied, while the session's property Get is still answered.
        if (m_deny && message.interface() == QLatin1String("org.freedesktop.login1.Manager"))
            return message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("fake logind: denied"));
        if (member == QLatin1String("GetSessionByPID"))
            return message.createReply(QVariant::fromValue(QDBusObjectPath(kSessionPath)));
        if (member == QLatin1String("PowerOff") || member == QLatin1String("Reboot")
            || member == QLatin1String("TerminateSession"))
            return message.createReply();
        // The second argument of a property Get is the property name; the value goes back wrapped
        // in a variant, as Properties.Get returns it.
        if (member == QLatin1String("Get") && message.path() == kSessionPath
            && message.arguments().value(1).toString() == QLatin1String("Id"))
            return message.createReply(QVariant::fromValue(QDBusVariant(QStringLiteral("1"))));
        return message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("fake logind: ") + member);
    }

    bool m_deny;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS")) {
        std::fprintf(stderr, "DBUS_SYSTEM_BUS_ADDRESS not set: refusing to touch the real system bus\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const bool deny = argc > 1 && QByteArray(argv[1]) == "deny";
    QDBusConnection bus = QDBusConnection::systemBus();
    FakeLogind logind(deny);
    // The object is in place before the name is requested, so a client that sees the name already
    // finds the object behind it.
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &logind, QDBusConnection::SubPath)
        || !bus.registerService(QStringLiteral("org.freedesktop.login1"))) {
        std::fprintf(stderr, "register failed: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("READY\n");
    std::fflush(stdout);
    return app.exec();
}
