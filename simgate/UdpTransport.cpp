/*
 * Sends one request datagram to the MDI server's port and waits until a fixed deadline for a reply
 * from the server's address. Each failing step writes its own error line into reply and returns 1.
 * Success keeps at most replyBufferSize - 1 characters of the datagram, up to its first
 * terminator, and returns 0. CopyBoundedText is an independent bounded copy into a caller's
 * buffer.
 */
#include "UdpTransport.h"

#include "platform/Descriptor.h"
#include "platform/Trace.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace simgate {
namespace {

constexpr int kReplyWaitMs = 1000;

const char* const kInvalidAddress = "------:ERROR:0xF000:Invalid IP-Address\n";
const char* const kSocketError = "------:ERROR:0xF001:MDI Client Socket Error\n";
const char* const kSendError = "------:ERROR:0xF002:MDI Client Send Error\n";
const char* const kReceiveError = "------:ERROR:0xF003:MDI Client Receive Error\n";
const char* const kTimeoutError = "------:ERROR:0xF004:MDI Timeout Error\n";

enum class WaitResult { Readable, TimedOut, Failed };

// The poll timeout is recomputed from the fixed deadline on every pass. A poll interrupted by a
// signal (EINTR) is therefore retried without stretching the total wait, while any other poll
// error gives Failed.
WaitResult waitReadable(int fd, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return WaitResult::TimedOut;
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left.count()));
        if (n > 0)
            return WaitResult::Readable;
        if (n == 0)
            return WaitResult::TimedOut;
        if (errno != EINTR)
            return WaitResult::Failed;
    }
}

} // namespace

int SendUDPRequest(const std::string& serverAddress, const std::string& request, std::string& reply,
                   std::size_t replyBufferSize)
{
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(kMdiServerPort);
    // inet_pton accepts only dotted IPv4 text here, so anything else, a host name included, fails
    // before a socket is made.
    if (::inet_pton(AF_INET, serverAddress.c_str(), &server.sin_addr) != 1) {
        reply = kInvalidAddress;
        return 1;
    }

    const platform::Descriptor socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) {
        reply = kSocketError;
        return 1;
    }
    if (::sendto(socket.get(), request.data(), request.size(), 0,
                 reinterpret_cast<const sockaddr*>(&server), sizeof server) < 0) {
        reply = kSendError;
        return 1;
    }

    // The deadline is set once, after the send. Dropped foreign datagrams and EINTR retries all
    // share the same one-second wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyWaitMs);
    std::vector<char> datagram(kMdiMaxDatagram + 1);
    for (;;) {
        switch (waitReadable(socket.get(), deadline)) {
        case WaitResult::Failed:
            reply = kSocketError;
            return 1;
        case WaitResult::TimedOut:
            reply = kTimeoutError;
            return 1;
        case WaitResult::Readable:
            break;
        }
        sockaddr_in sender{};
        socklen_t senderLength = sizeof sender;
        // MSG_TRUNC reports the datagram's real length, so an oversized one is noticed.
        const ssize_t n = ::recvfrom(socket.get(), datagram.data(), datagram.size(), MSG_TRUNC,
                                     reinterpret_cast<sockaddr*>(&sender), &senderLength);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            reply = kReceiveError;
            return 1;
        }
        // The server may answer from any port of its address (a socket of its own for
        // sending); a datagram from any other address is no reply.
        if (sender.sin_family != AF_INET || sender.sin_addr.s_addr != server.sin_addr.s_addr) {
            PLATFORM_TRACE("Simgate: datagram from a foreign sender dropped");
            continue;
        }
        // With MSG_TRUNC, n is the datagram's full length, so one longer than kMdiMaxDatagram is a
        // receive error rather than a cut reply.
        if (static_cast<std::size_t>(n) > kMdiMaxDatagram) {
            reply = kReceiveError;
            return 1;
        }
        // Example: a 3000-byte reply with the default buffer size of 2048 keeps 2047 characters. A
        // buffer size of 0 keeps none, yet the call still returns 0.
        const std::size_t keep = replyBufferSize == 0
            ? 0
            : std::min<std::size_t>(static_cast<std::size_t>(n), replyBufferSize - 1);
        // The reply is a C text: it ends at its first terminator.
        const std::size_t length = ::strnlen(datagram.data(), keep);
        reply.assign(datagram.data(), length);
        return 0;
    }
}

// Copies at most length characters, stopping earlier at text's own terminator, then writes a
// terminator; memmove lets destination and text overlap. Example: "abcdef" with length 3 gives
// "abc".
int CopyBoundedText(char* destination, const char* text, int length)
{
    if (!destination || !text)
        return 1;
    const std::size_t limit = length < 0 ? 0 : static_cast<std::size_t>(length);
    const std::size_t n = ::strnlen(text, limit);
    std::memmove(destination, text, n);
    destination[n] = '\0';
    return 0;
}

} // namespace simgate
