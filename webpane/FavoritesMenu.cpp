/*
 * Builds the favourites menu from a folder tree of link files, giving each item a command id and
 * recording its address at the matching index. Links of a folder come first, sorted without case;
 * then each sub-folder is built recursively into its own sub-menu. Sub-menus are placed by a
 * position taken from the top menu. Ids are shared across the whole tree, so building stops adding
 * links once the id range is used up.
 */
#include "FavoritesMenu.h"

#include "CWebpaneApp.h"
#include "UrlShortcut.h"
#include "WebpaneCommands.h"

#include "platform/Settings.h"

#include <QAction>
#include <QDir>
#include <QMenu>

#include <algorithm>

namespace {

bool lessWithoutCase(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

struct Link {
    QString text;
    std::string address;
};

} // namespace

std::string FavoritesMenu::folder()
{
    // Used only when the setting is absent.
    const std::string fallback = QDir::homePath().toStdString() + "/.local/share/Sonnwacht/Favoriten";
    return platform::Settings(CWebpaneApp::kSettingsKey).getString("Webpane", "Favorites", fallback);
}

int FavoritesMenu::build(QMenu* menu, const QString& folder, std::vector<std::string>& addresses)
{
    return build(menu, menu, folder, addresses);
}

int FavoritesMenu::build(QMenu* top, QMenu* menu, const QString& folder, std::vector<std::string>& addresses)
{
    const QDir dir(folder);
    if (!dir.exists())
        return 0;
    // Counted before this folder adds anything; each sub-menu found below is inserted at this
    // index of the current menu.
    const int folderPosition = int(top->actions().size());
    int added = 0;

    std::vector<Link> links;
    for (const QString& name : dir.entryList(QDir::Files, QDir::NoSort)) {
        if (!name.endsWith(QLatin1String(".url"), Qt::CaseSensitive))
            continue;
        // The item text is the file name without its four characters ".url".
        links.push_back({name.left(name.size() - 4), UrlShortcut::readAddress(dir.filePath(name).toStdString())});
    }
    // Stable, so names equal without regard to case keep the order the folder listing gave.
    std::stable_sort(links.begin(), links.end(), [](const Link& a, const Link& b) { return lessWithoutCase(a.text, b.text); });
    for (const Link& link : links) {
        const int id = WebpaneCommand::FirstFavorite + int(addresses.size());
        // Once ids run out, the rest of this folder's links are skipped; sub-folders are still
        // searched, but add nothing and are deleted.
        if (id > WebpaneCommand::LastFavorite)
            break;
        QAction* action = menu->addAction(link.text);
        action->setData(id);
        addresses.push_back(link.address);
        ++added;
    }

    // Sub-folders, each only when it gave at least one link.
    QStringList subFolders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    std::sort(subFolders.begin(), subFolders.end(), lessWithoutCase);
    for (const QString& name : subFolders) {
        // Parented to menu, so an empty one is deleted here and an inserted one stays owned by
        // menu.
        auto* sub = new QMenu(name, menu);
        const int n = build(top, sub, dir.filePath(name), addresses);
        if (n == 0) {
            delete sub;
            continue;
        }
        const QList<QAction*> items = menu->actions();
        // When the position lies past this menu's items, before is null and insertMenu appends the
        // sub-menu at the end.
        QAction* before = folderPosition < items.size() ? items[folderPosition] : nullptr;
        menu->insertMenu(before, sub);
        added += n;
    }
    return added;
}
