#include "sonnwacht/data/CWrDayData.h"

#include <algorithm>
#include <cassert>

CWrDayData::CWrDayData() = default;

bool CWrDayData::Copy(CWrDayData* destination, const CWrDayData* source)
{
    if (destination == source)
        return true;
    destination->m_rows = source->m_rows;
    destination->DaySums = source->DaySums;
    destination->DayTotal = source->DayTotal;
    destination->Units = source->Units;
    return true;
}

bool CWrDayData::isInTable(int inverter, int row)
{
    const bool inside = inverter >= 0 && inverter < MAX_WR_NUMBER && row >= 0 && row < MAX_DAY_INTERVALS;
    assert(inside);
    return inside;
}

std::size_t CWrDayData::indexOf(int inverter, int row)
{
    return static_cast<std::size_t>(inverter) * MAX_DAY_INTERVALS + static_cast<std::size_t>(row);
}

const WrIntervalRow& CWrDayData::row(int inverter, int row) const
{
    static const WrIntervalRow empty;
    if (!isInTable(inverter, row))
        return empty;
    const std::size_t index = indexOf(inverter, row);
    return index < m_rows.size() ? m_rows[index] : empty;
}

WrIntervalRow& CWrDayData::row(int inverter, int row)
{
    // An index outside the table is a caller's fault; it must not write outside the storage.
    thread_local WrIntervalRow outside;
    if (!isInTable(inverter, row)) {
        outside = WrIntervalRow();
        return outside;
    }
    const std::size_t index = indexOf(inverter, row);
    if (index >= m_rows.size())
        reserveInverters(inverter + 1);
    return m_rows[index];
}

void CWrDayData::reserveInverters(int inverters)
{
    inverters = std::clamp(inverters, 0, MAX_WR_NUMBER);
    const std::size_t needed = static_cast<std::size_t>(inverters) * MAX_DAY_INTERVALS;
    if (needed > m_rows.size())
        m_rows.resize(needed);
}
