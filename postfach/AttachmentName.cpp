/*
 * Turns attachment names taken from a mail into names a file can be stored under. safe keeps the
 * text after the last separator and refuses unusable names, numbered puts a counter before the
 * extension, and distinct uses numbered to make one mail's names unique.
 */
#include "AttachmentName.h"

#include <algorithm>

namespace postfach {

std::string AttachmentName::safe(std::string_view name)
{
    // For example "a/b\c.txt" keeps "c.txt", and a name ending in a separator leaves "", which is
    // refused.
    const std::size_t cut = name.find_last_of("/\\");
    if (cut != std::string_view::npos)
        name.remove_prefix(cut + 1);
    if (name.empty() || name == "." || name == "..")
        return {};
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '/' || c == '\\')
            return {};
    }
    return std::string(name);
}

std::string AttachmentName::numbered(const std::string& name, int n)
{
    // The extension starts at the last "." that is not the first character.
    const std::size_t dot = name.find_last_of('.');
    // A leading dot is no extension: ".bashrc" gives ".bashrc (2)", while "a.tar.gz" gives "a.tar
    // (2).gz".
    const std::size_t cut = (dot == std::string::npos || dot == 0) ? name.size() : dot;
    return name.substr(0, cut) + " (" + std::to_string(n) + ")" + name.substr(cut);
}

std::vector<std::string> AttachmentName::distinct(const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    out.reserve(names.size());
    auto taken = [&out](const std::string& name) { return std::find(out.begin(), out.end(), name) != out.end(); };
    for (const std::string& name : names) {
        std::string unique = name;
        // The counter restarts at 2 for each name and stops at the first form not yet in out.
        for (int n = 2; !name.empty() && taken(unique); ++n)
            unique = numbered(name, n);
        out.push_back(unique);
    }
    return out;
}

} // namespace postfach
