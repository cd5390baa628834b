#pragma once
// The favourites menu of a browser frame, built once from the favourites folder: one item per
// link file (a name ending exactly in ".url", not hidden), sorted without regard to case, with
// the command id 3584 plus the link's position in the address list. Sub-folders that hold at
// least one link become sub-menus: taken in ascending order, each is inserted at the position
// equal to the number of items the top menu had when its folder's building began, so at the top
// right after the fixed items, each later folder before the earlier ones. (In a sub-menu that
// position mostly lies past its own items: its folders then follow its links.)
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

private:
    static int build(QMenu* top, QMenu* menu, const QString& folder, std::vector<std::string>& addresses);
};
