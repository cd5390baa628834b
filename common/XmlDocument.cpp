// XML document services on pugixml.
//
// pugixml works on UTF-8 only as far as we use it: the file's bytes are decoded here (by BOM,
// else by the encoding declaration, which pugixml itself does not read) and encoded back on
// save. What pugixml would not keep on its own is kept here:
// - the whitespace between the top-level nodes (declaration, comments, document element) and
//   at the end of the file;
// - the line-end style: pugixml turns CR LF into LF on parse; a file that used CR LF gets CR
//   LF again on save. Instructions and the document type keep their line ends raw, so they
//   come back as they stood, and their line ends do not decide the style;
// - removed elements stay allocated (under a holder that is never saved) until the document
//   goes, so no handle a caller keeps ever points to freed memory;
// - the form "<a></a>" of an empty element (pugixml would write "<a/>"): such an element gets
//   an empty text node, which pugixml writes as "<a></a>".
// Known differences after a save (no file of the system uses them): attribute values in
// single quotes come back in double quotes; "&quot;", "&apos;" and character references in
// texts come back as the characters themselves, while a plain ">" comes back as "&gt;"; an
// empty element written "<a />" comes back as "<a/>"; a lone LF in a CR LF file comes back as
// CR LF; references to entities of an internal DTD subset are not expanded (pugixml never
// does) and come back escaped as text.
#include "XmlDocument.h"

#include "platform/Cp1252.h"
#include "platform/Utf8.h"
#include "platform/MessageService.h"
#include "platform/TextFile.h"
#include "platform/Trace.h"

#include <QString>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_map>

namespace {

enum class Codec { Utf8, Utf16LE, Utf16BE, Cp1252, Ascii };

constexpr int kStatusUnsupportedEncoding = 20;

constexpr unsigned int kParseFlags = pugi::parse_default | pugi::parse_declaration
    | pugi::parse_doctype | pugi::parse_comments | pugi::parse_pi | pugi::parse_ws_pcdata;
constexpr unsigned int kFormatFlags = pugi::format_raw | pugi::format_no_declaration;

std::string decodeSingleByte(std::string_view bytes)
{
    // Bijective: the five bytes Windows-1252 leaves undefined come back as C1 controls.
    return platform::Cp1252::toUtf8(bytes);
}

// UTF-8 to Windows-1252 (or ASCII); characters the code page cannot hold become character
// references (they can only stem from texts written by callers). Invalid UTF-8 bytes are
// taken as Windows-1252 bytes.
std::string encodeSingleByte(std::string_view utf8, bool asciiOnly)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t length = platform::Utf8::decode(utf8, i, cp);
        if (length == 0) {
            out.push_back(utf8[i]);
            ++i;
            continue;
        }
        i += length;
        const int byte = asciiOnly ? (cp < 0x80 ? static_cast<int>(cp) : -1) : platform::Cp1252::encodeChar(cp);
        if (byte >= 0)
            out.push_back(static_cast<char>(byte));
        else
            out += "&#" + std::to_string(static_cast<unsigned long>(cp)) + ";";
    }
    return out;
}

// True when every character of utf8 has a byte of its own in the single-byte encoding.
bool singleByteCanHold(std::string_view utf8, bool asciiOnly)
{
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t length = platform::Utf8::decode(utf8, i, cp);
        if (length == 0) {
            ++i;
            continue;
        }
        i += length;
        if (asciiOnly ? cp >= 0x80 : platform::Cp1252::encodeChar(cp) < 0)
            return false;
    }
    return true;
}

std::string decodeUtf16(std::string_view bytes, bool bigEndian)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned char a = static_cast<unsigned char>(bytes[i]);
        const unsigned char b = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a));
    }
    return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size())).toStdString();
}

std::string encodeUtf16(std::string_view utf8, bool bigEndian)
{
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    std::string out;
    out.reserve(2 + text.size() * 2);
    out += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        if (bigEndian) {
            out.push_back(hi);
            out.push_back(lo);
        } else {
            out.push_back(lo);
            out.push_back(hi);
        }
    }
    return out;
}

std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool isXmlSpace(char c);

