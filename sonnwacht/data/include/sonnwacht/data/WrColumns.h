#pragma once
// The value columns of a logger day file that a reader fills in a day record. Time and
// interval are always read (they decide whether a file fits the project); a column not asked
// for reads as 0 in every row, so a caller that needs only the day's energy skips the parsing
// of the other numbers.

namespace WrColumns {

inline constexpr unsigned Address = 1u << 0;
inline constexpr unsigned U_DC_0 = 1u << 1;
inline constexpr unsigned I_DC_0 = 1u << 2;
inline constexpr unsigned P_DC_WR = 1u << 3;
inline constexpr unsigned U_AC_0 = 1u << 4;
inline constexpr unsigned I_AC_0 = 1u << 5;
inline constexpr unsigned P_AC_WR = 1u << 6;
inline constexpr unsigned T_WR = 1u << 7;
inline constexpr unsigned E_D_WR = 1u << 8;
inline constexpr unsigned All = (1u << 9) - 1;

} // namespace WrColumns
