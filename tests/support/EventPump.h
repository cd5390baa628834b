#pragma once
// Event pumping for tests of windows and posted messages.
//   pump()          - delivers the posted messages and releases widgets marked for deletion
//   pumpUntil(cond) - processes events until cond() holds; gives up after 5 s, or the given
//                     milliseconds (returns cond())

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

inline void pump()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

template <typename Cond>
bool pumpUntil(Cond cond, qint64 timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!cond() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return cond();
}
