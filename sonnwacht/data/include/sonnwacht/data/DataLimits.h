#pragma once
// Capacities shared by every per-inverter and per-interval table of the yield data.

// Inverters a project can have; every per-inverter array holds this many entries.
inline constexpr int MAX_WR_NUMBER = 500;
// Interval rows per inverter and day (288 five-minute rows and some spare).
inline constexpr int MAX_DAY_INTERVALS = 290;
