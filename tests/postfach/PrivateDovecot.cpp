/*
 * Runs a throwaway dovecot POP3 server for one test, with everything it needs inside the object's
 * temporary folder. The constructor lays out the run, state, home and Maildir folders and a passwd
 * file, gives them to nobody when running as root, and calls start up to five times until the
 * server greets. Each start picks a fresh loopback port, rewrites dovecot.conf with that port,
 * launches dovecot in the foreground and polls for the "+OK" greeting for up to 20 s. deliver
 * drops mail into the Maildir, and stop, also run by the destructor, ends only the child process
 * this object launched.
 */
#include "PrivateDovecot.h"

#include "EndsWithStarter.h"

#include <QStandardPaths>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Binding loopback port 0 lets the kernel pick a free ephemeral port, which getsockname reads back
// before the socket closes. The port is free but not reserved, so another process may take it
// before dovecot binds it; the retry loop in the constructor covers that case.
unsigned short freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(s);
    return ntohs(address.sin_port);
}

// Ready means the "+OK" greeting, not just an open port: a login process that refuses to run
// leaves the port open and closes every connection.
bool greets(unsigned short port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    bool ok = false;
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        pollfd fd{s, POLLIN, 0};
        char buffer[64] = {};
        // poll waits at most 1000 ms for data, recv leaves the last byte of the zeroed buffer as
        // the terminator, and rfind at position 0 is a starts-with test, so at least three bytes
        // beginning with "+OK" are needed.
        ok = ::poll(&fd, 1, 1000) > 0 && ::recv(s, buffer, sizeof buffer - 1, 0) >= 3
            && std::string(buffer).rfind("+OK", 0) == 0;
    }
    ::close(s);
    return ok;
}

// As root the login and mail processes run as "nobody"; otherwise they run as the current user,
// falling back to "nobody" when the uid has no passwd entry.
std::string runUser()
{
    if (PrivateDovecot::asRoot())
        return "nobody";
    const passwd* pw = ::getpwuid(::getuid());
    return pw ? pw->pw_name : "nobody";
}

// Primary group of the run user, or "nogroup" when either lookup fails.
std::string runGroup()
{
    const passwd* pw = ::getpwnam(runUser().c_str());
    const group* gr = pw ? ::getgrgid(pw->pw_gid) : nullptr;
    return gr ? gr->gr_name : "nogroup";
}

} // namespace

bool PrivateDovecot::asRoot()
{
    return ::geteuid() == 0;
}

// Does nothing unless the effective uid is 0 and a "nobody" account exists; a directory is handed
// over together with every entry below it.
void PrivateDovecot::handOver(const std::string& path)
{
    if (!asRoot())
        return;
    const passwd* pw = ::getpwnam("nobody");
    if (!pw)
        return;
    ::chown(path.c_str(), pw->pw_uid, pw->pw_gid);
    if (fs::is_directory(path)) {
        for (const auto& entry : fs::recursive_directory_iterator(path))
            ::chown(entry.path().c_str(), pw->pw_uid, pw->pw_gid);
    }
}

PrivateDovecot::PrivateDovecot()
{
    // The unprivileged mail user must reach the files.
    ::chmod(m_dir.path().toLocal8Bit().constData(), 0755);
    // create_directories also makes the parent Maildir for the three Maildir subfolders.
    for (const char* sub : {"run", "state", "home", "Maildir/new", "Maildir/cur", "Maildir/tmp"})
        fs::create_directories(path(sub));
    // A passwd-file entry with the PLAIN scheme, matching the passdb written into dovecot.conf.
    std::ofstream(path("passwd")) << "testuser:{PLAIN}testpass\n";
    handOver(path("Maildir"));
    handOver(path("home"));
    handOver(path("passwd"));
    // Each attempt takes a new port; the loop ends at the first success, and after five failures
    // m_error holds the reason from the last attempt.
    for (int attempt = 0; attempt < 5 && !m_running; ++attempt)
        m_running = start();
}

PrivateDovecot::~PrivateDovecot()
{
    stop();
}

std::string PrivateDovecot::path(const std::string& name) const
{
    return m_dir.filePath(QString::fromStdString(name)).toStdString();
}

