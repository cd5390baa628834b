#pragma once
// A secret of the user who runs the program, kept in a folder of theirs (never in a data or
// project folder, which may be copied or received). A batch journal sealed
// with it was written by this user's own program: only such a journal may act through a link
// that leads out of its place, as a folder the user moved to another disk and linked back does.
// A journal that came with a received folder cannot carry the seal.
//
// The seal carries the key's identifier beside it, so that a journal sealed with a key that is
// no longer at hand (its file lost, replaced, or looked for under another HOME) is told apart
// from one sealed with the key at hand: the first waits until that key is back, never a fresh
// key silently takes its place.

#include <string>
#include <string_view>

namespace platform {

class JournalKey {
public:
    // A key file as it was found: its key, or why there is none to use.
    struct Found {
        std::string key;     // empty: none to use
        std::string path;    // the key file (as the user would look for it)
        std::string problem; // empty with a key; else why not, in German, without a full stop
    };

    // The key kept in folder as ".journal-key": a regular file of the user's holding 32 bytes
    // as hex, readable by no one else. A link to such a file is followed (a dotfile manager's),
    // provided the file is private already and its folder writable by no one else. The user's
    // own plain key file readable by others is made private (0600) and used: replacing it would
    // make every journal it sealed unverifiable. With make, a key is made where nothing stands
    // (32 random bytes as hex, mode 0600, placed without ever replacing a file, so two programs
    // starting at once end with one key); whatever else stands there is never replaced. With make
    // (for sealing) a key is given only once its name is durable, its folder synced: a journal
    // sealed with a key that a crash took away would wait for it for ever. A key placed whose
    // folder could not be synced stays at its name (another program may have read it already),
    // gives no key this time, with the cause, and seals once its folder syncs. A placement that
    // fails says why ("…: <the cause>").
    static Found foundIn(const std::string& folder, bool make);
    // foundIn(folder, true).key.
    static std::string in(const std::string& folder);
    // The key of the user who runs the program, in their configuration folder
    // ("$XDG_CONFIG_HOME/Sonnwacht", else "~/.config/Sonnwacht", made private: 0700), for
    // sealing: made when nothing stands there, given once durable (see foundIn). Read again only
    // when the file changed.
    static Found forSealing();
    // The same key for checking a seal: never made, so that a journal whose key is lost keeps
    // waiting for that key.
    static Found forChecking();
    // forSealing().key.
    static std::string ofUser();
    // The seal of text under key (HMAC-SHA256, as hex); empty for an empty key.
    static std::string seal(const std::string& key, std::string_view text);
    // The key's identifier written beside a seal (16 hex digits, from the key alone; it tells
    // nothing about the key); empty for an empty key.
    static std::string idOf(const std::string& key);
};

} // namespace platform
