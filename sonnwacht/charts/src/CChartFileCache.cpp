/*
 * Keeps the day-yield files read during one refresh or command, keyed by day number, so that
 * repeated lookups of the same day read its file once. Scopes nest through a depth counter, and
 * the map is emptied when the outermost scope ends. A lookup outside any scope reads the file
 * afresh each time. Inverter day files are counted but never kept.
 */
#include "sonnwacht/charts/CChartFileCache.h"

#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CWrDataFile.h"
#include "sonnwacht/data/CWrDayData.h"

CChartFileCache::CChartFileCache() = default;
CChartFileCache::~CChartFileCache() = default;

CChartFileCache::Scope::Scope(CChartFileCache& cache)
    : m_cache(cache)
{
    m_cache.open();
}

CChartFileCache::Scope::~Scope()
{
    m_cache.close();
}

void CChartFileCache::open()
{
    ++m_depth;
}

void CChartFileCache::close()
{
    if (m_depth > 0 && --m_depth == 0)
        m_days.clear();
}

const CErtragValues* CChartFileCache::ertrag(const platform::DateTime& date)
{
    const std::int64_t key = date.dayNumber();
    if (m_depth == 0)
        m_days.clear();
    else if (auto found = m_days.find(key); found != m_days.end())
        return found->second.get();

    auto values = std::make_unique<CErtragValues>();
    ++m_reads;
    // A failed read still stores a null entry, so within a scope that day is not read again and
    // every caller gets null.
    if (!CErtragFile::Read(date.date(), values.get()))
        values.reset();
    return m_days.emplace(key, std::move(values)).first->second.get();
}

bool CChartFileCache::readWrDay(const platform::DateTime& date, CWrDayData* record)
{
    ++m_reads;
    return CWrDataFile::Read(date.date(), record);
}
