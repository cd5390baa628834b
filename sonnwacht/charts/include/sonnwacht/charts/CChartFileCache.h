#pragma once
// The yield charts' file reads. While a refresh is open every day-yield file is read at most
// once, a missing one included; the last close forgets everything, so the next refresh sees
// the files as they are then. Reads are counted for tests and benchmarks.

#include "platform/DateTime.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

class CErtragValues;
class CWrDayData;

class CChartFileCache {
public:
    CChartFileCache();
    ~CChartFileCache();
    CChartFileCache(const CChartFileCache&) = delete;
    CChartFileCache& operator=(const CChartFileCache&) = delete;

    // Opens (or joins) a refresh for the lifetime of the scope.
    class Scope {
    public:
        explicit Scope(CChartFileCache& cache);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        CChartFileCache& m_cache;
    };

    // The day's yield values, null when the day has no file. Valid until the refresh closes
    // (outside a refresh: until the next call).
    const CErtragValues* ertrag(const platform::DateTime& date);
    // The logger's day file of the date into record (CWrDataFile::Read); counted, not kept.
    bool readWrDay(const platform::DateTime& date, CWrDayData* record);

    // Files opened for reading so far (found or not).
    std::size_t reads() const { return m_reads; }

private:
    void open();
    void close();

    int m_depth = 0;
    std::size_t m_reads = 0;
    std::unordered_map<std::int64_t, std::unique_ptr<CErtragValues>> m_days;
};
