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
#include <optional>
#include <thread>

using platform::ChildProcess;

namespace {

std::mutex g_helperMutex;
std::string g_helperProgram; // chosen by the tests; empty: the one beside the library

} // namespace

std::string PageReader::failureText(const ChildProcess::Result& child)
{
    if (child.cancelled)
        return "das Lesen wurde abgebrochen";
    if (!child.started)
        return child.startError == ENOENT
            ? "das Leseprogramm fehlt"
            : "das Leseprogramm konnte nicht gestartet werden (" + platform::ErrorText::german(child.startError) + ")";
    if (child.timedOut || child.signal == SIGXCPU)
        return "Zeitgrenze überschritten";
    if (child.signal != 0)
        return "das Leseprogramm ist abgestürzt (Signal " + std::to_string(child.signal)
            + "). Die Seite selbst ist fehlerhaft; beheben kann das nur ihr Anbieter (bei der Seite des "
              "Datenloggers dessen Hersteller)";
    switch (child.exitCode) {
    case PageWire::kRead: return {};
    case PageWire::kTooManyElements: return "zu viele Elemente";
    case PageWire::kOutOfMemory: return "Speichergrenze überschritten";
    case PageWire::kTooLarge: return "der Inhalt der Seite ist zu umfangreich";
    default: return "das Leseprogramm endete mit dem Fehlercode " + std::to_string(child.exitCode);
    }
}

// What the reader and its thread share: where the results go while the reader lives, the page
// to read next and the token of the helper that runs.
struct PageReader::Mailbox {
    struct Job {
        std::string utf8;
        Done done;
    };

    std::mutex mutex;
    QObject* receiver = nullptr;
    std::optional<Job> next;
    std::shared_ptr<ChildProcess::Cancel> running;
    bool working = false; // a thread works off the pages
};

PageReader::PageReader(QObject* receiver) : m_mailbox(std::make_shared<Mailbox>())
{
    m_mailbox->receiver = receiver;
}

PageReader::~PageReader()
{
    cancel();
    std::lock_guard<std::mutex> lock(m_mailbox->mutex);
    m_mailbox->receiver = nullptr;
}

void PageReader::cancel()
{
    std::lock_guard<std::mutex> lock(m_mailbox->mutex);
    m_mailbox->next.reset();
    if (m_mailbox->running)
        m_mailbox->running->cancel();
}

void PageReader::read(std::string utf8, Done done)
{
    std::lock_guard<std::mutex> lock(m_mailbox->mutex);
    m_mailbox->next = Mailbox::Job{std::move(utf8), std::move(done)};
    if (m_mailbox->running)
        m_mailbox->running->cancel();
    if (m_mailbox->working)
        return; // the thread takes the page once the helper before it is collected
    m_mailbox->working = true;
    std::thread([mailbox = m_mailbox] { work(mailbox); }).detach();
}

// The reader's thread: reads the pages given, one helper at a time, while there are any. It
// lives until its last helper has been collected (the helper's death signal is tied to it).
void PageReader::work(const std::shared_ptr<Mailbox>& mailbox)
{
    std::unique_lock<std::mutex> lock(mailbox->mutex);
    while (mailbox->next) {
        Mailbox::Job job = std::move(*mailbox->next);
        mailbox->next.reset();
        const auto cancel = std::make_shared<ChildProcess::Cancel>();
        mailbox->running = cancel;
        lock.unlock();
        auto result = std::make_shared<Result>(readNow(std::move(job.utf8), cancel.get()));
        lock.lock();
        mailbox->running.reset();
        // Posted while the receiver is known to live; a receiver destroyed before the event is
        // delivered takes the event with it.
        if (mailbox->receiver && !cancel->cancelled())
            QMetaObject::invokeMethod(
                mailbox->receiver, [done = std::move(job.done), result] { done(std::move(*result)); },
                Qt::QueuedConnection);
    }
    mailbox->working = false;
}

PageReader::Result PageReader::readNow(std::string utf8, const ChildProcess::Cancel* cancel)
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
    spec.cancel = cancel;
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
    {
        std::lock_guard<std::mutex> lock(g_helperMutex);
        if (!g_helperProgram.empty())
            return g_helperProgram;
    }
    return platform::Paths::folderOfCode(reinterpret_cast<const void*>(&PageReader::helperProgram)) + "/webpane-parse";
}

void PageReader::setHelperProgram(std::string path)
{
    std::lock_guard<std::mutex> lock(g_helperMutex);
    g_helperProgram = std::move(path);
}
