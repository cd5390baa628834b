/*
 * Owns at most one QProcess at a time: start() replaces any earlier one. readLines() gathers
 * standard output in m_output and hands out only lines ended by a newline, keeping a partial line
 * for the next call. stop() ends the program and drops both the process and the buffer.
 */
#include "TestHelperProcess.h"

#include "EndsWithStarter.h"

#include <QElapsedTimer>

#include <algorithm>

TestHelperProcess::~TestHelperProcess()
{
    stop();
}

bool TestHelperProcess::start(const QString& program, const QStringList& arguments)
{
    stop();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    // A test child that is killed (or a test program that ctest ends) leaves no helper behind.
    endWithStarter(*m_process);
    m_process->start(program, arguments);
    return m_process->waitForStarted(10000);
}

bool TestHelperProcess::running() const
{
    return m_process && m_process->state() == QProcess::Running;
}

qint64 TestHelperProcess::pid() const
{
    return running() ? m_process->processId() : 0;
}

QStringList TestHelperProcess::readLines(int count, int timeoutMs)
{
    if (!m_process)
        return {};
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        m_output += m_process->readAllStandardOutput();
        // Ends once enough newlines have come or the program ended; output written before it ended
        // was read just above.
        if (m_output.count('\n') >= count || !running())
            break;
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            break;
        // Waits in slices of at most 50 ms, so the running state and the deadline are checked
        // again often.
        m_process->waitForReadyRead(int(std::min<qint64>(left, 50)));
    }
    return takeCompleteLines();
}

QStringList TestHelperProcess::takeCompleteLines()
{
    // end is 0 when no newline came, so nothing is taken. For "a\nb\nc" end is 4: "a" and "b" are
    // handed over, and "c" stays in the buffer.
    const qsizetype end = m_output.lastIndexOf('\n') + 1;
    QStringList lines = QString::fromUtf8(m_output.left(end)).split('\n');
    m_output.remove(0, end);
    // Drops the empty string that split leaves after the last newline, along with any empty lines.
    lines.removeAll(QString());
    return lines;
}

QString TestHelperProcess::errorOutput()
{
    return m_process ? QString::fromLocal8Bit(m_process->readAllStandardError()) : QString();
}

void TestHelperProcess::stop()
{
    if (!m_process)
        return;
    // terminate() sends SIGTERM and allows five seconds; only then is SIGKILL sent.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
    m_output.clear();
}
