#pragma once
// A Maildir as a mail client's local store: the mails of new/ and cur/, named by their unique
// names (the file name up to the ":" of its flags), ordered by delivery time. A mail is unread
// while it lies in new/ or lacks the S flag; marking it read moves it into cur/ with that flag.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace postfach {

struct MaildirEntry {
    std::string id;        // unique name
    std::string path;      // the file now
    bool unread = false;
    std::int64_t seconds = 0;      // delivery time (seconds since the epoch)
    std::int64_t microseconds = 0;
};

class Maildir {
public:
    explicit Maildir(std::string root);

    // Whether root holds the folders new/ and cur/.
    bool isValid() const;
    // Every mail, oldest delivery first; nothing when the folders cannot be read.
    std::optional<std::vector<MaildirEntry>> list() const;
    // The mail of that unique name.
    std::optional<MaildirEntry> find(const std::string& id) const;
    // Moves the mail into cur/ with the S flag added; entry.path follows. True when it is read now.
    bool markRead(MaildirEntry& entry) const;

    // "YYYY/MM/DD hh:mm" in local time.
    static std::string deliveryText(const MaildirEntry& entry);

private:
    bool listFolder(const std::string& sub, bool inNew, std::vector<MaildirEntry>& out) const;

    std::string m_root;
};

} // namespace postfach
