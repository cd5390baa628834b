/*
 * Works out a page's character set and converts between it and UTF-8. detect() tries a UTF-8
 * byte-order mark, then the Content-Type header, then <meta> tags. Every name it finds goes
 * through normalise(), which yields "", "utf-8", kDefault, or a name a Qt decoder accepts.
 * toUtf8() and fromUtf8() send kDefault through platform::Cp1252 and other names through Qt's
 * converters, with a fallback when Qt rejects the name.
 */
#include "PageCharset.h"

#include "platform/Cp1252.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cctype>

namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view stripBom(std::string_view bytes)
{
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    return bytes;
}

} // namespace

std::string PageCharset::normalise(std::string_view name)
{
    std::string n = lower(name);
    // Quotes and blanks are dropped, so "\"UTF8\"" becomes utf8 and then "utf-8", and "Latin1"
    // maps to kDefault.
    n.erase(std::remove_if(n.begin(), n.end(), [](char c) { return c == '"' || c == '\'' || c == ' '; }),
            n.end());
    if (n.empty())
        return {};
    if (n == "utf-8" || n == "utf8" || n == "unicode-1-1-utf-8")
        return "utf-8";
    if (n == "windows-1252" || n == "cp1252" || n == "iso-8859-1" || n == "iso8859-1" || n == "latin1"
        || n == "l1" || n == "us-ascii" || n == "ascii" || n == "x-cp1252")
        return kDefault;
    // A name outside both lists is kept only when a Qt decoder exists for it; otherwise the result
    // is "", which callers treat as no charset.
    QStringDecoder probe(n.c_str());
    return probe.isValid() ? n : std::string();
}

std::string PageCharset::fromContentType(std::string_view contentType)
{
    static const QRegularExpression pattern(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_.:\\-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so any header bytes convert without failing.
    const auto match = pattern.match(QString::fromLatin1(contentType.data(), qsizetype(contentType.size())));
    return match.hasMatch() ? normalise(match.captured(1).toStdString()) : std::string();
}

std::string PageCharset::fromMetaTag(std::string_view bytes)
{
    static const QRegularExpression meta(QStringLiteral("<meta\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    // Only the first 4096 bytes are searched, so a charset declared later is not seen.
    const std::string_view head = bytes.substr(0, std::min<std::size_t>(bytes.size(), 4096));
    const QString text = QString::fromLatin1(head.data(), qsizetype(head.size()));
    auto it = meta.globalMatch(text);
    while (it.hasNext()) {
        // The whole tag text goes through the Content-Type pattern, which finds charset= both in
        // <meta charset="x"> and in content="text/html; charset=x". The first tag that names a
        // known charset wins.
        const std::string charset = fromContentType(it.next().captured(0).toStdString());
        if (!charset.empty())
            return charset;
    }
    return {};
}

std::string PageCharset::detect(std::string_view contentType, std::string_view bytes)
{
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return "utf-8";
    std::string charset = fromContentType(contentType);
    if (charset.empty())
        charset = fromMetaTag(bytes);
    return charset.empty() ? std::string(kDefault) : charset;
}

std::string PageCharset::toUtf8(std::string_view bytes, const std::string& charset)
{
    if (charset == kDefault)
        return platform::Cp1252::toUtf8(bytes);
    bytes = stripBom(bytes);
    QStringDecoder decoder(charset.c_str());
    // An unknown name is decoded as Windows-1252 instead of failing.
    if (!decoder.isValid())
        return platform::Cp1252::toUtf8(bytes);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return text.toStdString();
}

std::string PageCharset::fromUtf8(std::string_view utf8, const std::string& charset)
{
    if (charset == kDefault)
        return platform::Cp1252::fromUtf8(utf8);
    // An empty charset means none was named, so the UTF-8 text is returned as it is.
    if (charset == "utf-8" || charset.empty())
        return std::string(utf8);
    QStringEncoder encoder(charset.c_str(), QStringConverter::Flag::Default);
    // When Qt has no encoder for the name, the UTF-8 bytes come back unchanged.
    if (!encoder.isValid())
        return std::string(utf8);
    const QByteArray bytes = encoder.encode(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    return bytes.toStdString();
}
