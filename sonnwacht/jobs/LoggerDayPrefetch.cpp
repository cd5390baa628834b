/*
 * Reader threads take day indices in order under one mutex, parse each day outside the lock into
 * slot index % slot count, and then mark it ready. take() moves the released mark forward, which
 * lets readers run up to one slot count past it, and then waits for its own day. Slot records are
 * reused, so only a few days are held at once.
 */
#include "LoggerDayPrefetch.h"

#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CWrDayData.h"

#include "platform/WholeFile.h"

#include <algorithm>

namespace {

// Parsing a day file costs many times reading it, and the readers set the pace: every core but
// the entering thread's reads, up to seven (ten years of 23 inverters took 0.3 s with four
// readers and 0.15 to 0.19 s with seven on an idle eight-core machine).
int readerCount()
{
    // hardware_concurrency() may return 0, and one core gives 0 as well; the clamp turns both into
    // 1 reader. Eight cores give 7 readers and four give 3.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 1, 7);
}

} // namespace

LoggerDayPrefetch::LoggerDayPrefetch(std::vector<std::string> paths, int wrNumber, int intervall, unsigned columns,
                                     DayStep step)
    : m_paths(std::move(paths))
    , m_wrNumber(wrNumber)
    , m_intervall(intervall)
    , m_columns(columns)
    , m_step(std::move(step))
{
    // There are never more readers than paths, and always at least one, even for an empty list.
    // For example, 3 paths on eight cores give 3 readers and 6 slots.
    const int readers = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(readerCount()),
                                                                std::max<std::size_t>(1, m_paths.size())));
    // Day i and day i + size share a slot. mayRead lets a reader begin day i + size only once a
    // take() beyond day i has raised m_released past i.
    m_slots.resize(static_cast<std::size_t>(2 * readers));
    for (Slot& slot : m_slots) {
        slot.day.record = std::make_unique<CWrDayData>();
        // The yield record is allocated only when there is a step to fill it.
        if (m_step)
            slot.day.yields = std::make_unique<CErtragValues>();
    }
    for (int i = 0; i < readers; ++i)
        m_threads.emplace_back([this] { readDays(); });
}

LoggerDayPrefetch::~LoggerDayPrefetch()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // m_stop is set under the lock so that a reader cannot miss it between its check and its
        // wait.
        m_stop = true;
    }
    m_readable.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

const LoggerDayPrefetch::Day& LoggerDayPrefetch::take(std::size_t index)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // m_released only ever grows, so a take() of an earlier index never narrows the window again.
    if (index > m_released) {
        m_released = index;
        m_readable.notify_all();
    }
    Slot& slot = m_slots[index % m_slots.size()];
    // The index check is needed because the slot may still hold its previous day, marked ready.
    m_read.wait(lock, [&] { return slot.ready && slot.index == index; });
    return slot.day;
}

void LoggerDayPrefetch::readDays()
{
    platform::WholeFile file;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_readable.wait(lock, [&] { return m_stop || m_nextToRead >= m_paths.size() || mayRead(m_nextToRead); });
        if (m_stop || m_nextToRead >= m_paths.size())
            return;
        const std::size_t index = m_nextToRead++;
        Slot& slot = m_slots[index % m_slots.size()];
        // The slot is marked not ready before the lock is dropped, while it is being rewritten.
        slot.ready = false;
        lock.unlock();

        // An empty or unreadable path keeps the default outcome, and the step still runs for that
        // day.
        CWrDataFile::Outcome outcome;
        const std::string& path = m_paths[index];
        if (!path.empty() && file.read(path))
            outcome = CWrDataFile::ReadQuietly(file.bytes(), slot.day.record.get(), m_wrNumber, m_intervall, m_columns);
        if (m_step)
            m_step(index, slot.day);

        lock.lock();
        slot.day.outcome = outcome;
        slot.index = index;
        slot.ready = true;
        m_read.notify_all();
    }
}
