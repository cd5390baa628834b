#pragma once
// A minimal POP3 client over one blocking TCP connection: log on with USER and PASS, count the
// mails (STAT), read each mail's size (LIST) and header lines (TOP n 200), delete a mail (DELE)
// and log off (QUIT). Every reply is awaited at most 10 seconds; the chunks of a TOP reply are
// gathered while each follows the previous one within 0.5 seconds, or until its final line.
// A server cannot hold a call for ever or fill the memory: a multi-line reply larger than
// Limits::replyBytes (16 MB) fails, and so does an operation still running after
// Limits::callTime (two minutes), however steadily the server sends.
//
// A failure shows in the result only (false, or -1 for the count) and leaves the client
// disconnected. An "-ERR" answer to USER, PASS, STAT or DELE is a failure, and so is a connection
// that the server closes; user names, passwords and message numbers holding a line break are
// refused before anything is sent. Disconnecting awaits the answer to QUIT, with which the
// server commits its deletions.

#include "CPostfach_PARAMETERS.h"

#include <chrono>
#include <string>

class CPostfachPop3Client {
public:
    static constexpr std::chrono::milliseconds kReplyWait{10000};
    static constexpr std::chrono::milliseconds kChunkGap{500};

    struct Limits {
        std::size_t replyBytes = 16 * 1024 * 1024;
        std::chrono::milliseconds callTime{120000};
    };

    CPostfachPop3Client() = default;
    explicit CPostfachPop3Client(Limits limits) : m_limits(limits) {}
    virtual ~CPostfachPop3Client();
    CPostfachPop3Client(const CPostfachPop3Client&) = delete;
    CPostfachPop3Client& operator=(const CPostfachPop3Client&) = delete;

    bool IsConnected() const { return m_socket >= 0; }

    bool ConnectToServer(CPostfach_PARAMETERS* rec);
    // Always true.
    bool DisconnectFromServer();
    int GetMessageNumberOnServer(CPostfach_PARAMETERS* rec);
    // Empties the six header lists of the record, then one entry per mail in each.
    bool ReadMailDataOnServer(CPostfach_PARAMETERS* rec);
    // Deletes the mail whose number text is strMessageID (committed at disconnection).
    bool DeleteMailOnServer(CPostfach_PARAMETERS* rec);

private:
    bool connectSocket(const std::string& host, unsigned port);
    bool sendCommand(const std::string& line);
    // One reply line (or as much as fits the buffer), each part awaited up to kReplyWait.
    bool receiveReply(std::string& reply, std::size_t bufferSize);
    bool receiveTop(std::string& reply);
    bool dialogue(const std::string& command, std::string& reply, std::size_t bufferSize);
    bool fail();
    // Starts the time of one operation; every wait ends at its limit at the latest.
    void startCall();
    std::chrono::milliseconds waitWithinCall(std::chrono::milliseconds wait) const;

    Limits m_limits;
    std::chrono::steady_clock::time_point m_callEnd = std::chrono::steady_clock::time_point::max();
    int m_socket = -1;
    bool m_silentOrLost = false; // no QUIT then: the server did not answer or has gone
};
