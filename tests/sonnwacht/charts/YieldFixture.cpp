/*
 * Generates repeatable yield data for the chart tests. dayYield() gives each inverter's Wh for a
 * day from a seasonal cosine, a hashed per-day weather factor and a 4 % drop per inverter index.
 * writeYieldFiles() walks every day from first to last, carrying month and year sums over days
 * that keep() skips. writeLoggerDay() builds per-interval power rows whose energy adds up to
 * dayYield(), so logger files and yield files agree.
 */
#include "YieldFixture.h"

#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CWrDataFile.h"
#include "sonnwacht/data/CWrDayData.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

using platform::DateTime;

namespace YieldFixture {
namespace {

constexpr double Pi = 3.14159265358979323846;

// 0.35 to 1.0, the same for a day on every run.
double weather(const DateTime& day)
{
    // Integer mixing of the day number by multiply and xor-shift; unsigned overflow wraps, so the
    // result depends only on the day.
    std::uint32_t x = static_cast<std::uint32_t>(day.dayNumber()) * 2654435761u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    // x % 1000 runs from 0 to 999, so the factor spans exactly 0.35 to 1.0.
    return 0.35 + 0.65 * static_cast<double>(x % 1000) / 999.0;
}

} // namespace

double dayYield(const DateTime& day, int inverter)
{
    // Season is 1.0 on day 172 and about 0.1 half a year away. Inverter 0 on day 172 with weather
    // 1.0 gets 18000 Wh, and inverter 2 gets 18000 × 0.92 = 16560 Wh.
    const double season = 0.55 + 0.45 * std::cos(2.0 * Pi * (day.dayOfYear() - 172) / 365.0);
    return std::round(18000.0 * season * weather(day) * (1.0 - 0.04 * inverter));
}

void writeYieldFiles(const DateTime& first, const DateTime& last, const std::function<bool(const DateTime&)>& keep)
{
    const int inverters = SonnwachtContext::project().WrNumber;
    auto values = std::make_unique<CErtragValues>();
    for (DateTime day = first.date(); day <= last; day = day.addDays(1)) {
        for (int i = 0; i < inverters; ++i) {
            const std::size_t at = static_cast<std::size_t>(i);
            const double wh = dayYield(day, i);
            values->DayValues[at] = wh;
            // values lives across iterations. Sums restart on the first of a month or year and
            // otherwise keep adding, even for days keep() does not write.
            values->MonthValues[at] = (day.day() == 1 ? 0.0 : values->MonthValues[at]) + wh;
            values->YearValues[at] = (day.dayOfYear() == 1 ? 0.0 : values->YearValues[at]) + wh;
        }
        if (keep(day)) {
            // Write does not create folders, so the year folder is made first.
            std::filesystem::create_directories(std::filesystem::path(CErtragFile::PathOf(day)).parent_path());
            CErtragFile::Write(day, values.get());
        }
    }
}

// A clear day from 05:30 to 20:30 with a passing cloud after noon, scaled so that each
// inverter's energy over the day is its dayYield().
bool writeLoggerDay(const DateTime& day)
{
    const CProjectParameters& project = SonnwachtContext::project();
    const int interval = project.Intervall;
    // One row per interval over 24 hours, capped at MAX_DAY_INTERVALS; at 300 s that is 288 rows.
    const int rows = std::min(MAX_DAY_INTERVALS, 86400 / interval);
    auto record = std::make_unique<CWrDayData>();
    for (int j = 0; j < project.WrNumber; ++j) {
        std::vector<double> shape(static_cast<std::size_t>(rows));
        double energy = 0.0;
        for (int r = 0; r < rows; ++r) {
            // A row stands for the end of its interval, hence r + 1.
            const double hour = (r + 1) * interval / 3600.0;
            // Positive only between 05:30 and 20:30; outside that the shape is zero.
            const double sun = std::max(0.0, std::sin(Pi * (hour - 5.5) / 15.0));
            const bool clouds = hour > 12.5 && hour < 14.5;
            // Between 12:30 and 14:30 the power dips by up to 25 %, with the phase shifted by
            // inverter index so the inverters differ.
            const double cloud = clouds ? 1.0 - 0.25 * std::max(0.0, std::sin(hour * 2.3 + j)) : 1.0;
            shape[static_cast<std::size_t>(r)] = std::pow(sun, 1.3) * cloud;
            // Wh of the unit shape: each row's value times the interval length in hours.
            energy += shape[static_cast<std::size_t>(r)] * interval / 3600.0;
        }
        // AC power of 1 W of shape, so that the day's energy comes out as dayYield().
        const double scale = energy > 0.0 ? dayYield(day, j) / energy : 0.0;
        for (int r = 0; r < rows; ++r) {
            const int second = (r + 1) * interval;
            const double sun = std::max(0.0, std::sin(Pi * (second / 3600.0 - 5.5) / 15.0));
            WrIntervalRow& row = record->row(j, r);
            row.hour = second / 3600;
            row.minute = second / 60 % 60;
            row.second = second % 60;
            row.interval = interval;
            row.address = j + 1;
            row.P_AC_WR = scale * shape[static_cast<std::size_t>(r)];
            row.P_DC_WR = row.P_AC_WR / 0.955;
            row.U_DC_0 = sun > 0.0 ? 380.0 + 60.0 * sun : 0.0;
            // Current is derived only while voltage is non-zero; night rows get zero.
            row.I_DC_0 = sun > 0.0 ? row.P_DC_WR / row.U_DC_0 : 0.0;
            row.U_AC_0 = sun > 0.0 ? 229.0 + 3.0 * sun : 0.0;
            row.I_AC_0 = sun > 0.0 ? row.P_AC_WR / row.U_AC_0 : 0.0;
            row.T_WR = 18.0 + 24.0 * sun;
            // The rows' energies add up to scale × energy, which is dayYield(day, j).
            row.E_D_WR = row.P_AC_WR * interval / 3600.0;
        }
    }
    std::filesystem::create_directories(std::filesystem::path(CWrDataFile::PathOf(day)).parent_path());
    return CWrDataFile::Write(day, record.get(), project.WrNumber);
}

} // namespace YieldFixture
