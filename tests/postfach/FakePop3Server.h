#pragma once
// A scripted POP3 server on 127.0.0.1 (a free port) for the client's tests: it answers each
// command line with what the script returns, in chunks with pauses, or stays silent, or closes
// the connection. It records every line it received.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct FakeReply {
    struct Chunk {
        int delayMs = 0;
        std::string bytes;
    };
    std::vector<Chunk> chunks;
    bool closeAfter = false; // close the connection after the chunks

    static FakeReply line(std::string text, int delayMs = 0) { return {{{delayMs, std::move(text) + "\r\n"}}, false}; }
    static FakeReply silence() { return {}; }
    static FakeReply hangUp() { return {{}, true}; }
};

class FakePop3Server {
public:
    // The command "" stands for the greeting.
    using Script = std::function<FakeReply(const std::string& command)>;

    explicit FakePop3Server(Script script);
    ~FakePop3Server();
    FakePop3Server(const FakePop3Server&) = delete;
    FakePop3Server& operator=(const FakePop3Server&) = delete;

    unsigned short port() const { return m_port; }
    std::vector<std::string> received() const;
    int connections() const { return m_connections; }
    // Set once the answer to QUIT is on its way (after its pause), never before.
    bool quitAnswered() const { return m_quitAnswered; }

    // A well-behaved server with two mails, for the commands a script does not change.
    static FakeReply standard(const std::string& command);

private:
    void serve();
    void converse(int connection);
    bool sendReply(int connection, const FakeReply& reply, std::atomic<bool>* sending = nullptr);
    bool pause(int ms) const;

    Script m_script;
    int m_listener = -1;
    unsigned short m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_quitAnswered{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_received;
    std::thread m_thread;
};
