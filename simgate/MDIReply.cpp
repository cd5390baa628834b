/*
 * Holds one call's reply state: the caller's message buffer, the raw reply text and its
 * colon-separated fields. exchange sends a valid request to the configured server and splits the
 * answer. Only after that do field, isServerError, startsWithPrefix and the error helpers have
 * fields to read. Each helper writes its message and returns the matching result code.
 */
#include "MDIReply.h"

#include "MdiClientSettings.h"
#include "UdpTransport.h"

#include <cstdlib>

namespace simgate {

MDIReply::MDIReply(char* message, int messageLength)
    : m_message(message), m_messageLength(messageLength)
{
}

void MDIReply::setMessage(std::string_view text)
{
    if (!m_message)
        return;
    // The view is copied into a string so that the text passed on is null-terminated.
    const std::string copy(text);
    CopyBoundedText(m_message, copy.c_str(), m_messageLength);
}

int MDIReply::nullPointer(std::string_view operation)
{
    setMessage("Program failed: NULL pointer access (" + std::string(operation) + ")");
    return MdiProgramError;
}

int MDIReply::invalidArgument(std::string_view operation)
{
    setMessage("Program failed: invalid argument (" + std::string(operation) + ")");
    return MdiProgramError;
}

int MDIReply::programError(std::string_view text)
{
    setMessage(text);
    return MdiProgramError;
}

int MDIReply::protocolError()
{
    setMessage("MDI Server Response Protocol Error");
    return MdiProtocolError;
}

int MDIReply::serverError()
{
    // For "M1:ERROR:1A:no model" the code is 26 and the message is "no model". A missing field
    // reads as empty and gives code 0.
    m_serverErrorCode = static_cast<int>(std::strtol(field(2).c_str(), nullptr, 16));
    setMessage(field(3));
    return MdiServerError;
}

int MDIReply::okay()
{
    setMessage("OKAY");
    return MdiOk;
}

int MDIReply::exchange(const MDIRequest& request, std::string_view operation)
{
    if (!request.valid())
        return invalidArgument(operation);
    // On a failed send the reply text is still split, so GetUDPRequestError can look for an error
    // the server sent.
    if (SendUDPRequest(MdiClientSettings::serverAddress(), request.text(), m_reply) != 0) {
        split();
        return GetUDPRequestError();
    }
    // A successful exchange clears any earlier message before the fields are read.
    setMessage("");
    split();
    return MdiOk;
}

int MDIReply::GetUDPRequestError()
{
    setMessage("");
    // Only a reply whose second field is ERROR counts as the server's explanation; anything else
    // is an unreadable transport error.
    if (m_fields.size() >= 4 && m_fields[1] == "ERROR") {
        m_serverErrorCode = static_cast<int>(std::strtol(m_fields[2].c_str(), nullptr, 16));
        setMessage(m_fields[3]);
        return MdiTransportError;
    }
    setMessage("UDP Response Protocol Error");
    return MdiTransportProtocolError;
}

const std::string& MDIReply::field(std::size_t index) const
{
    // Out-of-range indexes return a static empty string, so the returned reference stays valid.
    static const std::string empty;
    return index < m_fields.size() ? m_fields[index] : empty;
}

bool MDIReply::isServerError(std::string_view word) const
{
    return m_fields.size() >= 4 && m_fields[0] == word && m_fields[1] == "ERROR";
}

bool MDIReply::isAnyServerError() const
{
    return m_fields.size() >= 4 && m_fields[1] == "ERROR";
}

bool MDIReply::startsWithPrefix(int effectiveModel) const
{
    return !m_fields.empty() && m_fields[0] == MdiClientSettings::modelPrefix(effectiveModel);
}

int MDIReply::modelReplyFailure(std::string_view word)
{
    return isServerError(word) ? serverError() : protocolError();
}

void MDIReply::split()
{
    m_fields.clear();
    std::size_t start = 0;
    while (start <= m_reply.size()) {
        const std::size_t end = m_reply.find(':', start);
        const std::size_t stop = end == std::string::npos ? m_reply.size() : end;
        // Empty fields are dropped, so "A::B" gives two fields, A and B, and later indexes shift.
        // An empty reply gives no fields.
        if (stop > start)
            m_fields.emplace_back(m_reply, start, stop - start);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

bool isOkayField(std::string_view field)
{
    // Only the first four characters count: "OKAY" and "OKAY2" match, while "OK" does not.
    return field.substr(0, 4) == "OKAY";
}

} // namespace simgate
