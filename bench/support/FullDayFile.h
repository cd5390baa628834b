#pragma once
// A logger day file of 288 five-minute rows with plausible values for every inverter, written
// into the open project as the day's file. Shared by the benchmarks that need large days.

#include "sonnwacht/data/CWrDataFile.h"
#include "sonnwacht/data/CWrDayData.h"

#include "platform/DateTime.h"

#include <memory>

inline void writeFullDay(const platform::DateTime& day, int inverters)
{
    auto record = std::make_unique<CWrDayData>();
    for (int r = 0; r < 288; ++r) {
        for (int j = 0; j < inverters; ++j) {
            WrIntervalRow& row = record->row(j, r);
            const int seconds = (r + 1) * 300;
            row.hour = seconds / 3600;
            row.minute = seconds / 60 % 60;
            row.interval = 300;
            row.address = j + 1;
            row.U_DC_0 = 400.123 + j;
            row.I_DC_0 = 2.345 + 0.001 * r;
            row.P_DC_WR = 812.456 + r;
            row.U_AC_0 = 230.123;
            row.I_AC_0 = 3.456;
            row.P_AC_WR = 790.123 + r;
            row.T_WR = 35.125;
            row.E_D_WR = 12.345 + 0.001 * j;
        }
    }
    CWrDataFile::Write(day, record.get(), inverters);
}
