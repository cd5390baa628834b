/*
 * Gives each command of a browser frame's menus, tool bar and accelerators a fixed integer id. The
 * ids are inline constexpr ints, so every file that includes this header shares the same constants
 * without a separate definition, and a handler compares a received command id against these names.
 */
#pragma once
// Command ids of a browser frame's menus, tool bar and accelerators.

namespace WebpaneCommand {
inline constexpr int FileOpen = 57601;
inline constexpr int Save = 11056;
inline constexpr int SaveAs = 11055;
inline constexpr int Print = 57607;
inline constexpr int PrintPreview = 11057;
inline constexpr int Properties = 40010;
inline constexpr int Offline = 40011;
inline constexpr int Exit = 57665;
inline constexpr int Cut = 57635;
inline constexpr int Copy = 57634;
inline constexpr int Paste = 57637;
inline constexpr int SelectAll = 57642;
inline constexpr int Find = 57636;
inline constexpr int ToolBar = 59392;
inline constexpr int StatusBar = 59393;
inline constexpr int Back = 11037;
inline constexpr int Forward = 11038;
inline constexpr int Home = 11039;
inline constexpr int Search = 11040;
inline constexpr int Stop = 11030;
inline constexpr int Refresh = 11031;
inline constexpr int FontLargest = 11032;
inline constexpr int FontLarger = 11033;
inline constexpr int FontMedium = 11034;
inline constexpr int FontSmaller = 11035;
inline constexpr int FontSmallest = 11036;
inline constexpr int ViewSource = 40016;
inline constexpr int AddFavorite = 40014;
inline constexpr int OrganizeFavorites = 40015;
inline constexpr int InternetOptions = 40009;
inline constexpr int About = 57664;
inline constexpr int FavoritesButton = 11042;
inline constexpr int FontButton = 11043;
// FirstFavorite and LastFavorite bound the favorites' ids, inclusive at both ends. An id belongs
// to a favorite when FirstFavorite <= id <= LastFavorite, and 3584 to 4095 holds 512 ids.
inline constexpr int FirstFavorite = 3584;
inline constexpr int LastFavorite = 4095;
} // namespace WebpaneCommand
