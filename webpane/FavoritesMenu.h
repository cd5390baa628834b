#pragma once
// The favourites menu of a browser frame, built once from the favourites folder: one item per
// link file (a name ending exactly in ".url", not hidden), sorted without regard to case, with
// the command id 3584 plus the link's position in the address list; sub-folders that hold at
// least one link become sub-menus, at the top of their menu, sorted the same way.
//
// The folder is the setting "Favorites" in the section "Webpane" of the profile
// "Webpane Library", by default ~/.local/share/Sonnwacht/Favoriten.

#include <QString>

#include <string>
#include <vector>

class QMenu;

class FavoritesMenu {
public:
    static std::string folder();

    // Appends the links of folder (and its sub-folders) to menu; addresses receives the address
    // of each item at its position. Gives the number of links added.
    static int build(QMenu* menu, const QString& folder, std::vector<std::string>& addresses);
};
