#pragma once
// The one rule for the paths a batch journal names, applied alike by the batch that writes a
// journal and by the recovery that reads one, so that whatever a batch stages it can also
// recover, and a journal that came from elsewhere acts only within its scope.
//
// A journal's path is written plainly: absolute, with no "..", "." or empty component and no
// trailing "/". Its target lies below the scope's folder (judged component by component, so
// "/p/A2" is not below "/p/A") or is one of the scope's files; its temporary is the target's
// scratch sibling. Links on the way are those the user made and are followed by the kernel the
// same way on both sides: a plain path can never climb back out of them, as ".." after a link
// would. What stands at a path the recovery acts on is nothing or a regular file, never a
// folder, link, FIFO or device.

#include "platform/AtomicFileBatch.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class JournalPathRule {
public:
    explicit JournalPathRule(const AtomicFileBatch::JournalScope& scope);

    // The path written plainly, for the writer: "." and empty components dropped, each ".."
    // taken away with the folder before it where that folder is a real one (after a link the
    // kernel would climb from the link's target instead). Empty when the path is relative,
    // climbs after a link or after something that is not there, or holds a tab or line break.
    static std::string plain(const std::string& path);
    // Written plainly already (as a journal must hold it).
    static bool isPlain(const std::string& path);

    // A target the journal may replace or remove.
    bool allowsTarget(const std::string& path) const;
    // The temporary that moves over target: its scratch sibling, "." + the target's name + "."
    // + anything, in the target's folder.
    static bool allowsTemporary(const std::string& temporary, const std::string& target);
    // A temporary named before its target was journaled: a scratch name below the folder, or a
    // scratch sibling of one of the files.
    bool allowsPendingTemporary(const std::string& path) const;
    // Both written plainly (or "/"): path lies below folder, a whole component further down, so
    // "/p/A2" is not below "/p/A".
    static bool isBelow(std::string_view path, std::string_view folder);

    // The folder part and the name of a path written plainly ("/" for a name at the root).
    static std::string_view folderOf(std::string_view path);
    static std::string_view nameOf(std::string_view path);

    // The scope, written plainly; an empty folder when it cannot be.
    const std::string& folder() const { return m_folder; }
    const std::vector<std::string>& files() const { return m_files; }

private:
    std::string m_folder;
    std::vector<std::string> m_files;
};

} // namespace platform
