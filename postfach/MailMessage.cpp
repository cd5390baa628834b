/*
 * Wraps one parsed GMimeMessage. read and readHeaders feed a file or its header block to parse,
 * which walks every part once with collect: the first plain-text part that is no attachment
 * becomes the body, and marked parts and attached mails become attachments in the mail's order.
 * The accessors only read Impl. Address lists are flattened with groups expanded. Attachment bytes
 * are written into a memory stream, text parts with CR LF and attached mails with the line ends of
 * the file's first line. Impl holds the message's reference; body and attachments point into it
 * and are valid only while it lives.
 */
#include "MailMessage.h"

#include "GMimeLibrary.h"

#include <gmime/gmime.h>

#include <fcntl.h>

#include <fstream>

namespace postfach {
namespace {

// Group members are added in place of the group. Each entry is its display name or, without one,
// its address, so a group sender yields its first member.
void appendAddresses(InternetAddressList* list, std::vector<std::string>& out)
{
    if (!list)
        return;
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            appendAddresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), out);
            continue;
        }
        const char* name = internet_address_get_name(address);
        if (name && *name) {
            out.emplace_back(name);
        } else {
            const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
            out.emplace_back(addr ? addr : "");
        }
    }
}

std::optional<std::string> streamBytes(GMimeStream* memory)
{
    // Copies the memory stream's whole byte array, so the optional always holds a value.
    GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory));
    return std::string(reinterpret_cast<const char*>(array->data), array->len);
}

// A text part sent in a line-based transfer encoding: its canonical line break is CR LF
// (RFC 2045, 2046), whatever line ends the stored mail file has. Base64 and binary content is
// kept byte for byte.
bool hasCanonicalLineBreaks(GMimePart* part)
{
    if (!GMIME_IS_TEXT_PART(part))
        return false;
    switch (g_mime_part_get_content_encoding(part)) {
    // No Content-Transfer-Encoding header means 7bit, so the default counts as line based too.
    case GMIME_CONTENT_ENCODING_DEFAULT:
    case GMIME_CONTENT_ENCODING_7BIT:
    case GMIME_CONTENT_ENCODING_8BIT:
    case GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE:
        return true;
    default:
        return false;
    }
}

// The part's content with its transfer encoding undone; canonical: line breaks as CR LF where
// the part's form asks for them.
std::optional<std::string> contentBytes(GMimePart* part, bool canonical)
{
    // A part without content, or a write or flush that fails, gives nothing.
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content)
        return std::nullopt;
    GMimeStream* memory = g_mime_stream_mem_new();
    GMimeStream* target = memory;
    if (canonical && hasCanonicalLineBreaks(part)) {
        target = g_mime_stream_filter_new(memory);
        // FALSE: no line break is added to content that does not end in one.
        GMimeFilter* crlf = g_mime_filter_unix2dos_new(FALSE);
        g_mime_stream_filter_add(GMIME_STREAM_FILTER(target), crlf);
        g_object_unref(crlf);
    }
    std::optional<std::string> bytes;
    // The flush pushes bytes the filter still holds back into the memory stream before it is read.
    if (g_mime_data_wrapper_write_to_stream(content, target) >= 0 && g_mime_stream_flush(target) == 0)
        bytes = streamBytes(memory);
    // The filter stream is released first; the memory stream is released after it and goes once
    // both are gone.
    if (target != memory)
        g_object_unref(target);
    g_object_unref(memory);
    return bytes;
}

// An attached mail: the mail itself as it lies in the mail file, with the file's line ends.
std::optional<std::string> attachedMailBytes(GMimeMessagePart* part, bool dosLineEnds)
{
    GMimeMessage* mail = g_mime_message_part_get_message(part);
    if (!mail)
        return std::nullopt;
    GMimeFormatOptions* options = g_mime_format_options_new();
    // The attached mail is written out again rather than copied, so the newline format restores
    // the file's own line ends.
    g_mime_format_options_set_newline_format(options, dosLineEnds ? GMIME_NEWLINE_FORMAT_DOS : GMIME_NEWLINE_FORMAT_UNIX);
    GMimeStream* memory = g_mime_stream_mem_new();
    std::optional<std::string> bytes;
    if (g_mime_object_write_to_stream(GMIME_OBJECT(mail), options, memory) >= 0)
        bytes = streamBytes(memory);
    g_object_unref(memory);
    g_mime_format_options_free(options);
    return bytes;
}

// Whether the file's first line ends in CR LF.
bool hasDosLineEnds(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // An unreadable or empty file, or a first line ending in a bare LF, counts as LF line ends.
    return std::getline(in, line) && !line.empty() && line.back() == '\r';
}

// A leaf part uses GMime's own lookup; other objects, such as attached mails, check the
// disposition's filename and then the Content-Type name parameter.
const char* fileNameOf(GMimeObject* object)
{
    if (GMIME_IS_PART(object))
        return g_mime_part_get_filename(GMIME_PART(object));
    const char* name = g_mime_object_get_content_disposition_parameter(object, "filename");
    return name ? name : g_mime_object_get_content_type_parameter(object, "name");
}

// A part counts as an attachment when its disposition says so or when it carries any file name, so
// an inline part with a name counts too.
bool isMarkedAttachment(GMimeObject* object)
{
    GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
    return (disposition && g_mime_content_disposition_is_attachment(disposition)) || fileNameOf(object);
}

