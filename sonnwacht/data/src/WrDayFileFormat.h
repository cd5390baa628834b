#pragma once
// The fixed lines of a logger day file, as they stand on disk (Windows-1252).

#include <array>
#include <string_view>

namespace WrDayFileFormat {

inline constexpr std::string_view ColumnLine =
    ";s;Adresse;U_DC_0;I_DC_0;P_DC_WR;U_AC_0;I_AC_0;P_AC_WR;T_WR;E_D_WR";
// The degree sign is the one byte 0xB0.
inline constexpr std::string_view UnitLine = ";s;;V;A;W;V;A;W;\xb0" "C;Wh";
// Fields 2 to 11 of the column line.
inline constexpr std::array<std::string_view, 10> ColumnNames = {
    "s", "Adresse", "U_DC_0", "I_DC_0", "P_DC_WR", "U_AC_0", "I_AC_0", "P_AC_WR", "T_WR", "E_D_WR"};

} // namespace WrDayFileFormat
