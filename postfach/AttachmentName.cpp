#include "AttachmentName.h"

namespace postfach {

std::string AttachmentName::safe(std::string_view name)
{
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

} // namespace postfach
