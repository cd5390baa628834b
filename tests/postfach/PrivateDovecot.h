#pragma once
// A private dovecot POP3 server for one test: its own configuration, base_dir and Maildir in a
// fresh temporary folder, listening on 127.0.0.1 at a free high port, one passwd-file user
// "testuser" / "testpass". Works as root (mail and login processes then run as nobody) and as an
// ordinary user. Started by the constructor, stopped by its own pid in the destructor; a
// system dovecot is never touched.

#include <QProcess>
#include <QTemporaryDir>

#include <string>

class PrivateDovecot {
public:
    PrivateDovecot();
    ~PrivateDovecot();
    PrivateDovecot(const PrivateDovecot&) = delete;
    PrivateDovecot& operator=(const PrivateDovecot&) = delete;

    // Whether the server answers; else error() tells why.
    bool running() const { return m_running; }
    const std::string& error() const { return m_error; }
    unsigned short port() const { return m_port; }
    // Puts a mail file into the server's mailbox under a unique name.
    void deliver(const std::string& file);
    void stop();

    // As root, files meant for the unprivileged mail user belong to nobody.
    static bool asRoot();
    static void handOver(const std::string& path);

private:
    bool start();
    std::string path(const std::string& name) const;
    void writeConfiguration();

    QTemporaryDir m_dir;
    QProcess m_process;
    unsigned short m_port = 0;
    bool m_running = false;
    int m_delivered = 0;
    std::string m_error;
};
