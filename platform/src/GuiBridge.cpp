#include "platform/GuiBridge.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

// The main thread of a Linux process has the process's id as its thread id.
bool isMainThread()
{
    return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid();
}

} // namespace

bool GuiBridge::isGuiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return isMainThread();
    return QThread::currentThread() == app->thread();
}

bool GuiBridge::run(const std::function<void()>& fn)
{
    if (isGuiThread()) {
        fn();
        return true;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return false;
    // Blocks this worker until the GUI thread has run fn; the GUI thread itself never waits.
    return QMetaObject::invokeMethod(app, fn, Qt::BlockingQueuedConnection);
}

} // namespace platform
