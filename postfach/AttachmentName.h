#pragma once
// The file name under which an attachment may be stored: its base name (the text after the
// last "/" or "\"), refused when that is empty, "." or "..", or holds a control character.
// A refused name gives "", so a mail can never make Postfach write outside a folder.

#include <string>
#include <string_view>
#include <vector>

namespace postfach {

class AttachmentName {
public:
    static std::string safe(std::string_view name);
    // The n-th name of that stem: "name (n).ext" ("name (n)" without an extension).
    static std::string numbered(const std::string& name, int n);
    // The names of one mail's attachments made distinct: a name met before comes back as its
    // first numbered form not taken yet ("tag.txt", "tag (2).txt", ...); empty names stay empty.
    static std::vector<std::string> distinct(const std::vector<std::string>& names);
};

} // namespace postfach
