/*
 * Drives the fake_logind program through a TestHelperProcess. start() reads the program's first
 * line, with a limit of 10000 ms, and accepts only READY; otherwise it stops the program and keeps
 * that line and its error output in the error. calls() strips the "CALL " prefix from the lines
 * that follow, and managerCall() builds the text such a line has for a Manager call.
 */
#include "FakeLogindProcess.h"

bool FakeLogindProcess::start(const QString& mode)
{
    m_error.clear();
    if (!m_process.start(QStringLiteral(FAKE_LOGIND_PATH), mode.isEmpty() ? QStringList() : QStringList{mode})) {
        m_error = "fake_logind cannot be started";
        return false;
    }
    const QStringList ready = m_process.readLines(1, 10000);
    if (ready != QStringList{"READY"}) {
        m_error = "fake_logind not ready: " + ready.join('\n') + m_process.errorOutput();
        m_process.stop();
        return false;
    }
    return true;
}

QStringList FakeLogindProcess::calls(int count, int timeoutMs)
{
    QStringList lines = m_process.readLines(count, timeoutMs);
    for (QString& line : lines)
        line.remove(0, QStringLiteral("CALL ").size());
    return lines;
}

QString FakeLogindProcess::managerCall(const QString& call)
{
    return "/org/freedesktop/login1 org.freedesktop.login1.Manager." + call;
}