// A part that is marked as an attachment or carries a file name is never the body, even when it is
// text/plain.
bool isTextBody(GMimePart* part)
{
    GMimeContentType* type = g_mime_object_get_content_type(GMIME_OBJECT(part));
    return GMIME_IS_TEXT_PART(part) && g_mime_content_type_is_type(type, "text", "plain")
        && !g_mime_part_is_attachment(part) && !g_mime_part_get_filename(part);
}

} // namespace

struct MailMessage::Impl {
    GMimeMessage* message = nullptr;
    // Borrowed from the message tree; nullptr when no part qualifies.
    GMimePart* body = nullptr;
    bool dosLineEnds = false; // the mail file's line ends
    // Parts and attached mails (message/rfc822) marked as attachments, in the mail's order.
    std::vector<GMimeObject*> attachments;

    // Releasing the message also invalidates body and every pointer in attachments.
    ~Impl()
    {
        if (message)
            g_object_unref(message);
    }

    // Once a body is set, later text/plain parts go to attachments only when marked. Unmarked
    // parts are dropped: in a multipart/alternative with plain and HTML text, the HTML part is
    // neither body nor attachment. An attached mail is never the body.
    static void collect(GMimeObject* parent, GMimeObject* object, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        if (GMIME_IS_MESSAGE_PART(object)) {
            if (isMarkedAttachment(object))
                self->attachments.push_back(object);
            return;
        }
        if (!GMIME_IS_PART(object))
            return;
        GMimePart* part = GMIME_PART(object);
        if (!self->body && isTextBody(part))
            self->body = part;
        else if (isMarkedAttachment(object))
            self->attachments.push_back(object);
    }
};

MailMessage::MailMessage(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
MailMessage::~MailMessage() = default;

// parse consumes the stream: it is unreferenced whether or not a message comes out, so callers
// must not release it themselves.
std::unique_ptr<MailMessage> MailMessage::parse(GMimeStream* stream)
{
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    if (!message)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->message = message;
    g_mime_message_foreach(message, &Impl::collect, impl.get());
    return std::unique_ptr<MailMessage>(new MailMessage(std::move(impl)));
}

std::unique_ptr<MailMessage> MailMessage::read(const std::string& path)
{
    GMimeLibrary::initialise();
    // O_CLOEXEC keeps the descriptor from being inherited by programs started later.
    GMimeStream* stream = g_mime_stream_fs_open(path.c_str(), O_RDONLY | O_CLOEXEC, 0, nullptr);
    if (!stream)
        return nullptr;
    auto message = parse(stream);
    // The first line is read again from the path only after a successful parse, and the result
    // drives attachedMailBytes.
    if (message)
        message->m_impl->dosLineEnds = hasDosLineEnds(path);
    return message;
}

std::unique_ptr<MailMessage> MailMessage::readHeaders(const std::string& path)
{
    constexpr std::size_t kMaxHeaderBytes = 1024 * 1024;
    GMimeLibrary::initialise();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    std::string head;
    std::string line;
    // Lines are kept with '\n' until the first empty line, or "\r" in a CR LF file. Reading also
    // stops once about 1 MiB is collected, so a file without a blank line is cut there.
    while (head.size() < kMaxHeaderBytes && std::getline(in, line)) {
        head += line;
        head += '\n';
        if (line.empty() || line == "\r")
            break;
    }
    // An empty file or a read error gives nothing. The parsed result has no body and no
    // attachments, so text() is nothing and attachmentCount() is 0.
    if (in.bad() || head.empty())
        return nullptr;
    return parse(g_mime_stream_mem_new_with_buffer(head.data(), head.size()));
}

std::string MailMessage::subject() const
{
    const char* subject = g_mime_message_get_subject(m_impl->message);
    return subject ? subject : "";
}

std::string MailMessage::sender() const
{
    std::vector<std::string> senders;
    appendAddresses(g_mime_message_get_from(m_impl->message), senders);
    // Only the first entry of From is returned.
    return senders.empty() ? std::string() : senders.front();
}

std::vector<std::string> MailMessage::recipients() const
{
    std::vector<std::string> all;
    appendAddresses(g_mime_message_get_to(m_impl->message), all);
    appendAddresses(g_mime_message_get_cc(m_impl->message), all);
    appendAddresses(g_mime_message_get_bcc(m_impl->message), all);
    return all;
}

std::optional<std::string> MailMessage::text() const
{
    if (!m_impl->body)
        return std::nullopt;
    // GMime converts the part's character set to UTF-8 here.
    char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(m_impl->body));
    if (!text)
        return std::nullopt;
    std::string result(text);
    g_free(text);
    return result;
}

std::optional<std::string> MailMessage::textBytes() const
{
    if (!m_impl->body)
        return std::nullopt;
    // Not canonical: the bytes keep the line ends the mail file has.
    return contentBytes(m_impl->body, false);
}

std::size_t MailMessage::attachmentCount() const
{
    return m_impl->attachments.size();
}

std::string MailMessage::attachmentName(std::size_t index) const
{
    // at() throws std::out_of_range for an index of attachmentCount() or more; attachmentBytes
    // does the same.
    const char* name = fileNameOf(m_impl->attachments.at(index));
    return name ? name : "";
}

std::optional<std::string> MailMessage::attachmentBytes(std::size_t index) const
{
    GMimeObject* attachment = m_impl->attachments.at(index);
    // Attached mails are written out as whole messages; every other attachment is its decoded
    // content, canonical for line-based text.
    if (GMIME_IS_MESSAGE_PART(attachment))
        return attachedMailBytes(GMIME_MESSAGE_PART(attachment), m_impl->dosLineEnds);
    return contentBytes(GMIME_PART(attachment), true);
}

} // namespace postfach
