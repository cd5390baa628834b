#pragma once
// The folders the lines of a batch journal name, each resolved once and then held open: the
// recovery judges where a folder lies by the open folder itself, and acts on the files in it only
// through it (fstatat, renameat, unlinkat, fsync), so a link swapped in on the way between the
// check and the act changes nothing.
//
// A folder below the scope's folder is opened from the scope's folder one component at a time,
// without following a link; a link met on the way is then followed for that one component (the
// user's own "Ertrag" moved to another disk and linked back), and whether the folder leads out of
// the scope's place is read from where the open folder really lies. The scope's folder is the one
// its owner holds (JournalScope::held), or else opened as it is named; the folders of its files are
// the caller's and are opened as they are named.

#include "JournalPathRule.h"

#include "platform/Descriptor.h"
#include "platform/HeldFolder.h"

#include <map>
#include <memory>
#include <string>

namespace platform {

class JournalFolders {
public:
    JournalFolders(const JournalPathRule& rule, std::shared_ptr<const HeldFolder> held);

    struct Folder {
        Descriptor descriptor;
        int error = 0;         // why it could not be opened (ENOENT: it is not there)
        std::string place;     // where it lies, every link followed
        bool leadsOut = false; // it lies outside the place of the scope's folder
        bool opened = false;
    };
    // The folder (as a journal writes it: the folder part of a path the rule allows), opened on
    // first use.
    const Folder& folder(const std::string& text);

    // What stands at path is nothing or a regular file (or its folder cannot be searched: the
    // step itself will tell).
    bool holdsAtMostAFile(const std::string& path);
    // Anything stands at path.
    bool holds(const std::string& path);
    // Each returns 0 or the error of the failing call. Moves `from` over `to`, both in one folder.
    int moveOver(const std::string& from, const std::string& to);
    // Nothing there (also no folder) is no error.
    int remove(const std::string& path);
    // A folder that is not there holds nothing to make durable.
    int sync(const std::string& text);

private:
    Folder& opened(const std::string& text);
    void openBelow(Folder& folder, const Folder& base, const std::string& text);

    const JournalPathRule& m_rule;
    std::shared_ptr<const HeldFolder> m_held;
    std::map<std::string, Folder> m_folders;
};

} // namespace platform