void PrivateDovecot::writeConfiguration()
{
    const std::string root = m_dir.path().toStdString();
    const passwd* pw = ::getpwnam(runUser().c_str());
    // 65534 stands in for the uid and gid when the run user has no passwd entry.
    const std::string uid = std::to_string(pw ? pw->pw_uid : 65534);
    const std::string gid = std::to_string(pw ? pw->pw_gid : 65534);
    std::ofstream conf(path("dovecot.conf"));
    // Every path dovecot writes to lies inside the temporary folder, and the instance name carries
    // the port so two private servers on one machine get different names; the static userdb maps
    // any logged-in user to the run user's uid and gid.
    conf << "protocols = pop3\n"
            "listen = 127.0.0.1\n"
            "base_dir = " << root << "/run\n"
            "state_dir = " << root << "/state\n"
            "instance_name = dovecot-test-" << m_port << "\n"
            "log_path = " << root << "/dovecot.log\n"
            "ssl = no\n"
            "disable_plaintext_auth = no\n"
            "auth_mechanisms = plain\n"
            "auth_failure_delay = 0\n"
            "default_login_user = " << runUser() << "\n"
            "default_internal_user = " << runUser() << "\n"
            "default_internal_group = " << runGroup() << "\n"
            "first_valid_uid = 1\n"
            "mail_location = maildir:" << root << "/Maildir\n"
            "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " << root << "/passwd\n}\n"
            "userdb {\n  driver = static\n  args = uid=" << uid << " gid=" << gid << " home=" << root << "/home\n}\n"
            "service pop3-login {\n  chroot =\n  inet_listener pop3 {\n    address = 127.0.0.1\n    port = "
         << m_port << "\n  }\n  inet_listener pop3s {\n    port = 0\n  }\n}\n"
            "service anvil {\n  chroot =\n  unix_listener anvil-auth-penalty {\n    mode = 0\n  }\n}\n";
}

bool PrivateDovecot::start()
{
    m_port = freePort();
    writeConfiguration();
    // The sbin folders are searched only when dovecot is not on PATH.
    QString program = QStandardPaths::findExecutable("dovecot");
    if (program.isEmpty())
        program = QStandardPaths::findExecutable("dovecot", {"/usr/sbin", "/usr/local/sbin", "/sbin"});
    if (program.isEmpty()) {
        m_error = "dovecot not found (scripts/install-deps installs dovecot-pop3d)";
        return false;
    }
    m_process.setProgram(program);
    // -F keeps the master in the foreground, so the QProcess tracks dovecot itself, and -c points
    // it at this object's configuration.
    m_process.setArguments({"-F", "-c", QString::fromStdString(path("dovecot.conf"))});
    // Standard error goes to a file so its text can become m_error if dovecot exits early.
    m_process.setStandardErrorFile(QString::fromStdString(path("stderr")));
    endWithStarter(m_process);
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
        m_error = "dovecot did not start";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Each round tries the greeting, waiting up to 1 s for it, then gives dovecot 20 ms to exit;
    // an exit ends the attempt with dovecot's standard error as the reason.
    while (std::chrono::steady_clock::now() < deadline) {
        if (greets(m_port))
            return true;
        if (m_process.waitForFinished(20)) {
            // Exit 89: the port was taken meanwhile, or another fatal start-up error.
            std::ifstream err(path("stderr"));
            m_error = std::string((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
            return false;
        }
    }
    m_error = "dovecot did not greet within 20 s";
    // A process that neither greets nor exits is stopped so the next attempt starts clean.
    stop();
    return false;
}

void PrivateDovecot::deliver(const std::string& file)
{
    // The counter appears in the name, so each delivery through this object gets a distinct name:
    // the third delivery at second T in process P is named "T.M3PPQ3.test".
    const int number = ++m_delivered;
    const std::string name = std::to_string(::time(nullptr)) + ".M" + std::to_string(number) + "P"
        + std::to_string(::getpid()) + "Q" + std::to_string(number) + ".test";
    // The file is written in tmp and then renamed into new, so the server never lists a
    // half-copied message.
    const std::string scratch = path("Maildir/tmp/" + name);
    fs::copy_file(file, scratch, fs::copy_options::overwrite_existing);
    handOver(scratch);
    fs::rename(scratch, path("Maildir/new/" + name));
}

void PrivateDovecot::stop()
{
    // Returning early lets the destructor call stop after an explicit stop without signalling
    // anything.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate(); // SIGTERM to our own master only
    // SIGTERM gets 5 s; after that SIGKILL gets another 5 s.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    m_running = false;
}
