/*
 * Stores one day's interval rows for each inverter and allocates an inverter's row array only when
 * it is first needed. m_inverters maps an inverter index to its rows or to null, and m_blocks
 * keeps every allocation. The const row() reads an absent inverter as empty rows, and the writable
 * row() allocates it. makeRows serves all missing slots of one call from a single block, and Copy
 * reproduces another object's rows and totals.
 */
#include "sonnwacht/data/CWrDayData.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <type_traits>

CWrDayData::CWrDayData() = default;

bool CWrDayData::Copy(CWrDayData* destination, const CWrDayData* source)
{
    if (destination == source)
        return true;
    // The destination gets rows up to the source's last present inverter: with only slots 0 and 4
    // present, highest is 5.
    int highest = 0;
    for (int i = 0; i < MAX_WR_NUMBER; ++i)
        highest = source->m_inverters[static_cast<std::size_t>(i)] ? i + 1 : highest;
    destination->makeRows(highest);
    for (std::size_t i = 0; i < source->m_inverters.size(); ++i) {
        InverterRows* to = destination->m_inverters[i];
        if (source->m_inverters[i])
            *to = *source->m_inverters[i];
        else if (to)
            to->fill(WrIntervalRow());
    }
    destination->DaySums = source->DaySums;
    destination->DayTotal = source->DayTotal;
    destination->Units = source->Units;
    return true;
}

bool CWrDayData::isInTable(int inverter, int row)
{
    const bool inside = inverter >= 0 && inverter < MAX_WR_NUMBER && row >= 0 && row < MAX_DAY_INTERVALS;
    // Debug builds stop here; otherwise the caller gets false.
    assert(inside);
    return inside;
}

const WrIntervalRow& CWrDayData::row(int inverter, int row) const
{
    // An absent inverter or an out-of-range index reads as one shared default row.
    static const WrIntervalRow empty;
    if (!isInTable(inverter, row))
        return empty;
    const InverterRows* rows = m_inverters[static_cast<std::size_t>(inverter)];
    return rows ? (*rows)[static_cast<std::size_t>(row)] : empty;
}

WrIntervalRow& CWrDayData::row(int inverter, int row)
{
    // An index outside the table is a caller's fault; it must not write outside the storage.
    thread_local WrIntervalRow outside;
    if (!isInTable(inverter, row)) {
        // Reset on each call, so a stray write is not seen by the next stray access on this
        // thread.
        outside = WrIntervalRow();
        return outside;
    }
    if (!m_inverters[static_cast<std::size_t>(inverter)])
        makeRows(inverter + 1);
    return (*m_inverters[static_cast<std::size_t>(inverter)])[static_cast<std::size_t>(row)];
}

void CWrDayData::reserveInverters(int inverters)
{
    makeRows(std::clamp(inverters, 0, MAX_WR_NUMBER));
}

void CWrDayData::reserveInvertersForOverwrite(int inverters)
{
    // Skips value-initialisation, for callers that overwrite every row themselves.
    makeRows(std::clamp(inverters, 0, MAX_WR_NUMBER), false);
}

void CWrDayData::makeRows(int count, bool cleared)
{
    // The block is raw memory from operator new, so the rows must be bytewise copyable and need no
    // destructor.
    static_assert(std::is_trivially_copyable_v<InverterRows> && std::is_trivially_destructible_v<InverterRows>);
    const auto first = m_inverters.begin();
    // count must lie in 0..MAX_WR_NUMBER; the callers here clamp it or derive it from a checked
    // index.
    const std::size_t missing = static_cast<std::size_t>(std::count(first, first + count, nullptr));
    if (missing == 0)
        return;
    // One block serves all missing slots, handed out in index order.
    m_blocks.emplace_back(static_cast<InverterRows*>(::operator new(missing * sizeof(InverterRows))));
    InverterRows* next = m_blocks.back().get();
    if (cleared)
        std::uninitialized_value_construct_n(next, missing);
    for (auto it = first; it != first + count; ++it) {
        if (*it == nullptr)
            *it = next++;
    }
}
