/*
 * Speaks POP3 over one non-blocking socket, and every send and receive first waits for it with
 * poll. Each public operation calls startCall, which fixes m_callEnd, and waitWithinCall shortens
 * every later wait to the time left, so an operation cannot run past Limits::callTime. Failures go
 * through fail, which disconnects. m_silentOrLost records a server that stopped answering or
 * closed, so DisconnectFromServer then closes without sending QUIT. ReadMailDataOnServer starts
 * with GetMessageNumberOnServer and then sends one LIST and one TOP for each mail.
 */
#include "CPostfachPop3Client.h"

#include "CTokenizer.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kShortBuffer = 4096;
constexpr std::size_t kLongBuffer = 8192;
// Both sendCommand and ConnectToServer refuse any line longer than this, the CRLF included.
constexpr std::size_t kMaxCommand = 254;

bool holdsLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

bool isPositive(std::string_view reply)
{
    // Only the status prefix is compared, so "+OK" with any text after it counts, and a reply
    // shorter than three bytes never does.
    return reply.substr(0, 3) == "+OK";
}

std::string trimmed(std::string_view text)
{
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    // A text made only of blanks gives an empty string.
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

// Waits for the socket; false at the time limit.
bool await(int socket, short events, std::chrono::milliseconds limit)
{
    const Clock::time_point deadline = Clock::now() + limit;
    while (true) {
        // The time left is recomputed each round, so retrying after EINTR or a timeout never
        // extends the deadline. A limit of zero returns false without polling.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fd{socket, events, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
        if (ready > 0)
            return true;
        // An interrupted poll is retried. A timeout (0) also loops and then fails at the deadline
        // check.
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// A header value of the TOP reply: the text behind the keyword at the start of a line, up to
// the line's end, trimmed. end becomes the end of that line.
std::string headerValue(const std::string& reply, const std::string& lower, const std::string& keyword,
                        std::size_t& end)
{
    // The search runs on the lowercased copy, so keywords match in any case. The value is cut from
    // reply, which keeps its original case, so the two strings must have the same length.
    for (std::size_t at = lower.find(keyword); at != std::string::npos; at = lower.find(keyword, at + 1)) {
        // A match counts only at the very start or right after a line feed; "from:" inside
        // "x-from:" or inside a value is skipped.
        if (at != 0 && lower[at - 1] != '\n')
            continue;
        const std::size_t from = at + keyword.size();
        std::size_t lineEnd = reply.find('\n', from);
        if (lineEnd == std::string::npos)
            lineEnd = reply.size();
        // end only grows. It is the furthest line end of any header found so far, and the caller
        // keeps everything after it as the rest. For example, lines ending at offsets 40 and then
        // 25 leave end at 41.
        end = std::max(end, lineEnd == reply.size() ? lineEnd : lineEnd + 1);
        return trimmed(std::string_view(reply).substr(from, lineEnd - from));
    }
    return {};
}

} // namespace

CPostfachPop3Client::~CPostfachPop3Client()
{
    DisconnectFromServer();
}

void CPostfachPop3Client::startCall()
{
    m_callEnd = Clock::now() + m_limits.callTime;
}

std::chrono::milliseconds CPostfachPop3Client::waitWithinCall(std::chrono::milliseconds wait) const
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_callEnd - Clock::now());
    // For example, a 10 s wait with 3 s left in the call gives 3 s. Once the call is over it gives
    // 0, and await then fails at once.
    return std::max(std::chrono::milliseconds(0), std::min(wait, left));
}

bool CPostfachPop3Client::fail()
{
    // Always false, so callers can write return fail().
    DisconnectFromServer();
    return false;
}

bool CPostfachPop3Client::connectSocket(const std::string& host, unsigned port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return false;
    // Only the first address from getaddrinfo is tried. Because the socket is non-blocking,
    // connect may report EINPROGRESS.
    const int s = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, found->ai_protocol);
    if (s < 0) {
        ::freeaddrinfo(found);
        return false;
    }
    int rc = ::connect(s, found->ai_addr, found->ai_addrlen);
    ::freeaddrinfo(found);
    // A pending connect makes the socket writable when it finishes, and SO_ERROR then tells
    // whether it succeeded. This wait is the full kReplyWait, not waitWithinCall.
    if (rc != 0 && errno == EINPROGRESS && await(s, POLLOUT, kReplyWait)) {
        int error = 0;
        socklen_t size = sizeof error;
        rc = (::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) ? 0 : -1;
    }
    if (rc != 0) {
        ::close(s);
        return false;
    }
    m_socket = s;
    // A fresh connection counts as responsive until a receive proves otherwise.
    m_silentOrLost = false;
    return true;
}

