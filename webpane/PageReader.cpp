#include "PageReader.h"

#include "PageWire.h"

#include "platform/ChildProcess.h"
#include "platform/ErrorText.h"
#include "platform/Paths.h"

#include <QMetaObject>
#include <QObject>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>

using platform::ChildProcess;

std::string PageReader::failureText(const ChildProcess::Result& child)
{
    if (!child.started)
        return child.startError == ENOENT
            ? "das Leseprogramm fehlt"
            : "das Leseprogramm konnte nicht gestartet werden (" + platform::ErrorText::german(child.startError) + ")";
    if (child.timedOut || child.signal == SIGXCPU)
        return "Zeitgrenze überschritten";
    if (child.signal != 0)
        return "das Leseprogramm ist abgestürzt (Signal " + std::to_string(child.signal) + ")";
    switch (child.exitCode) {
    case PageWire::kRead: return {};
    case PageWire::kTooManyElements: return "zu viele Elemente";
    case PageWire::kOutOfMemory: return "Speichergrenze überschritten";
    case PageWire::kTooLarge: return "der Inhalt der Seite ist zu umfangreich";
    default: return "das Leseprogramm endete mit dem Fehlercode " + std::to_string(child.exitCode);
    }
}

// Where the results go: the receiver while the reader lives.
struct PageReader::Mailbox {
    std::mutex mutex;
    QObject* receiver = nullptr;
};

PageReader::PageReader(QObject* receiver) : m_mailbox(std::make_shared<Mailbox>())
{
    m_mailbox->receiver = receiver;
}

PageReader::~PageReader()
{
    std::lock_guard<std::mutex> lock(m_mailbox->mutex);
    m_mailbox->receiver = nullptr;
}

void PageReader::read(std::string utf8, Done done)
{
    std::thread([mailbox = m_mailbox, utf8 = std::move(utf8), done = std::move(done)]() mutable {
        auto result = std::make_shared<Result>(readNow(std::move(utf8)));
        // Posted while the receiver is known to live; a receiver destroyed before the event is
        // delivered takes the event with it.
        std::lock_guard<std::mutex> lock(mailbox->mutex);
        if (mailbox->receiver)
            QMetaObject::invokeMethod(
                mailbox->receiver, [done, result] { done(std::move(*result)); }, Qt::QueuedConnection);
    }).detach();
}

PageReader::Result PageReader::readNow(std::string utf8)
{
    ChildProcess::Spec spec;
    spec.arguments = {helperProgram()};
    spec.output = {ChildProcess::Use::Capture, PageWire::maxTreeBytes(utf8.size()) + 1, false};
    spec.errors = {ChildProcess::Use::Capture, 2048, true};
    spec.input = std::move(utf8);
    spec.timeLimit = kTimeLimit;
    spec.limits.cpuTime = kCpuTime;
    spec.limits.addressSpace = kAddressSpace;
    spec.limits.coreDump = false;
    const ChildProcess::Result child = ChildProcess::run(spec);

    Result result;
    result.source = std::move(*spec.input);
    result.failure = failureText(child);
    if (result.failure.empty() && !PageWire::read(child.output, result.document))
        result.failure = "ungültige Antwort des Leseprogramms";
    result.read = result.failure.empty();
    result.errorLines = child.lastErrorLines(3);
    return result;
}

std::string PageReader::helperProgram()
{
    return platform::Paths::folderOfCode(reinterpret_cast<const void*>(&PageReader::helperProgram)) + "/webpane-parse";
}
