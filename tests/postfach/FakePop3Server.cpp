#include "FakePop3Server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

FakePop3Server::FakePop3Server(Script script) : m_script(std::move(script))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, and getsockname below reads the chosen one back
    // for port().
    address.sin_port = 0;
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listener, 4);
    socklen_t size = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

FakePop3Server::~FakePop3Server()
{
    // Set before join, because serve and converse keep looping until they see it.
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
}

std::vector<std::string> FakePop3Server::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

bool FakePop3Server::pause(int ms) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (m_stop)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void FakePop3Server::serve()
{
    while (!m_stop) {
        pollfd fd{m_listener, POLLIN, 0};
        // A 20 ms poll instead of a blocking accept, so the loop rechecks m_stop even when no
        // client connects.
        if (::poll(&fd, 1, 20) <= 0)
            continue;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        ++m_connections;
        converse(connection);
        ::close(connection);
    }
}

bool FakePop3Server::sendReply(int connection, const FakeReply& reply, std::atomic<bool>* sending)
{
    for (const FakeReply::Chunk& chunk : reply.chunks) {
        if (!pause(chunk.delayMs))
            return false;
        // Marked before the bytes leave: a client may return the moment they arrive.
        if (sending)
            *sending = true;
        if (::send(connection, chunk.bytes.data(), chunk.bytes.size(), MSG_NOSIGNAL) < 0)
            return false;
    }
    // A false result makes converse end the connection. hangUp has no chunks and closeAfter set,
    // so it closes at once, while silence returns true without sending anything.
    return !reply.closeAfter;
}

void FakePop3Server::converse(int connection)
{
    if (!sendReply(connection, m_script("")))
        return;
    std::string pending;
    char buffer[1024];
    while (!m_stop) {
        pollfd fd{connection, POLLIN, 0};
        if (::poll(&fd, 1, 20) <= 0)
            continue;
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        pending.append(buffer, static_cast<std::size_t>(n));
        // One recv may carry part of a line or several lines, so complete lines are taken off the
        // front and any rest without CR LF waits in pending for the next read.
        for (std::size_t end = pending.find("\r\n"); end != std::string::npos; end = pending.find("\r\n")) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 2);
            {
                std::lock_guard lock(m_mutex);
                m_received.push_back(line);
            }
            const bool quit = line == "QUIT";
            if (!sendReply(connection, m_script(line), quit ? &m_quitAnswered : nullptr) || quit)
                return;
        }
    }
}

FakeReply FakePop3Server::standard(const std::string& command)
{
    const std::string word = command.substr(0, command.find(' '));
    if (command.empty())
        return FakeReply::line("+OK POP3 bereit");
    if (word == "STAT")
        return FakeReply::line("+OK 2 3400");
    if (word == "LIST")
        return FakeReply::line("+OK " + command.substr(5) + " 1700");
    if (word == "TOP") {
        const std::string n = command.substr(4, command.find(' ', 4) - 4);
        return FakeReply::line("+OK\r\nDate: Mon, 6 Mar 2006 00:0" + n + ":00 +0100\r\nFrom: logger@anlage.example\r\n"
                               "Subject: Mail " + n + "\r\n\r\nText " + n + "\r\n.");
    }
    if (word == "QUIT")
        return FakeReply::line("+OK Auf Wiedersehen");
    return FakeReply::line("+OK");
}
