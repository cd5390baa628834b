/*
 * Turns an OutgoingMail into MIME bytes with GMime and checks single recipient texts with the same
 * address parser. compose reads every attachment file first, then builds the headers, a text/plain
 * body and, when there are attachments, a multipart/mixed holding the body and one base64 part per
 * file. Each GMime object created here is unreferenced once its parent holds it, and the message
 * is unreferenced after serialising.
 */
#include "MailComposer.h"

#include "AttachmentName.h"
#include "GMimeLibrary.h"

#include <gmime/gmime.h>

#include <fstream>
#include <string_view>
#include <iterator>

namespace postfach {
namespace {

// Each entry goes through GMime's list parser. What it accepts, possibly several addresses, is
// appended as parsed. An entry that yields no address is added verbatim as a mailbox address with
// no display name.
void addRecipients(GMimeMessage* message, GMimeAddressType type, const std::vector<std::string>& entries)
{
    InternetAddressList* target = g_mime_message_get_addresses(message, type);
    for (const std::string& entry : entries) {
        InternetAddressList* parsed = internet_address_list_parse(nullptr, entry.c_str());
        if (parsed && internet_address_list_length(parsed) > 0)
            internet_address_list_append(target, parsed);
        else
            g_mime_message_add_mailbox(message, type, nullptr, entry.c_str());
        // The parsed list is released whether or not it was used; the target list keeps its own
        // references to the addresses appended from it.
        if (parsed)
            g_object_unref(parsed);
    }
}

// Gives nothing when the file cannot be opened or a read error occurs. An empty file yields an
// empty string, which is still attached.
std::optional<std::string> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

GMimePart* attachmentPart(const std::string& bytes, const std::string& title)
{
    GMimePart* part = g_mime_part_new_with_type("application", "octet-stream");
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size());
    // DEFAULT marks the stream's bytes as raw, not already encoded; the transfer encoding used for
    // output is set to base64 separately below.
    GMimeDataWrapper* content = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    g_mime_part_set_content(part, content);
    g_object_unref(content);
    g_object_unref(stream);
    g_mime_object_set_disposition(GMIME_OBJECT(part), "attachment");
    std::string name = AttachmentName::safe(title);
    // No filename parameter is written when the safe name comes out empty.
    if (!name.empty())
        g_mime_part_set_filename(part, name.c_str());
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    return part;
}

} // namespace

std::optional<std::string> MailComposer::compose(const OutgoingMail& mail, std::string& missingAttachment)
{
    // All attachments are read before any GMime object exists, so a missing file returns with
    // nothing to release, and contents[i] belongs to attachments[i] below.
    GMimeLibrary::initialise();
    std::vector<std::string> contents;
    for (const OutgoingAttachment& attachment : mail.attachments) {
        auto bytes = fileBytes(attachment.path);
        if (!bytes) {
            missingAttachment = attachment.path;
            return std::nullopt;
        }
        contents.push_back(std::move(*bytes));
    }

    GMimeMessage* message = g_mime_message_new(TRUE);
    g_mime_message_set_subject(message, mail.subject.c_str(), "utf-8");
    addRecipients(message, GMIME_ADDRESS_TYPE_TO, mail.to);
    addRecipients(message, GMIME_ADDRESS_TYPE_CC, mail.cc);
    addRecipients(message, GMIME_ADDRESS_TYPE_BCC, mail.bcc);

    GMimeTextPart* text = g_mime_text_part_new_with_subtype("plain");
    g_mime_text_part_set_text(text, mail.text.c_str());
    // Without attachments the text part is the whole body; otherwise it is the first part of a
    // multipart/mixed, followed by the files in list order.
    if (mail.attachments.empty()) {
        g_mime_message_set_mime_part(message, GMIME_OBJECT(text));
    } else {
        GMimeMultipart* mixed = g_mime_multipart_new_with_subtype("mixed");
        g_mime_multipart_add(mixed, GMIME_OBJECT(text));
        for (std::size_t i = 0; i < contents.size(); ++i) {
            GMimePart* part = attachmentPart(contents[i], mail.attachments[i].title);
            g_mime_multipart_add(mixed, GMIME_OBJECT(part));
            g_object_unref(part);
        }
        g_mime_message_set_mime_part(message, GMIME_OBJECT(mixed));
        g_object_unref(mixed);
    }
    g_object_unref(text);

    char* bytes = g_mime_object_to_string(GMIME_OBJECT(message), nullptr);
    // A null result from serialising becomes an empty mail rather than nothing.
    std::string result = bytes ? bytes : "";
    g_free(bytes);
    g_object_unref(message);
    return result;
}

std::optional<std::string> MailComposer::resolveAddress(const std::string& text)
{
    GMimeLibrary::initialise();
    InternetAddressList* parsed = internet_address_list_parse(nullptr, text.c_str());
    if (!parsed)
        return std::nullopt;
    std::optional<std::string> resolved;
    if (internet_address_list_length(parsed) == 1) {
        InternetAddress* address = internet_address_list_get_address(parsed, 0);
        if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
            if (addr && std::string_view(addr).find('@') != std::string_view::npos) {
                char* normal = internet_address_to_string(address, nullptr, FALSE);
                resolved = normal ? normal : "";
                g_free(normal);
            }
        }
    }
    g_object_unref(parsed);
    return resolved;
}

} // namespace postfach
