#pragma once
// Builds an outgoing mail (RFC 5322 with MIME) for a sendmail-like program: subject and
// recipients encoded as needed, the text as UTF-8, every attachment as base64 under the base
// name of its title. Bcc recipients stay in the headers; "sendmail -t" takes them out.

#include <optional>
#include <string>
#include <vector>

namespace postfach {

struct OutgoingAttachment {
    std::string path;   // the file to attach
    std::string title;  // the name the recipient sees (its base name is used)
};

struct OutgoingMail {
    std::string subject;
    std::string text;
    std::vector<std::string> to, cc, bcc;  // each an address, "Name <address>" or a local name
    std::vector<OutgoingAttachment> attachments;
};

class MailComposer {
public:
    // The mail's bytes with LF line ends; nothing when an attachment cannot be read
    // (missingAttachment then names it).
    static std::optional<std::string> compose(const OutgoingMail& mail, std::string& missingAttachment);
    // A recipient text that names exactly one mailbox with an address, in its normal form
    // ("Name <a@b.de>" or "a@b.de"); nothing for anything else (a bare name, a list, a group).
    static std::optional<std::string> resolveAddress(const std::string& text);
};

} // namespace postfach
