#pragma once
// One day of inverter measurements, indexed [inverter 0..MAX_WR_NUMBER-1][row 0..MAX_DAY_INTERVALS-1].
// An inverter's rows are made when it is first written; every row never written reads as
// zeros, so a day of 23 inverters does not carry the 12 MB a full table would take. A row
// stays where it is while the record lives: references to it survive later writes.

#include "sonnwacht/data/DataLimits.h"

#include <array>
#include <memory>
#include <new>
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
    // Copy with Copy.
    CWrDayData(const CWrDayData&) = delete;
    CWrDayData& operator=(const CWrDayData&) = delete;

    // Copies rows, day sums, day total and unit texts; the plant text stays. Always true.
    static bool Copy(CWrDayData* destination, const CWrDayData* source);

    // A row to read; rows never written are all zero.
    const WrIntervalRow& row(int inverter, int row) const;
    // A row to fill; makes the inverter's rows on first use.
    WrIntervalRow& row(int inverter, int row);
    // Makes room for the first `inverters` inverters at once.
    void reserveInverters(int inverters);
    // The same for a caller that then writes every row of them: new rows are not cleared.
    void reserveInvertersForOverwrite(int inverters);

    std::string PlantText = "Anlage";
    std::array<std::string, UnitCount> Units = {"s", "V", "A", "W", "V", "A", "W", "\u00b0C", "Wh"};
    // Per inverter: the sum of E_D_WR over the day's rows, Wh.
    std::array<double, MAX_WR_NUMBER> DaySums{};
    // The sum of the day sums of the project's inverters, Wh.
    double DayTotal = 0.0;

private:
    using InverterRows = std::array<WrIntervalRow, MAX_DAY_INTERVALS>;

    static bool isInTable(int inverter, int row);
    // Raw storage: the rows are plain values, alive as soon as their storage is.
    struct BlockRelease {
        void operator()(InverterRows* rows) const { ::operator delete(rows); }
    };
    using Block = std::unique_ptr<InverterRows, BlockRelease>;

    // Gives every inverter below count that has no rows yet its rows, all from one block;
    // cleared unless the caller overwrites them all.
    void makeRows(int count, bool cleared = true);

    // Per inverter its rows, null until first written; they point into m_blocks, whose
    // blocks never move.
    std::array<InverterRows*, MAX_WR_NUMBER> m_inverters{};
    std::vector<Block> m_blocks;
};
