#pragma once
// A secret of the user who runs the program, kept in a folder of theirs (never in a data or
// project folder, which may be copied or received). A batch journal sealed
// with it was written by this user's own program: only such a journal may act through a link
// that leads out of its place, as a folder the user moved to another disk and linked back does.
// A journal that came with a received folder cannot carry the seal.

#include <string>
#include <string_view>

namespace platform {

class JournalKey {
public:
    // The key kept in folder as ".journal-key": read when it is a regular file of ours of the
    // right length, made on first use (32 random bytes as hex, mode 0600, placed without ever
    // replacing a file, so two programs starting at once end with one key). Empty when it can be
    // neither read nor made.
    static std::string in(const std::string& folder);
    // The key of the user who runs the program, in their configuration folder
    // ("$XDG_CONFIG_HOME/Sonnwacht", else "~/.config/Sonnwacht", made private when missing),
    // read once per process and folder.
    static std::string ofUser();
    // The seal of text under key (HMAC-SHA256, as hex); empty for an empty key.
    static std::string seal(const std::string& key, std::string_view text);
};

} // namespace platform