// The value of encoding="..." in an XML declaration at the start of an ASCII-compatible
// buffer (after blanks and line ends); empty when there is no declaration or no encoding in
// it. Only "<?xml" followed by a blank is a declaration: "<?xmlfoo" is an instruction.
std::string declaredEncoding(std::string_view bytes)
{
    std::size_t start = 0;
    while (start < bytes.size() && isXmlSpace(bytes[start]))
        ++start;
    bytes.remove_prefix(start);
    if (bytes.substr(0, 5) != "<?xml" || bytes.size() < 6 || !isXmlSpace(bytes[5]))
        return std::string();
    const std::size_t end = bytes.find("?>");
    const std::string_view decl = bytes.substr(0, end == std::string_view::npos ? bytes.size() : end);
    std::size_t pos = decl.find("encoding");
    if (pos == std::string_view::npos)
        return std::string();
    pos += 8;
    while (pos < decl.size() && (decl[pos] == ' ' || decl[pos] == '\t' || decl[pos] == '\r' || decl[pos] == '\n'))
        ++pos;
    if (pos >= decl.size() || decl[pos] != '=')
        return std::string();
    ++pos;
    while (pos < decl.size() && (decl[pos] == ' ' || decl[pos] == '\t' || decl[pos] == '\r' || decl[pos] == '\n'))
        ++pos;
    if (pos >= decl.size() || (decl[pos] != '"' && decl[pos] != '\''))
        return std::string();
    const char quote = decl[pos++];
    const std::size_t close = decl.find(quote, pos);
    if (close == std::string_view::npos)
        return std::string();
    return std::string(decl.substr(pos, close - pos));
}

bool codecForName(const std::string& name, Codec& codec)
{
    const std::string n = lowerAscii(name);
    if (n.empty() || n == "utf-8" || n == "utf8") {
        codec = Codec::Utf8;
        return true;
    }
    static const char* const kLatin[] = {"iso-8859-1", "iso8859-1", "iso_8859-1", "iso_8859-1:1987",
                                         "latin1", "latin-1", "l1", "ibm819", "cp819",
                                         "iso-ir-100", "csisolatin1", "windows-1252", "cp1252",
                                         "x-cp1252", "cp-1252"};
    for (const char* latin : kLatin)
        if (n == latin) {
            codec = Codec::Cp1252;
            return true;
        }
    if (n == "us-ascii" || n == "ascii" || n == "iso646-us" || n == "ansi_x3.4-1968") {
        codec = Codec::Ascii;
        return true;
    }
    return false;
}

const char* parseFailureReason(int status)
{
    switch (status) {
    case pugi::status_file_not_found: return "Die Datei wurde nicht gefunden oder kann nicht geöffnet werden.";
    case pugi::status_io_error: return "Die Datei kann nicht gelesen werden.";
    case pugi::status_out_of_memory: return "Nicht genügend Arbeitsspeicher.";
    case pugi::status_internal_error: return "Interner Fehler des XML-Parsers.";
    case pugi::status_unrecognized_tag: return "Unbekanntes Tag.";
    case pugi::status_bad_pi: return "Fehlerhafte Verarbeitungsanweisung oder XML-Deklaration.";
    case pugi::status_bad_comment: return "Fehlerhafter Kommentar.";
    case pugi::status_bad_cdata: return "Fehlerhafter CDATA-Abschnitt.";
    case pugi::status_bad_doctype: return "Fehlerhafte Dokumenttyp-Deklaration.";
    case pugi::status_bad_pcdata: return "Fehlerhafter Text.";
    case pugi::status_bad_start_element: return "Fehlerhaftes Start-Tag.";
    case pugi::status_bad_attribute: return "Fehlerhaftes Attribut.";
    case pugi::status_bad_end_element: return "Fehlerhaftes End-Tag.";
    case pugi::status_end_element_mismatch: return "End-Tag passt nicht zum Start-Tag.";
    case pugi::status_append_invalid_root: return "Ungültiger Wurzelknoten.";
    case pugi::status_no_document_element: return "Das Dokument hat kein Wurzelelement.";
    case kStatusUnsupportedEncoding: return "Die Zeichenkodierung der Datei wird nicht unterstützt.";
    default: return "Unbekannter Fehler.";
    }
}

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isWhitespaceText(pugi::xml_node node)
{
    if (node.type() != pugi::node_pcdata)
        return false;
    const char* value = node.value();
    if (!*value)
        return false;
    for (; *value; ++value)
        if (!isXmlSpace(*value))
            return false;
    return true;
}

