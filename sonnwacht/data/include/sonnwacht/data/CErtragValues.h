#pragma once
// One day's yields per inverter in Wh, carried between the day-yield files, the plant
// total file and their users. Entry i belongs to inverter i+1; only the first WrNumber
// entries of the open project are used.

#include "sonnwacht/data/DataLimits.h"

#include <array>

using WrValueArray = std::array<double, MAX_WR_NUMBER>;

class CErtragValues {
public:
    CErtragValues() = default;
    virtual ~CErtragValues() = default;

    // Copies the first WrNumber entries of the three arrays and the three totals. Always true.
    static bool CopyValues(CErtragValues* destination, const CErtragValues* source);
    // out[i] := a[i] - b[i] for i below WrNumber. Always true.
    static bool SubtractValues(WrValueArray& out, const WrValueArray& a, const WrValueArray& b);

    WrValueArray DayValues{};   // yield of the day
    WrValueArray MonthValues{}; // from the first of the month up to and including the day
    WrValueArray YearValues{};  // from 1 January up to and including the day
    // After a day-yield file: the sum of the month values.
    // After the plant total file: the plant's month-to-date yield stored there.
    double MonthTotal = 0.0;
    // After a day-yield file: the sum of the year values.
    double YearTotal = 0.0;
    // After a day-yield file: the sum of the day values (the plant's day yield).
    // After the plant total file: the plant's all-time yield.
    double ThirdTotal = 0.0;
};
