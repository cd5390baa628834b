#pragma once
// Reads and parses the logger day files of a run of days ahead of the day being entered, on a
// few threads of its own, while the caller enters the days one after the other in date order.
// At most a few days are read ahead, each into a record that is used again, so a project of
// 500 inverters does not hold a year of day records. Nothing here shows a message: a file that
// does not fit the project leaves its outcome, which the caller reports when it enters the day.
// A caller may have more of each day done on the reader threads (a day step), such as reading
// the day's other files.

#include "sonnwacht/data/CWrDataFile.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CErtragValues;
class CWrDayData;

class LoggerDayPrefetch {
public:
    struct Day {
        CWrDataFile::Outcome outcome;
        std::unique_ptr<CWrDayData> record;
        // For the day step: the day's yield values and whether they were read.
        std::unique_ptr<CErtragValues> yields;
        bool yieldsRead = false;
    };
    // Runs on a reader thread after day `index`'s logger file was read, before the day is
    // taken; days are not stepped in order.
    using DayStep = std::function<void(std::size_t index, Day& day)>;

    // paths: the day files in the order they are taken; an empty path is a day without a file.
    LoggerDayPrefetch(std::vector<std::string> paths, int wrNumber, int intervall, unsigned columns,
                      DayStep step = {});
    // Stops the reading; a file being read is read, and its day stepped, to the end first.
    ~LoggerDayPrefetch();
    LoggerDayPrefetch(const LoggerDayPrefetch&) = delete;
    LoggerDayPrefetch& operator=(const LoggerDayPrefetch&) = delete;

    // Day `index` (of paths), once it is read. Days are taken in order; taking a day gives the
    // one before back, so a reference stays valid until the next take.
    const Day& take(std::size_t index);

private:
    struct Slot {
        Day day;
        std::size_t index = 0;
        bool ready = false;
    };

    void readDays();
    bool mayRead(std::size_t index) const { return index < m_released + m_slots.size(); }

    const std::vector<std::string> m_paths;
    const int m_wrNumber;
    const int m_intervall;
    const unsigned m_columns;
    const DayStep m_step;

    std::mutex m_mutex;
    std::condition_variable m_readable; // a slot came free, or stop
    std::condition_variable m_read;     // a day is ready
    std::vector<Slot> m_slots;          // day i lives in slot i % size
    std::size_t m_nextToRead = 0;
    std::size_t m_released = 0;         // days 0 .. m_released - 1 are done with
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};