// Every line end as LF; callers may hand CR LF or CR.
std::string normaliseLineEnds(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Every LF as CR LF. An LF that has its CR already keeps it alone: instructions and the
// document type keep their line ends as the file had them (the parser leaves them raw), and a
// second CR would make them grow by one at every save.
std::string withCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    char previous = 0;
    for (char c : text) {
        if (c == '\n' && previous != '\r')
            out.push_back('\r');
        out.push_back(c);
        previous = c;
    }
    return out;
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override
    {
        text.append(static_cast<const char*>(data), size);
    }
};

// Steps up the tree taken on this thread, counted for the tests: no handle operation may climb
// towards the root, or deep documents would take quadratic time.
thread_local std::uint64_t t_upwardSteps = 0;

pugi::xml_node parentOf(const pugi::xml_node& node)
{
    ++t_upwardSteps;
    return node.parent();
}

// The node after node in document order, not entering node's children; null past top's
// subtree. Walks without recursion, so no nesting depth can exhaust the stack.
pugi::xml_node nextSkippingChildren(pugi::xml_node node, const pugi::xml_node& top)
{
    while (!node.next_sibling()) {
        node = parentOf(node);
        if (!node || node == top)
            return pugi::xml_node();
    }
    return node.next_sibling();
}

void collectText(const pugi::xml_node& top, std::string& out)
{
    for (pugi::xml_node node = top.first_child(); node;) {
        if (node.type() == pugi::node_element && node.first_child()) {
            node = node.first_child();
            continue;
        }
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            out += node.value();
        node = nextSkippingChildren(node, top);
    }
}

// Removed elements are never freed while their document lives: they move under the holder,
// a top-level element without a name, which saving and every selection leave out, and every
// element of the removed subtree loses its name. No element read from a file has an empty
// name, so a handle tells in one look, however deep it lies, that its element is gone: it
// never reaches freed memory and acts as a null node. Callers may keep handles to elements
// that a text write or a removal took away, and find them gone.
bool isHolder(const pugi::xml_node& node)
{
    return node.type() == pugi::node_element && !*node.name() && node.parent().type() == pugi::node_document;
}

bool isRemoved(const pugi::xml_node& node)
{
    return node.type() == pugi::node_element && !*node.name();
}

// Clears the name of every element of element's subtree, element included.
bool markRemoved(pugi::xml_node element)
{
    const pugi::xml_node top = element;
    for (pugi::xml_node node = top; node;) {
        if (node.type() == pugi::node_element && !node.set_name(""))
            return false;
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        if (node == top)
            break;
        node = nextSkippingChildren(node, top);
    }
    return true;
}

// Takes the element with its subtree out of the document, without freeing it. The document's
// last top-level node is the holder once one was made.
bool retire(const pugi::xml_node& element)
{
    pugi::xml_node document = element.root();
    pugi::xml_node holder = document.last_child();
    if (!isHolder(holder))
        holder = document.append_child(pugi::node_element);
    return holder && holder.append_move(element) && markRemoved(element);
}

bool isDeclarationValueChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.'
        || c == '_' || c == '-';
}

// The XML declaration as the parser read it must hold plain values only (version, encoding
// name, yes/no) and name the encoding that the sniffing read (sniffed; null when a byte-order
// mark decided). The parser takes "?>" and more inside a quoted value, which a save would write
// back as a declaration that no longer loads.
bool declarationIsSound(const pugi::xml_document& document, const std::string* sniffed)
{
    pugi::xml_node declaration;
    for (pugi::xml_node node = document.first_child(); node && !declaration; node = node.next_sibling())
        if (node.type() == pugi::node_declaration)
            declaration = node;
    for (const pugi::xml_attribute& attribute : declaration.attributes())
        for (const char* c = attribute.value(); *c; ++c)
            if (!isDeclarationValueChar(*c))
                return false;
    return !sniffed || *sniffed == declaration.attribute("encoding").value();
}

