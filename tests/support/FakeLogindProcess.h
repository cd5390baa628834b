#pragma once
// The stand-in for systemd-logind (the program fake_logind) on a private system bus: it owns
// org.freedesktop.login1, answers a shut-down's calls and reports each call it received as
// "<path> <interface>.<member>(<arguments>)". The mode "deny" answers every Manager call with
// AccessDenied. Start it only once PrivateSystemBus runs: it refuses a process without the
// bus variable, and otherwise takes whichever bus that variable names.

#include "TestHelperProcess.h"

#include <QString>
#include <QStringList>

class FakeLogindProcess {
public:
    // Starts the fake and waits until it owns its name; false (see error()) when it cannot.
    bool start(const QString& mode = QString());
    void stop() { m_process.stop(); }
    bool running() const { return m_process.running(); }
    const QString& error() const { return m_error; }

    // Waits up to timeoutMs until at least count calls have come, then hands over every call
    // not handed over before, in the order received.
    QStringList calls(int count, int timeoutMs = 10000);

    // A call on the Manager object as calls() reports it, e.g. managerCall("PowerOff(false)").
    static QString managerCall(const QString& call);

private:
    TestHelperProcess m_process;
    QString m_error;
};
