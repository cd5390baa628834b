/*
 * Runs per-window timers keyed by handle id and timer id, delivering each tick as a WM_TIMER
 * message event sent synchronously to the window. Every public call goes to the GUI thread through
 * GuiBridge::call and works on one TimerTable, made on first use as a child of the application
 * object. Without an application object the calls return false or 0. A timer whose window has died
 * is removed at its next tick.
 */
#include "platform/WindowTimers.h"

#include "platform/GuiBridge.h"
#include "platform/WindowMessage.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include <map>
#include <utility>

namespace platform {

namespace {

using TimerKey = std::pair<std::uint64_t, std::uintptr_t>;

// The running timers; lives on the GUI thread as a child of the application object, so its
// timers go with the application.
class TimerTable : public QObject {
public:
    explicit TimerTable(QObject* parent) : QObject(parent) {}

    bool set(WindowHandle window, std::uintptr_t id, int periodMs)
    {
        if (!window.isAlive())
            return false;
        const TimerKey key{window.id(), id};
        // operator[] inserts a null entry for a new key, filled just below; setting an existing
        // key restarts that timer with the new period rather than adding a second one.
        QTimer*& timer = m_timers[key];
        if (!timer) {
            timer = new QTimer(this);
            // A period is a lower bound: a coarse timer may fire up to 5 % early.
            timer->setTimerType(Qt::PreciseTimer);
            // The lambda captures the handle, not the object, so each tick looks the window up
            // again.
            QObject::connect(timer, &QTimer::timeout, this, [this, window, id] { tick(window, id); });
        }
        // Periods below minimumPeriodMs are raised to it; a period of 0, for example, runs at
        // minimumPeriodMs.
        timer->start(std::max(periodMs, WindowTimers::minimumPeriodMs));
        return true;
    }

    bool kill(WindowHandle window, std::uintptr_t id)
    {
        auto it = m_timers.find({window.id(), id});
        if (it == m_timers.end())
            return false;
        it->second->stop();
        // deleteLater rather than delete, since kill can run inside this timer's own timeout
        // through tick.
        it->second->deleteLater();
        m_timers.erase(it);
        return true;
    }

    bool isRunning(WindowHandle window, std::uintptr_t id) const
    {
        return m_timers.count({window.id(), id}) != 0;
    }

    int period(WindowHandle window, std::uintptr_t id) const
    {
        auto it = m_timers.find({window.id(), id});
        return it == m_timers.end() ? 0 : it->second->interval();
    }

private:
    void tick(WindowHandle window, std::uintptr_t id)
    {
        QObject* receiver = window.object();
        if (!receiver) {
            kill(window, id);
            return;
        }
        WindowMessageEvent event(WM_TIMER, static_cast<WParam>(id), 0);
        QCoreApplication::sendEvent(receiver, &event);
    }

    std::map<TimerKey, QTimer*> m_timers;
};

TimerTable* table()
{
    // QPointer becomes null when the application object deletes the table, so a later application
    // gets a fresh one.
    static QPointer<TimerTable> instance;
    if (!instance && QCoreApplication::instance())
        instance = new TimerTable(QCoreApplication::instance());
    return instance;
}

} // namespace

bool WindowTimers::set(WindowHandle window, std::uintptr_t id, int periodMs)
{
    return GuiBridge::call([&] {
        TimerTable* t = table();
        return t && t->set(window, id, periodMs);
    });
}

bool WindowTimers::kill(WindowHandle window, std::uintptr_t id)
{
    return GuiBridge::call([&] {
        TimerTable* t = table();
        return t && t->kill(window, id);
    });
}

bool WindowTimers::isRunning(WindowHandle window, std::uintptr_t id)
{
    return GuiBridge::call([&] {
        TimerTable* t = table();
        return t && t->isRunning(window, id);
    });
}

int WindowTimers::period(WindowHandle window, std::uintptr_t id)
{
    return GuiBridge::call([&] {
        TimerTable* t = table();
        return t ? t->period(window, id) : 0;
    });
}

} // namespace platform
