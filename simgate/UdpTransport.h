#pragma once
// The bottom layer of the model-server client: one request datagram to port 5000 of the server,
// one wait of at most a second for the reply. A failed transport leaves one complete error line
// in place of the reply, "------:ERROR:0xF00n:<text>\n".

#include <cstddef>
#include <string>

namespace simgate {

constexpr int kMdiServerPort = 5000;
constexpr std::size_t kMdiReplyBufferSize = 2048;
constexpr std::size_t kMdiMaxDatagram = 4096;

// 0: a reply arrived from the server's address (from any of its ports) and stands in reply,
// cut to replyBufferSize - 1 characters. 1: the transport failed and reply holds an error
// line. One unconnected socket per call; datagrams from any other address are dropped and the
// wait goes on until a second after the send.
int SendUDPRequest(const std::string& serverAddress, const std::string& request, std::string& reply,
                   std::size_t replyBufferSize = kMdiReplyBufferSize);

// Copies text into destination, cut to its first length characters, always terminated (the
// destination holds length + 1 characters). 1 and nothing copied when either pointer is
// missing; a negative length copies nothing but the terminator.
int CopyBoundedText(char* destination, const char* text, int length);

} // namespace simgate
