#pragma once
// The Parameter-IDs by which the yield charts reach their chart windows, and the one command
// code the chart objects send themselves.

// The code of the chart-command dispatch that only the chart objects use, after a date change.
inline constexpr int CHART_CMD_SYNC = 99;
// Chart pages an object holds; pages beyond them are never touched.
inline constexpr int MAX_CHART_PAGES = 50;

namespace ChartNumbers {

inline constexpr int PlantPerDay = 2;
inline constexpr int PlantPerMonth = 3;
inline constexpr int PlantPerYear = 4;
inline constexpr int PlantPerYearKWp = 5;
inline constexpr int WrPerDay = 100;      // + page
inline constexpr int WrPerMonth = 200;    // + page
inline constexpr int WrPerYear = 300;     // + page
inline constexpr int WrPerInterval = 400; // + 100 x series + page (+ 1 with several pages)
inline constexpr int IntervalSeries = 8;
inline constexpr int IntervalYieldSeries = 7;

inline bool isWrPerDay(int n) { return n >= 100 && n <= 199; }
inline bool isWrPerMonth(int n) { return n >= 200 && n <= 299; }
inline bool isWrPerYear(int n) { return n >= 300 && n <= 399; }
inline bool isInterval(int n) { return n >= 400 && n <= 1199; }

} // namespace ChartNumbers
