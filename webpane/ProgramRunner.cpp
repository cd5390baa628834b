/*
 * Runs a program found on PATH without a shell and collects its standard output and exit code.
 */
#include "ProgramRunner.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

bool ProgramRunner::isAvailable(const std::string& program)
{
    return !QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty();
}

ProgramResult ProgramRunner::run(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs)
{
    ProgramResult result;
    const QString path = QStandardPaths::findExecutable(QString::fromStdString(program));
    // An unknown program, like one that does not start within ten seconds, gives started false and
    // exit code -1.
    if (path.isEmpty())
        return result;
    QStringList args;
    for (const std::string& a : arguments)
        args << QString::fromStdString(a);
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(path, args, QIODevice::ReadOnly);
    if (!process.waitForStarted(10000))
        return result;
    result.started = true;
    process.closeWriteChannel();
    // On timeout the process is killed, and the result keeps started true but has exit code -1 and
    // no output. A crash also gives -1.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        return result;
    }
    result.output = process.readAllStandardOutput().toStdString();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}
