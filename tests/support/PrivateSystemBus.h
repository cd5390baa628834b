#pragma once
// A dbus-daemon of the test's own in place of the machine's system bus: configuration and socket
// in a fresh temporary folder, DBUS_SYSTEM_BUS_ADDRESS pointed at it while it runs. Qt connects
// to the system bus once per process and keeps that connection, so the bus must be started
// before anything in the process touches the system bus. Whenever this bus is not running the
// variable names a path that does not exist, so nothing reaches the machine's bus (and logind).

#include "TestHelperProcess.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class PrivateSystemBus {
public:
    PrivateSystemBus() = default;
    ~PrivateSystemBus();
    PrivateSystemBus(const PrivateSystemBus&) = delete;
    PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

    // Starts the daemon and points the variable at it; false (see error()) when it cannot.
    bool start();
    void stop();
    const QString& error() const { return m_error; }
    const QString& address() const { return m_address; }
    qint64 pid() const { return m_daemon.pid(); }

    // True only when this process's system bus connection provably ends at this daemon: the
    // bus driver answers with the pid of the daemon it runs in.
    bool isOurs() const;

    // Points the variable at a path that does not exist.
    static void refuseSystemBus();

private:
    bool fail(const QString& why);

    std::unique_ptr<QTemporaryDir> m_dir;
    TestHelperProcess m_daemon;
    QString m_address;
    QString m_error;
};
