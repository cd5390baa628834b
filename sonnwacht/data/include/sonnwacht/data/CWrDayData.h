#pragma once
// One day of inverter measurements, indexed [inverter 0..MAX_WR_NUMBER-1][row 0..MAX_DAY_INTERVALS-1].
// Storage grows with the highest inverter written; every row never written reads as zeros,
// so a day of 23 inverters does not carry the 12 MB a full table would take.

#include "sonnwacht/data/DataLimits.h"

#include <array>
#include <string>
#include <vector>

// One inverter's values in one storage interval. Time 00:00:00 marks a row without data,
// 11:11:11 a row taken from an unreadable line.
struct WrIntervalRow {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int interval = 0; // seconds (column "s")
    int address = 0;  // logger address (column "Adresse")
    double U_DC_0 = 0.0;
    double I_DC_0 = 0.0;
    double P_DC_WR = 0.0;
    double U_AC_0 = 0.0;
    double I_AC_0 = 0.0;
    double P_AC_WR = 0.0;
    double T_WR = 0.0;
    double E_D_WR = 0.0;

    bool hasNoData() const { return hour == 0 && minute == 0 && second == 0; }
};

class CWrDayData {
public:
    // Units of the columns s, U_DC_0 ... E_D_WR.
    static constexpr int UnitCount = 9;

    CWrDayData();
    virtual ~CWrDayData() = default;

    // Copies rows, day sums, day total and unit texts; the plant text stays. Always true.
    static bool Copy(CWrDayData* destination, const CWrDayData* source);

    // A row to read; rows never written are all zero.
    const WrIntervalRow& row(int inverter, int row) const;
    // A row to fill; grows the storage to reach the inverter.
    WrIntervalRow& row(int inverter, int row);
    // Makes room for the first `inverters` inverters at once.
    void reserveInverters(int inverters);

    std::string PlantText = "Anlage";
    std::array<std::string, UnitCount> Units = {"s", "V", "A", "W", "V", "A", "W", "\u00b0C", "Wh"};
    // Per inverter: the sum of E_D_WR over the day's rows, Wh.
    std::array<double, MAX_WR_NUMBER> DaySums{};
    // The sum of the day sums of the project's inverters, Wh.
    double DayTotal = 0.0;

private:
    static bool isInTable(int inverter, int row);
    static std::size_t indexOf(int inverter, int row);

    std::vector<WrIntervalRow> m_rows; // inverter-major, MAX_DAY_INTERVALS rows per inverter
};
