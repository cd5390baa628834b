#pragma once
// The longest stretch the GUI thread was busy while a test ran: a 10 ms timer on the GUI thread
// notes the thread's CPU time (CLOCK_THREAD_CPUTIME_ID, which hardly depends on the machine's
// load) at each of its ticks; a stretch is the CPU time between two ticks.
//
//   GuiStall stall;
//   stall.start();
//   ... pump events while the page loads ...
//   EXPECT_LT(stall.longestMs(), 1000);

#include <QTimer>

#include <algorithm>
#include <ctime>

class GuiStall {
public:
    GuiStall()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }

    void start()
    {
        m_longest = 0;
        m_last = threadMs();
        m_timer.start();
    }
    double longestMs()
    {
        tick();
        return m_longest;
    }

private:
    static double threadMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }
    void tick()
    {
        const double now = threadMs();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    double m_last = 0;
    double m_longest = 0;
};
