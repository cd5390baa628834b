#pragma once
// The reply context of one MDI_ call: sends the request, keeps the reply and its fields, and
// writes the call's result text into the caller's message buffer.
//
// Result codes of every MDI_ call: 0 success ("OKAY"), 1 program error, 3 transport failure,
// 4 unreadable transport error, 6 server error, 7 unexpected reply.

#include "MDIRequest.h"

#include <string>
#include <string_view>
#include <vector>

namespace simgate {

enum MdiResult : int {
    MdiOk = 0,
    MdiProgramError = 1,
    MdiTransportError = 3,
    MdiTransportProtocolError = 4,
    MdiServerError = 6,
    MdiProtocolError = 7,
};

class MDIReply {
public:
    MDIReply(char* message, int messageLength);

    // Result 1 with "Program failed: NULL pointer access (<operation>)".
    int nullPointer(std::string_view operation);
    // Result 1 with "Program failed: invalid argument (<operation>)".
    int invalidArgument(std::string_view operation);
    // Result 1 with the text.
    int programError(std::string_view text);
    // Result 7 with "MDI Server Response Protocol Error".
    int protocolError();
    // Result 6 with the server's text (the fourth field); its code goes to serverErrorCode.
    int serverError();
    // Result 0 with "OKAY".
    int okay();

    // Sends the request to the current server address. 0 when a reply arrived: the message
    // buffer is then cleared and fields() holds the reply split at ":" (runs of separators
    // count as one). Otherwise the result of GetUDPRequestError (3 or 4). An invalid request
    // is not sent: 1 with invalidArgument(operation).
    int exchange(const MDIRequest& request, std::string_view operation);

    // Reads the transport error line that stands in the reply: 3 with its text (line feed
    // kept), or 4 with "UDP Response Protocol Error".
    int GetUDPRequestError();

    const std::string& reply() const { return m_reply; }
    const std::vector<std::string>& fields() const { return m_fields; }
    std::size_t fieldCount() const { return m_fields.size(); }
    // The field at index, or an empty text past the end.
    const std::string& field(std::size_t index) const;

    // A server error reply: first field word, second "ERROR", four fields in all.
    bool isServerError(std::string_view word) const;
    // The same, whatever the first field.
    bool isAnyServerError() const;

    // The framing of model requests: a success reply begins with the model prefix; any other
    // reply is a server error (6) when it reads word, "ERROR", code, text, else 7.
    bool startsWithPrefix(int effectiveModel) const;
    int modelReplyFailure(std::string_view word);

    int serverErrorCode() const { return m_serverErrorCode; }

    // Copies a text into the message buffer (bounded by the caller's length).
    void setMessage(std::string_view text);

private:
    void split();

    char* m_message;
    int m_messageLength;
    std::string m_reply;
    std::vector<std::string> m_fields;
    int m_serverErrorCode = -1;
};

// True when the field begins with the four letters "OKAY".
bool isOkayField(std::string_view field);

} // namespace simgate
