#include "GetmailAccount.h"

#include "PrivateDovecot.h"

#include <QStandardPaths>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

// The mail is written into tmp and then moved into new, so new never holds a half-written file;
// any failing step exits with 75.
const char* const kDeliver = R"(#!/bin/sh
# One mail on stdin into the Maildir named by $1; a moment first, so getmail sees this end.
sleep 0.2
tmp=$(mktemp "$1/tmp/getmail.XXXXXXXX") || exit 75
cat > "$tmp" || { rm -f "$tmp"; exit 75; }
mv "$tmp" "$1/new/" || exit 75
)";

// As root getmail runs external deliveries only as another user and group: nobody's.
std::string deliveryAccount()
{
    if (!PrivateDovecot::asRoot())
        return std::string();
    const passwd* nobody = ::getpwnam("nobody");
    const group* group = nobody ? ::getgrgid(nobody->pw_gid) : nullptr;
    return "user = nobody\n" + (group ? "group = " + std::string(group->gr_name) + "\n" : std::string());
}

} // namespace

bool GetmailAccount::installed()
{
    return !QStandardPaths::findExecutable("getmail").isEmpty();
}

std::string GetmailAccount::write(const std::string& root, unsigned short port, const std::string& password,
                                  const std::string& maildir, int timeout)
{
    ::chmod(root.c_str(), 0755);
    PrivateDovecot::handOver(maildir);
    const std::string folder = root + "/getmail";
    std::filesystem::create_directories(folder);
    const std::string deliver = folder + "/deliver";
    std::ofstream(deliver) << kDeliver;
    ::chmod(deliver.c_str(), 0755);

    std::ofstream rc(folder + "/getmailrc");
    rc << "[retriever]\ntype = SimplePOP3Retriever\nserver = 127.0.0.1\nport = " << port
       << "\nusername = testuser\npassword = " << password << "\ntimeout = " << timeout << "\n\n"
       << "[destination]\ntype = MDA_external\npath = " << deliver << "\narguments = (\"" << maildir << "\",)\n"
       << deliveryAccount()
       << "\n[options]\nverbose = 0\nread_all = true\ndelete = true\n";
    // The paths are single-quoted so that a folder containing spaces stays one argument when the
    // line is split into words.
    return "getmail --rcfile '" + folder + "/getmailrc' --getmaildir '" + folder + "'";
}