bool CPostfachPop3Client::sendCommand(const std::string& line)
{
    // Also refuses when not connected.
    if (m_socket < 0 || line.size() > kMaxCommand)
        return false;
    std::size_t sent = 0;
    while (sent < line.size()) {
        if (!await(m_socket, POLLOUT, waitWithinCall(kReplyWait)))
            return false;
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. A partial send loops for the
        // rest, and EAGAIN or EINTR simply waits again.
        const ssize_t n = ::send(m_socket, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            return false;
        if (n > 0)
            sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool CPostfachPop3Client::receiveReply(std::string& reply, std::size_t bufferSize)
{
    reply.clear();
    std::vector<char> buffer(bufferSize);
    // Reads until a line feed arrives or bufferSize - 1 bytes are held. Each recv asks only for
    // the room left, so reply never grows past that. Bytes after the first line feed that arrived
    // in the same recv stay in reply.
    while (reply.find('\n') == std::string::npos && reply.size() + 1 < bufferSize) {
        if (!await(m_socket, POLLIN, waitWithinCall(kReplyWait))) {
            m_silentOrLost = true;
            return false;
        }
        const ssize_t n = ::recv(m_socket, buffer.data(), bufferSize - 1 - reply.size(), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            m_silentOrLost = true; // closed by the server, or broken
            return false;
        }
        reply.append(buffer.data(), static_cast<std::size_t>(n));
    }
    // Also true for a partial line when the buffer filled without a line feed.
    return !reply.empty();
}

bool CPostfachPop3Client::receiveTop(std::string& reply)
{
    reply.clear();
    std::vector<char> buffer(kLongBuffer);
    // The first chunk may take kReplyWait; after any data, each next chunk must follow within
    // kChunkGap.
    std::chrono::milliseconds wait = kReplyWait;
    while (true) {
        const std::chrono::milliseconds allowed = waitWithinCall(wait);
        if (!await(m_socket, POLLIN, allowed)) {
            // A wait shortened by the call's limit means the call ran out of time, not that the
            // server had finished. Only a full gap of silence ends the reply.
            if (allowed < wait) {
                m_silentOrLost = true; // the call's time is up while the server may still send
                return false;
            }
            // Silence after some data ends the reply with success; silence before any data marks
            // the server as lost.
            m_silentOrLost = reply.empty();
            return !reply.empty();
        }
        const ssize_t n = ::recv(m_socket, buffer.data(), buffer.size() - 1, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            m_silentOrLost = true; // closed in the middle of the reply, or broken
            return false;
        }
        // Checked before appending, so reply never holds more than replyBytes.
        if (reply.size() + static_cast<std::size_t>(n) > m_limits.replyBytes) {
            m_silentOrLost = true;
            return false;
        }
        reply.append(buffer.data(), static_cast<std::size_t>(n));
        // The final line ends the reply; nothing more is awaited after it.
        if (reply.size() >= 5 && reply.compare(reply.size() - 5, 5, "\r\n.\r\n") == 0)
            return true;
        // Once three bytes have arrived and they are not "+OK", the first complete line is the
        // whole reply.
        if (reply.size() >= 3 && reply.compare(0, 3, "+OK") != 0 && reply.find('\n') != std::string::npos)
            return true; // an error answer has one line only
        wait = kChunkGap;
    }
}

bool CPostfachPop3Client::dialogue(const std::string& command, std::string& reply, std::size_t bufferSize)
{
    return sendCommand(command) && receiveReply(reply, bufferSize);
}

bool CPostfachPop3Client::ConnectToServer(CPostfach_PARAMETERS* rec)
{
    startCall();
    // These checks come before the old connection is dropped, so refused credentials leave an
    // existing connection untouched.
    if (holdsLineBreak(rec->strProfileName) || holdsLineBreak(rec->strPassword))
        return false;
    const std::string user = "USER " + rec->strProfileName + "\r\n";
    const std::string pass = "PASS " + rec->strPassword + "\r\n";
    if (user.size() > kMaxCommand || pass.size() > kMaxCommand)
        return false;
    // Reconnecting first logs off the old session, with QUIT unless it went silent.
    if (m_socket >= 0)
        DisconnectFromServer();
    if (!connectSocket(rec->strPop3Server, rec->nPop3Port))
        return fail();
    std::string reply;
    // The server's greeting must arrive, but its text is not checked.
    if (!receiveReply(reply, kShortBuffer))
        return fail();
    if (!dialogue(user, reply, kShortBuffer) || !isPositive(reply))
        return fail();
    if (!dialogue(pass, reply, kShortBuffer) || !isPositive(reply))
        return fail();
    return true;
}

bool CPostfachPop3Client::DisconnectFromServer()
{
    if (m_socket < 0)
        return true;
    startCall(); // the answer to QUIT gets its own wait, also after a call ran out of time
    std::string reply;
    // A failed QUIT exchange changes nothing: the socket is closed and -1 stored either way.
    if (!m_silentOrLost && sendCommand("QUIT\r\n"))
        receiveReply(reply, kShortBuffer);
    ::close(m_socket);
    m_socket = -1;
    return true;
}

int CPostfachPop3Client::GetMessageNumberOnServer(CPostfach_PARAMETERS* rec)
{
    startCall();
    std::string reply;
    if (!dialogue("STAT\r\n", reply, kShortBuffer) || !isPositive(reply)) {
        DisconnectFromServer();
        return -1;
    }
    std::string field;
    // STAT answers "+OK count size", so the second token is the count; "+OK 3 1200" gives 3.
    if (!CTokenizer::GetToken(trimmed(reply), " ", 2, field)) {
        DisconnectFromServer();
        return -1;
    }
    // atoi gives 0 for a non-numeric field, which reads as no mails.
    return std::atoi(trimmed(field).c_str());
}

bool CPostfachPop3Client::ReadMailDataOnServer(CPostfach_PARAMETERS* rec)
{
    const int count = GetMessageNumberOnServer(rec); // starts the call's time
    // GetMessageNumberOnServer has already disconnected; fail only supplies the false result.
    if (count < 0)
        return fail();
    for (auto* list : {&rec->astrHeaderFrom, &rec->astrHeaderSubject, &rec->astrHeaderDate,
                       &rec->astrHeaderMessageID, &rec->astrHeaderSize, &rec->astrHeaderRest})
        list->clear();
    for (int i = 1; i <= count; ++i) {
        const std::string number = std::to_string(i);
        // Mails are numbered 1 to count. The number text goes into astrHeaderMessageID, in the
        // form DeleteMailOnServer expects in strMessageID.
        rec->astrHeaderMessageID.push_back(number);

        std::string reply;
        if (!dialogue("LIST " + number + "\r\n", reply, kLongBuffer))
            return fail();
        std::string size;
        // LIST n answers "+OK n size", so the size is the third token. An "-ERR" answer leaves the
        // size empty rather than failing, which keeps the six lists the same length.
        if (!isPositive(reply) || !CTokenizer::GetToken(trimmed(reply), " ", 3, size))
            size.clear();
        rec->astrHeaderSize.push_back(trimmed(size));

        // TOP n 200 asks for the headers and at most 200 body lines.
        if (!sendCommand("TOP " + number + " 200\r\n") || !receiveTop(reply))
            return fail();
        // The gathered reply must contain "+OK" somewhere.
        if (reply.find("+OK") == std::string::npos)
            return fail();
        std::string lower = reply;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // The rest starts no earlier than after the status line. The headers found can push it
        // further.
        std::size_t end = reply.find('\n');
        end = end == std::string::npos ? reply.size() : end + 1;
        rec->astrHeaderDate.push_back(headerValue(reply, lower, "date:", end));
        rec->astrHeaderFrom.push_back(headerValue(reply, lower, "from:", end));
        rec->astrHeaderSubject.push_back(headerValue(reply, lower, "subject:", end));
        // astrHeaderRest keeps everything past the furthest header line found, up to the reply's
        // final ".\r\n".
        rec->astrHeaderRest.push_back(reply.substr(end));
    }
    return true;
}

bool CPostfachPop3Client::DeleteMailOnServer(CPostfach_PARAMETERS* rec)
{
    startCall();
    // Checked before sending, as the credentials are, so a line break cannot add a second command.
    if (holdsLineBreak(rec->strMessageID))
        return false;
    std::string reply;
    if (!dialogue("DELE " + rec->strMessageID + "\r\n", reply, kShortBuffer) || !isPositive(reply))
        return fail();
    return true;
}
