#pragma once
// The character set of a page: the Content-Type header's charset, else a <meta> tag's, else
// Windows-1252 (which also stands for ISO-8859-1 and ASCII, as browsers take them). A UTF-8
// byte-order mark wins over both.

#include <string>
#include <string_view>

class PageCharset {
public:
    static constexpr const char* kDefault = "windows-1252";

    // The normalised charset named in a Content-Type value, or "" when it names none.
    static std::string fromContentType(std::string_view contentType);
    // The normalised charset named by a <meta charset> or <meta http-equiv> tag near the start.
    static std::string fromMetaTag(std::string_view bytes);
    static std::string detect(std::string_view contentType, std::string_view bytes);

    // A known name in lower case ("utf-8", "windows-1252", ...); "" when no decoder knows it.
    static std::string normalise(std::string_view name);
    static std::string toUtf8(std::string_view bytes, const std::string& charset);
    static std::string fromUtf8(std::string_view utf8, const std::string& charset);
};
