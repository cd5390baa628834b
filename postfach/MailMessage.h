#pragma once
// One mail file read with GMime: its envelope (sender, recipients, subject), its text and its
// attachments. Headers come back decoded (RFC 2047 and 2231) as UTF-8; the text is converted to
// UTF-8; attachments and the raw text come back as sent, their transfer encoding (base64,
// quoted-printable) undone. A text attachment sent line by line (7bit, 8bit, quoted-printable)
// comes back with CR LF line breaks whatever line ends the mail file has; base64 content stays
// byte for byte. An attached mail (message/rfc822) is an attachment too, its bytes the mail.

#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _GMimeStream GMimeStream;

namespace postfach {

class MailMessage {
public:
    // Nothing when the file cannot be opened or holds no mail.
    static std::unique_ptr<MailMessage> read(const std::string& path);
    // The header block only (up to the first empty line): sender, recipients and subject, no
    // text and no attachments. A header list of a year of large daily mails stays quick.
    static std::unique_ptr<MailMessage> readHeaders(const std::string& path);
    ~MailMessage();
    MailMessage(const MailMessage&) = delete;
    MailMessage& operator=(const MailMessage&) = delete;

    std::string subject() const;
    // The sender's display name when it has one, else its address; "" without a sender.
    std::string sender() const;
    // Every recipient of To, Cc and Bcc in this order, each by display name or else address.
    std::vector<std::string> recipients() const;

    // The text (the first text/plain part that is no attachment) in UTF-8.
    std::optional<std::string> text() const;
    // The same part's bytes as sent, in its own character set and line ends.
    std::optional<std::string> textBytes() const;

    std::size_t attachmentCount() const;
    // The attachment's file name as the mail gives it (decoded), "" when it has none.
    std::string attachmentName(std::size_t index) const;
    std::optional<std::string> attachmentBytes(std::size_t index) const;

private:
    struct Impl;
    explicit MailMessage(std::unique_ptr<Impl> impl);
    static std::unique_ptr<MailMessage> parse(GMimeStream* stream);
    std::unique_ptr<Impl> m_impl;
};

} // namespace postfach
