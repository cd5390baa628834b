/*
 * Holds a folder open by its path, and, for named links standing directly in it, the folders those
 * links led to at the moment of opening. folderAt later reaches a path below the folder one
 * component at a time from these open descriptors instead of looking the whole path up by name.
 * The first component may use a followed link, and every deeper one is opened or made inside its
 * parent.
 */
#include "platform/HeldFolder.h"

#include "platform/Paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace platform {

std::shared_ptr<const HeldFolder> HeldFolder::open(const std::string& path, const std::vector<std::string>& links)
{
    auto held = std::make_shared<HeldFolder>();
    held->m_path = path;
    // Trailing slashes are dropped but "/" is kept: "/data/" becomes "/data". folderAt relies on
    // this, since the rest of a path below must begin with "/".
    while (held->m_path.size() > 1 && held->m_path.back() == '/')
        held->m_path.pop_back();
    held->m_folder = FolderHandle::open(held->m_path);
    // A folder that failed to open is still returned; callers ask isOpen and error.
    if (!held->m_folder.isOpen())
        return held;
    for (const std::string& name : links) {
        if (held->m_folder.kindOf(name) != FolderHandle::Kind::Link)
            continue;
        // Followed this once: the user's own link, as it stands when the owner takes the folder.
        FolderHandle target = held->m_folder.childFollowed(name);
        // A link whose target cannot be opened is not recorded, so folderAt opens that name as an
        // ordinary child instead.
        if (target.isOpen())
            held->m_followed.emplace(name, std::move(target));
    }
    return held;
}

const FolderHandle* HeldFolder::followed(const std::string& name) const
{
    const auto found = m_followed.find(name);
    // The pointer points into this object's map and is valid only while the HeldFolder lives.
    return found == m_followed.end() ? nullptr : &found->second;
}

bool HeldFolder::contains(const std::string& path) const
{
    // An empty path contains nothing.
    return !m_path.empty() && Paths::isAtOrBelow(path, m_path);
}

FolderHandle HeldFolder::folderAt(const std::string& path, bool make, std::string* failedAt) const
{
    if (!contains(path)) {
        if (failedAt)
            *failedAt = path;
        return FolderHandle::notOpen(EINVAL);
    }
    // The walk starts from a copy, so the held descriptor itself stays open and unmoved.
    FolderHandle folder = m_folder.duplicate();
    // For held "/data" and path "/data/Ertrag/x", rest is "/Ertrag/x": "Ertrag" comes from the
    // followed link if one was recorded, and "x" is opened (or made) inside it. A path equal to
    // the held one leaves rest empty, and the copy is returned.
    std::string_view rest = std::string_view(path).substr(m_path.size());
    std::string reached = m_path;
    bool first = true;
    while (!rest.empty() && folder.isOpen()) {
        rest.remove_prefix(1); // the "/" before the component
        const std::size_t slash = rest.find('/');
        const std::string name(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        reached += "/" + name;
        // Links were recorded only for names directly in the folder, so only the first component
        // may use them.
        const FolderHandle* held = first ? followed(name) : nullptr;
        first = false;
        // An empty, "." or ".." component ends the walk with EINVAL.
        if (name.empty() || name == "." || name == "..")
            folder = FolderHandle::notOpen(EINVAL);
        else if (held)
            folder = held->duplicate();
        else
            folder = make ? folder.childMade(name) : folder.child(name);
    }
    // failedAt receives the path up to and including the component that could not be opened.
    if (!folder.isOpen() && failedAt)
        *failedAt = reached;
    return folder;
}

} // namespace platform
