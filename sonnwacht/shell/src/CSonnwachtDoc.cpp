/*
 * Holds the open project's path and display title, and registers itself as the application's
 * Document. The destructor clears that pointer only if it still points here, so a newer document
 * stays registered.
 */
#include "sonnwacht/shell/CSonnwachtDoc.h"

#include "sonnwacht/shell/CSonnwachtApp.h"
#include "sonnwacht/shell/CommandIds.h"

#include "platform/Settings.h"

CSonnwachtDoc::CSonnwachtDoc()
{
    if (CSonnwachtApp* app = CSonnwachtApp::instance())
        app->Document = this;
}

CSonnwachtDoc::~CSonnwachtDoc()
{
    if (CSonnwachtApp* app = CSonnwachtApp::instance(); app && app->Document == this)
        app->Document = nullptr;
}

void CSonnwachtDoc::SetPathName(const std::string& path, bool addToRecent)
{
    m_pathName = path;
    const std::size_t slash = path.find_last_of('/');
    // The title is the part after the last '/': "/x/P.xmk" gives "P.xmk", and a path with no slash
    // is taken whole.
    m_title = slash == std::string::npos ? path : path.substr(slash + 1);
    if (addToRecent)
        platform::Settings().addRecentFile(path, cmd::RecentFileCount);
}

void CSonnwachtDoc::SetUntitled()
{
    m_pathName.clear();
    m_title = UntitledName;
}