// The first name or markup text of the document (element, attribute and instruction names;
// comments, instructions, CDATA sections and the document type) that a single-byte encoding
// cannot hold: there a character reference would not be read back as the character. Texts
// and attribute values may hold references and are not looked at. Empty when there is none.
std::string firstUnencodableMarkup(const pugi::xml_document& document, bool asciiOnly)
{
    const pugi::xml_node top = document;
    for (pugi::xml_node node = top.first_child(); node;) {
        if (isHolder(node)) {
            node = nextSkippingChildren(node, top);
            continue;
        }
        const auto type = node.type();
        if (type == pugi::node_element || type == pugi::node_pi || type == pugi::node_declaration) {
            if (!singleByteCanHold(node.name(), asciiOnly))
                return node.name();
            for (const pugi::xml_attribute& attribute : node.attributes())
                if (!singleByteCanHold(attribute.name(), asciiOnly))
                    return attribute.name();
        }
        if ((type == pugi::node_pi || type == pugi::node_comment || type == pugi::node_cdata
             || type == pugi::node_doctype)
            && !singleByteCanHold(node.value(), asciiOnly))
            return node.value();
        if (type == pugi::node_element && node.first_child()) {
            node = node.first_child();
            continue;
        }
        node = nextSkippingChildren(node, top);
    }
    return std::string();
}

// True when the childless element was written "<a></a>" rather than "<a/>" in the file.
bool hasSeparateEndTag(const pugi::xml_node& element, const std::string& utf8)
{
    const std::ptrdiff_t offset = element.offset_debug();
    if (offset < 0)
        return false;
    // Find the end of the start tag, skipping quoted attribute values.
    std::size_t i = static_cast<std::size_t>(offset);
    char quote = 0;
    for (; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        }
    }
    return i < utf8.size() && i > 0 && utf8[i - 1] != '/';
}

// Where the declaration, the instructions and the document type stand in utf8, in document
// order: each from its name (the document type from its "<!") to its end.
std::vector<std::pair<std::size_t, std::size_t>> verbatimRanges(const std::string& utf8, const pugi::xml_node& top)
{
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (pugi::xml_node node = top.first_child(); node;) {
        const auto type = node.type();
        const std::ptrdiff_t offset = node.offset_debug();
        if (offset >= 0 && (type == pugi::node_pi || type == pugi::node_declaration || type == pugi::node_doctype)) {
            const auto at = static_cast<std::size_t>(offset);
            if (type == pugi::node_doctype) {
                const std::size_t open = utf8.rfind('<', at);
                ranges.emplace_back(open == std::string::npos ? at : open, at + std::strlen(node.value()));
            } else {
                ranges.emplace_back(at, std::min(utf8.find("?>", at), utf8.size()));
            }
        }
        if (type == pugi::node_element && node.first_child()) {
            node = node.first_child();
            continue;
        }
        node = nextSkippingChildren(node, top);
    }
    return ranges;
}

// The file's line-end style: that of its first line end outside the declaration, instructions
// and the document type. Their line ends are written back as they stand (and the break after an
// instruction's target or inside the declaration as a blank), while every other line end is
// written in the style: so a saved file is read in the same style again.
bool firstLineEndIsCrLf(const std::string& utf8, const pugi::xml_node& top)
{
    std::size_t lf = utf8.find('\n');
    for (const auto& [start, end] : verbatimRanges(utf8, top)) {
        if (lf == std::string::npos || lf < start)
            break;
        if (lf < end)
            lf = utf8.find('\n', end);
    }
    return lf != std::string::npos && lf > 0 && utf8[lf - 1] == '\r';
}

} // namespace

// ---------------------------------------------------------------- XmlDocument

struct XmlDocument::Impl {
    pugi::xml_document document;
    bool loaded = false;
    Codec codec = Codec::Utf8;
    bool utf8Bom = false;
    bool crlf = false;
    // Whitespace before each top-level node and after the last one.
    std::unordered_map<pugi::xml_node_struct*, std::string> gapBefore;
    std::string trailing;
    // The encoding as the declaration names it; empty without one.
    std::string declaredName;
    XmlParseError error;

