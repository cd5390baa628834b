#pragma once
// The file name under which an attachment may be stored: its base name (the text after the
// last "/" or "\"), refused when that is empty, "." or "..", or holds a control character.
// A refused name gives "", so a mail can never make Postfach write outside a folder.

#include <string>
#include <string_view>

namespace postfach {

class AttachmentName {
public:
    static std::string safe(std::string_view name);
};

} // namespace postfach
