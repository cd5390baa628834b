/*
 * Turns SIGTERM and SIGINT into a callback on the Qt event loop through a pipe. The handler only
 * writes one byte, and a QSocketNotifier on the read end drains the pipe and calls onSignal.
 * closeDialogsThen ends the active modal widget, one per event-loop pass, before it runs the given
 * close.
 */
#include "sonnwacht/shell/ShutdownSignals.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int gPipe[2] = {-1, -1};

extern "C" void onShutdownSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe calls here.
    [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &byte, 1);
}

} // namespace

bool ShutdownSignals::install(std::function<void()> onSignal)
{
    // A second install keeps the first callback and reports success.
    if (gPipe[0] >= 0)
        return true;
    // Non-blocking, so a full pipe drops the handler's byte instead of blocking inside the signal,
    // and the drain loop stops once the pipe is empty.
    if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    auto* notifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [onSignal = std::move(onSignal)] {
        char buffer[16];
        // Several signals that arrive before the loop wakes lead to a single onSignal call.
        while (::read(gPipe[0], buffer, sizeof buffer) > 0) {
        }
        onSignal();
    });
    struct sigaction action {};
    action.sa_handler = onShutdownSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls the signal interrupts resume rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    return true;
}

void ShutdownSignals::closeDialogsThen(const std::function<void()>& close)
{
    // A modal dialog runs its own loop: end it first, then close once that loop has returned.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        // Checked again on the next loop pass, so stacked modal dialogs are ended one by one
        // before close runs.
        QTimer::singleShot(0, qApp, [close] { closeDialogsThen(close); });
        return;
    }
    close();
}