    void fail(const std::string& path, int status, int line, std::string sourceText)
    {
        error = XmlParseError();
        error.path = path;
        error.errorCode = status;
        error.line = line;
        error.reason = parseFailureReason(status);
        error.sourceText = std::move(sourceText);
    }
    void reset();
    // Decodes and parses the file's bytes; path only names the file in a parse error.
    bool parse(const std::string& bytes, const std::string& path);
    void rememberLayout(const std::string& utf8);
    void keepEmptyElementForm(const std::string& utf8);
};

void XmlDocument::Impl::rememberLayout(const std::string& utf8)
{
    gapBefore.clear();
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        const std::ptrdiff_t offset = node.offset_debug();
        if (offset < 0 || static_cast<std::size_t>(offset) > utf8.size())
            continue;
        std::size_t start = static_cast<std::size_t>(offset);
        while (start > 0 && utf8[start] != '<')
            --start;
        std::size_t gapStart = start;
        while (gapStart > 0 && isXmlSpace(utf8[gapStart - 1]))
            --gapStart;
        gapBefore[node.internal_object()] = normaliseLineEnds(utf8.substr(gapStart, start - gapStart));
    }
    std::size_t end = utf8.size();
    while (end > 0 && isXmlSpace(utf8[end - 1]))
        --end;
    trailing = normaliseLineEnds(utf8.substr(end));
}

void XmlDocument::Impl::keepEmptyElementForm(const std::string& utf8)
{
    const pugi::xml_node top = document;
    for (pugi::xml_node node = top.first_child(); node;) {
        if (node.type() == pugi::node_element && node.first_child()) {
            node = node.first_child();
            continue;
        }
        if (node.type() == pugi::node_element && hasSeparateEndTag(node, utf8))
            node.append_child(pugi::node_pcdata);
        node = nextSkippingChildren(node, top);
    }
}

XmlDocument::XmlDocument() : m_impl(std::make_unique<Impl>()) {}

XmlDocument::~XmlDocument() = default;

bool XmlDocument::load(const std::string& path)
{
    Impl& d = *m_impl;
    d.reset();

    std::string bytes;
    bool read = false;
    try {
        read = platform::TextFile::readBytes(path, bytes);
    } catch (const std::exception&) {
        read = false; // the stream library throws on some read errors
    }
    if (!read) {
        std::error_code ec;
        const bool exists = std::filesystem::exists(path, ec);
        d.fail(path, exists ? pugi::status_io_error : pugi::status_file_not_found, 0, std::string());
        return false;
    }
    return d.parse(bytes, path);
}

void XmlDocument::Impl::reset()
{
    document.reset();
    loaded = false;
    gapBefore.clear();
    trailing.clear();
    declaredName.clear();
    error = XmlParseError();
}

