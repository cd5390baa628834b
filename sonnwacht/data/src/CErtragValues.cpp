/*
 * Copies and subtracts the per-inverter value arrays for the open project's inverters only;
 * entries from WrNumber on are left as they were in the destination. Both methods always return
 * true.
 */
#include "sonnwacht/data/CErtragValues.h"

#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <algorithm>

namespace {

std::size_t usedEntries()
{
    // A negative WrNumber gives 0 entries, so nothing is copied or subtracted.
    return static_cast<std::size_t>(std::clamp(SonnwachtContext::project().WrNumber, 0, MAX_WR_NUMBER));
}

} // namespace

bool CErtragValues::CopyValues(CErtragValues* destination, const CErtragValues* source)
{
    const std::size_t n = usedEntries();
    std::copy_n(source->DayValues.begin(), n, destination->DayValues.begin());
    std::copy_n(source->MonthValues.begin(), n, destination->MonthValues.begin());
    std::copy_n(source->YearValues.begin(), n, destination->YearValues.begin());
    destination->MonthTotal = source->MonthTotal;
    destination->YearTotal = source->YearTotal;
    destination->ThirdTotal = source->ThirdTotal;
    return true;
}

bool CErtragValues::SubtractValues(WrValueArray& out, const WrValueArray& a, const WrValueArray& b)
{
    const std::size_t n = usedEntries();
    for (std::size_t i = 0; i < n; ++i)
        out[i] = a[i] - b[i];
    return true;
}
