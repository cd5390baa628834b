/*
 * Lists and updates the mails of one Maildir. list reads new/ and cur/ and gives each regular file
 * not starting with '.' an id (its name before ':'), a read state, and a delivery time from the
 * name or else from the file's modification time. It then sorts the entries oldest first. find
 * searches that list by id. markRead moves a mail into cur/ with the 'S' flag and updates the
 * entry passed in. Nothing is cached, so each find lists both folders again.
 */
#include "Maildir.h"

#include "platform/Paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace postfach {
namespace {

// The delivery time a Maildir name starts with: "<seconds>.M<microseconds>P<pid>...".
bool timeFromName(const std::string& name, std::int64_t& seconds, std::int64_t& micro)
{
    // At most 18 digits are read, so the value stays within int64. For example, "1234.M56P7.host"
    // gives 1234 seconds and 56 microseconds. "notes.txt", with no leading digits, returns false
    // and leaves both outputs untouched.
    std::size_t i = 0;
    std::int64_t s = 0;
    while (i < name.size() && i < 18 && name[i] >= '0' && name[i] <= '9')
        s = s * 10 + (name[i++] - '0');
    if (i == 0 || i >= name.size() || name[i] != '.')
        return false;
    seconds = s;
    micro = 0;
    if (i + 1 < name.size() && name[i + 1] == 'M') {
        for (std::size_t j = i + 2; j < name.size() && j < i + 9 && name[j] >= '0' && name[j] <= '9'; ++j)
            micro = micro * 10 + (name[j] - '0');
    }
    return true;
}

std::string flagsOf(const std::string& fileName)
{
    // Only the ":2," info form yields flags: "x:2,RS" gives "RS", and "x:1,abc" or "x" give "".
    const std::size_t colon = fileName.find(':');
    if (colon == std::string::npos || fileName.compare(colon, 3, ":2,") != 0)
        return {};
    return fileName.substr(colon + 3);
}

} // namespace

Maildir::Maildir(std::string root) : m_root(std::move(root)) {}

bool Maildir::isValid() const
{
    return platform::Paths::isFolder(platform::Paths::join(m_root, "new"))
        && platform::Paths::isFolder(platform::Paths::join(m_root, "cur"));
}

bool Maildir::listFolder(const std::string& sub, bool inNew, std::vector<MaildirEntry>& out) const
{
    std::error_code ec;
    fs::directory_iterator it(platform::Paths::join(m_root, sub), ec);
    if (ec)
        return false;
    for (const fs::directory_entry& file : it) {
        const std::string name = file.path().filename().string();
        if (name.empty() || name[0] == '.' || !file.is_regular_file(ec))
            continue;
        MaildirEntry entry;
        entry.id = name.substr(0, name.find(':'));
        entry.path = file.path().string();
        // A mail in new/ is always unread; one in cur/ is unread until its flags hold 'S'.
        entry.unread = inNew || flagsOf(name).find('S') == std::string::npos;
        if (!timeFromName(name, entry.seconds, entry.microseconds)) {
            struct stat info {};
            // If stat also fails, the entry keeps its initial times.
            if (::stat(entry.path.c_str(), &info) == 0) {
                entry.seconds = info.st_mtim.tv_sec;
                entry.microseconds = info.st_mtim.tv_nsec / 1000;
            }
        }
        out.push_back(std::move(entry));
    }
    return true;
}

std::optional<std::vector<MaildirEntry>> Maildir::list() const
{
    std::vector<MaildirEntry> entries;
    // If either folder cannot be opened, the whole list is nothing, not a partial one.
    if (!listFolder("new", true, entries) || !listFolder("cur", false, entries))
        return std::nullopt;
    std::sort(entries.begin(), entries.end(), [](const MaildirEntry& a, const MaildirEntry& b) {
        if (a.seconds != b.seconds)
            return a.seconds < b.seconds;
        // Equal times are ordered by id, so the order does not depend on directory order.
        if (a.microseconds != b.microseconds)
            return a.microseconds < b.microseconds;
        return a.id < b.id;
    });
    return entries;
}

std::optional<MaildirEntry> Maildir::find(const std::string& id) const
{
    // An empty id would otherwise match a file whose name begins with ':'.
    if (id.empty())
        return std::nullopt;
    const auto entries = list();
    if (!entries)
        return std::nullopt;
    for (const MaildirEntry& entry : *entries) {
        if (entry.id == id)
            return entry;
    }
    return std::nullopt;
}

bool Maildir::markRead(MaildirEntry& entry) const
{
    const std::string name = fs::path(entry.path).filename().string();
    std::string flags = flagsOf(name);
    if (flags.find('S') == std::string::npos)
        flags += 'S';
    // Flags are kept sorted with 'S' once: "x:2,RF" becomes "x:2,FRS", and a mail in new/ gets
    // ":2,S".
    std::sort(flags.begin(), flags.end());
    const std::string target = platform::Paths::join(platform::Paths::join(m_root, "cur"), entry.id + ":2," + flags);
    if (target != entry.path) {
        std::error_code ec;
        fs::rename(entry.path, target, ec);
        // On a failed rename the entry keeps its old path and unread state.
        if (ec)
            return false;
        entry.path = target;
    }
    entry.unread = false;
    return true;
}

std::string Maildir::deliveryText(const MaildirEntry& entry)
{
    const std::time_t when = static_cast<std::time_t>(entry.seconds);
    std::tm local {};
    localtime_r(&when, &local);
    char text[64];
    // Local time to the minute, "YYYY/MM/DD HH:MM"; seconds and microseconds are dropped.
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min);
    return text;
}

} // namespace postfach