bool XmlDocument::Impl::parse(const std::string& bytes, const std::string& path)
{
    Impl& d = *this;
    reset();
    bool sniffed = false;

    // Sniff the encoding: byte-order mark first, else the declaration.
    std::string utf8;
    d.utf8Bom = false;
    const std::string_view view(bytes);
    if (view.substr(0, 3) == "\xEF\xBB\xBF") {
        d.codec = Codec::Utf8;
        d.utf8Bom = true;
        utf8 = bytes.substr(3);
    } else if (view.substr(0, 4) == std::string_view("\xFF\xFE\0\0", 4)
               || view.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4)) {
        d.fail(path, kStatusUnsupportedEncoding, 1, std::string());
        return false;
    } else if (view.substr(0, 2) == "\xFF\xFE" || view.substr(0, 2) == "\xFE\xFF") {
        d.codec = view[0] == '\xFF' ? Codec::Utf16LE : Codec::Utf16BE;
        utf8 = decodeUtf16(view.substr(2), d.codec == Codec::Utf16BE);
    } else {
        sniffed = true;
        const std::string declared = declaredEncoding(view);
        d.declaredName = declared;
        if (!codecForName(declared, d.codec)) {
            const std::size_t lineEnd = view.find('\n');
            std::string firstLine(view.substr(0, lineEnd));
            if (!firstLine.empty() && firstLine.back() == '\r')
                firstLine.pop_back();
            d.fail(path, kStatusUnsupportedEncoding, 1, decodeSingleByte(firstLine));
            d.error.reason += " (" + declared + ")";
            return false;
        }
        // A file without a declared encoding that is not valid UTF-8 was written in the
        // Windows code page: read it so, and write it back so.
        if (declared.empty() && !platform::Utf8::isValid(bytes))
            d.codec = Codec::Cp1252;
        utf8 = d.codec == Codec::Utf8 ? bytes : decodeSingleByte(bytes);
    }

    // Text before the first markup (before the declaration, say) makes no XML file; the
    // parser would drop it and a save would write a file that begins differently.
    const std::size_t firstMarkup = std::min(utf8.find('<'), utf8.size());
    for (std::size_t i = 0; i < firstMarkup; ++i) {
        if (isXmlSpace(utf8[i]))
            continue;
        const int line = 1 + static_cast<int>(std::count(utf8.begin(), utf8.begin() + static_cast<std::ptrdiff_t>(i), '\n'));
        const std::size_t lineStart = utf8.rfind('\n', i) == std::string::npos ? 0 : utf8.rfind('\n', i) + 1;
        std::string sourceText = utf8.substr(lineStart, utf8.find('\n', i) - lineStart);
        if (!sourceText.empty() && sourceText.back() == '\r')
            sourceText.pop_back();
        d.fail(path, pugi::status_bad_pcdata, line, std::move(sourceText));
        return false;
    }

    const pugi::xml_parse_result result =
        d.document.load_buffer(utf8.data(), utf8.size(), kParseFlags, pugi::encoding_utf8);
    if (!result) {
        std::size_t offset = result.offset < 0 ? 0 : static_cast<std::size_t>(result.offset);
        offset = std::min(offset, utf8.size());
        const int line = 1 + static_cast<int>(std::count(utf8.begin(), utf8.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
        std::size_t lineStart = offset;
        while (lineStart > 0 && utf8[lineStart - 1] != '\n')
            --lineStart;
        std::size_t lineEnd = utf8.find('\n', offset);
        if (lineEnd == std::string::npos)
            lineEnd = utf8.size();
        std::string sourceText = utf8.substr(lineStart, lineEnd - lineStart);
        if (!sourceText.empty() && sourceText.back() == '\r')
            sourceText.pop_back();
        d.fail(path, result.status, line, std::move(sourceText));
        d.document.reset();
        return false;
    }

    if (!declarationIsSound(d.document, sniffed ? &d.declaredName : nullptr)) {
        const std::size_t lineEnd = utf8.find('\n');
        std::string firstLine = utf8.substr(0, lineEnd);
        if (!firstLine.empty() && firstLine.back() == '\r')
            firstLine.pop_back();
        d.fail(path, pugi::status_bad_pi, 1, std::move(firstLine));
        d.document.reset();
        return false;
    }

    d.crlf = firstLineEndIsCrLf(utf8, d.document);
    d.rememberLayout(utf8);
    d.keepEmptyElementForm(utf8);
    d.loaded = true;
    return true;
}

bool XmlDocument::isLoaded() const
{
    return m_impl->loaded;
}

const XmlParseError& XmlDocument::parseError() const
{
    return m_impl->error;
}

XmlNode XmlDocument::documentElement() const
{
    if (!m_impl->loaded)
        return XmlNode();
    return XmlNode(m_impl->document.document_element().internal_object());
}

std::vector<XmlNode> XmlDocument::selectAll(std::string_view name) const
{
    std::vector<XmlNode> found;
    if (!m_impl->loaded)
        return found;
    const pugi::xml_node top = m_impl->document;
    for (pugi::xml_node node = top.first_child(); node;) {
        if (isHolder(node)) {
            node = nextSkippingChildren(node, top);
            continue;
        }
        if (node.type() == pugi::node_element && name == node.name())
            found.push_back(XmlNode(node.internal_object()));
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        node = nextSkippingChildren(node, top);
    }
    return found;
}

std::uint64_t XmlDocument::upwardStepsForTesting()
{
    return t_upwardSteps;
}

std::uintptr_t XmlDocument::removalMark() const
{
    // Retired elements are appended to the holder and never freed, so the holder's last child
    // is new after each removal. Nothing is placed after the holder at the top level.
    const pugi::xml_node last = m_impl->document.last_child();
    return isHolder(last) ? reinterpret_cast<std::uintptr_t>(last.last_child().internal_object()) : 0;
}

bool XmlDocument::save(const std::string& path) const
{
    std::string bytes;
    return fileBytes(path, bytes) && platform::TextFile::replaceAtomically(path, bytes);
}

bool XmlDocument::fileBytes(const std::string& path, std::string& bytes) const
{
    const Impl& d = *m_impl;
    if (!d.loaded || path.empty())
        return false;

    if (d.codec == Codec::Cp1252 || d.codec == Codec::Ascii) {
        const std::string name = firstUnencodableMarkup(d.document, d.codec == Codec::Ascii);
        if (!name.empty()) {
            const std::string& declared = d.declaredName;
            platform::messageBox("Fehler beim Speichern der XML-Datei!\n\n" + path + "\n\nDer Name \"" + name
                                     + "\" enthält Zeichen, die die Zeichenkodierung der Datei ("
                                     + (declared.empty() ? std::string("windows-1252") : declared)
                                     + ") nicht darstellen kann.",
                                 std::string(), platform::MessageButtons::Ok, platform::MessageIcon::Error);
            return false;
        }
    }

    std::string utf8;
    for (pugi::xml_node node = d.document.first_child(); node; node = node.next_sibling()) {
        if (isHolder(node))
            continue;
        const auto gap = d.gapBefore.find(node.internal_object());
        if (gap != d.gapBefore.end())
            utf8 += gap->second;
        StringWriter writer;
        node.print(writer, "", kFormatFlags, pugi::encoding_utf8);
        utf8 += writer.text;
    }
    utf8 += d.trailing;
    if (d.crlf)
        utf8 = withCrLf(utf8);

    switch (d.codec) {
    case Codec::Utf8:
        bytes = d.utf8Bom ? "\xEF\xBB\xBF" + utf8 : std::move(utf8);
        break;
    case Codec::Utf16LE:
    case Codec::Utf16BE:
        bytes = encodeUtf16(utf8, d.codec == Codec::Utf16BE);
        break;
    case Codec::Cp1252:
    case Codec::Ascii:
        bytes = encodeSingleByte(utf8, d.codec == Codec::Ascii);
        break;
    }
    // Bytes that a load would refuse are never written: the file stays as it was instead.
    Impl check;
    if (!check.parse(bytes, path)) {
        PLATFORM_TRACE("XmlDocument: %s not saved, it would not load again", path.c_str());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- XmlNode

namespace {

// The node, or a null node once it has been removed from its document.
pugi::xml_node live(pugi::xml_node_struct* node)
{
    const pugi::xml_node handle(node);
    return handle && !isRemoved(handle) ? handle : pugi::xml_node();
}

// The last element child of node, or a null node.
pugi::xml_node lastElementChild(const pugi::xml_node& node)
{
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
        if (child.type() == pugi::node_element)
            return child;
    return pugi::xml_node();
}

} // namespace

bool XmlNode::isNull() const
{
    return !live(m_node);
}

std::string XmlNode::name() const
{
    const pugi::xml_node node = live(m_node);
    return node ? std::string(node.name()) : std::string();
}

std::vector<XmlNode> XmlNode::selectNodes(std::string_view path) const
{
    const pugi::xml_node self = live(m_node);
    if (!self || path.empty())
        return {};
    std::vector<pugi::xml_node> current{self};
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos)
            slash = path.size();
        const std::string step(path.substr(start, slash - start));
        if (step.empty())
            return {};
        std::vector<pugi::xml_node> next;
        for (const pugi::xml_node& node : current)
            for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
                if (child.type() == pugi::node_element && step == child.name())
                    next.push_back(child);
        current.swap(next);
        start = slash + 1;
    }
    std::vector<XmlNode> result;
    result.reserve(current.size());
    for (const pugi::xml_node& node : current)
        result.push_back(XmlNode(node.internal_object()));
    return result;
}

XmlNode XmlNode::selectSingleNode(std::string_view path) const
{
    std::vector<XmlNode> nodes = selectNodes(path);
    return nodes.empty() ? XmlNode() : nodes.front();
}

std::vector<XmlNode> XmlNode::children() const
{
    std::vector<XmlNode> result;
    for (pugi::xml_node child = live(m_node).first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            result.push_back(XmlNode(child.internal_object()));
    return result;
}

XmlNode XmlNode::parent() const
{
    const pugi::xml_node node = live(m_node);
    const pugi::xml_node parent = node ? parentOf(node) : pugi::xml_node();
    if (!parent || parent.type() != pugi::node_element)
        return XmlNode();
    return XmlNode(parent.internal_object());
}

std::string XmlNode::rawText() const
{
    std::string text;
    if (const pugi::xml_node node = live(m_node))
        collectText(node, text);
    return text;
}

std::string XmlNode::text() const
{
    const std::string text = rawText();
    std::size_t begin = 0, end = text.size();
    while (begin < end && isXmlSpace(text[begin]))
        ++begin;
    while (end > begin && isXmlSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

bool XmlNode::setText(std::string_view utf8)
{
    pugi::xml_node node = live(m_node);
    if (!node || node.type() != pugi::node_element)
        return false;
    // Element children are retired, not freed: a caller may still hold handles into them.
    while (pugi::xml_node child = node.first_child()) {
        if (child.type() == pugi::node_element ? !retire(child) : !node.remove_child(child))
            return false;
    }
    pugi::xml_node text = node.append_child(pugi::node_pcdata);
    if (!text)
        return false;
    return text.set_value(normaliseLineEnds(utf8).c_str());
}

bool XmlNode::removeChild(const XmlNode& child)
{
    pugi::xml_node node = live(m_node);
    const pugi::xml_node victim = live(child.m_node);
    if (!node || !victim || victim.parent() != node)
        return false;
    const pugi::xml_node before = victim.previous_sibling();
    if (victim.type() == pugi::node_element && isWhitespaceText(before))
        node.remove_child(before);
    return retire(victim);
}

XmlNode XmlNode::insertCopyBefore(const XmlNode& original, const XmlNode& reference)
{
    pugi::xml_node node = live(m_node);
    const pugi::xml_node source = live(original.m_node);
    const pugi::xml_node ref = live(reference.m_node);
    if (!node || !source || (reference.m_node && !ref))
        return XmlNode();
    pugi::xml_node copy;
    if (ref) {
        if (ref.parent() != node)
            return XmlNode();
        const pugi::xml_node indent = ref.previous_sibling();
        copy = node.insert_copy_before(source, ref);
        if (copy && isWhitespaceText(indent))
            node.insert_copy_before(indent, ref);
    } else if (const pugi::xml_node last = lastElementChild(node)) {
        const pugi::xml_node indent = last.previous_sibling();
        if (isWhitespaceText(indent)) {
            const pugi::xml_node gap = node.insert_copy_after(indent, last);
            copy = gap ? node.insert_copy_after(source, gap) : pugi::xml_node();
        } else {
            copy = node.insert_copy_after(source, last);
        }
    } else {
        copy = node.append_copy(source);
    }
    return copy ? XmlNode(copy.internal_object()) : XmlNode();
}

// ---------------------------------------------------------------- parse error box

int ShowXmlParseError(const XmlParseError& error)
{
    char head[160];
    std::snprintf(head, sizeof head, "Fehler beim Oeffnen der XML-Datei!\n\nFehlerhafte Zeile; %i\nFehler-Nr: %i\nGrund: ",
                  error.line, error.errorCode);
    const std::string text = head + error.reason + "\nZeile: " + error.sourceText;
    platform::messageBox(text, "FEHLER", platform::MessageButtons::Ok, platform::MessageIcon::None);
    return -1;
}

int ShowXmlParseError(const XmlDocument& document)
{
    return ShowXmlParseError(document.parseError());
}
