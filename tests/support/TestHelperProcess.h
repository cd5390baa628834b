#pragma once
// A helper program that a test starts and owns: started directly (no shell in between, so the
// pid held is the program's own), its standard output read line by line with a bounded wait,
// stopped by that pid (SIGTERM, then SIGKILL) at the latest when the object goes, and killed by
// the kernel when the process that started it ends without stopping it (killed, say). Start it
// from the thread that outlives it (the main thread): the kernel ties it to that thread.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class TestHelperProcess {
public:
    TestHelperProcess() = default;
    ~TestHelperProcess();
    TestHelperProcess(const TestHelperProcess&) = delete;
    TestHelperProcess& operator=(const TestHelperProcess&) = delete;

    // Stops a program started before; false when the new one does not start.
    bool start(const QString& program, const QStringList& arguments);
    bool running() const;
    qint64 pid() const;
    // Waits up to timeoutMs until at least count complete lines have come (or the program ended),
    // then hands over every complete line not handed over before.
    QStringList readLines(int count, int timeoutMs);
    // What the program wrote to its standard error so far.
    QString errorOutput();
    void stop();

private:
    QStringList takeCompleteLines();

    std::unique_ptr<QProcess> m_process;
    QByteArray m_output;
};
