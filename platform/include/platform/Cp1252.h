#pragma once
// Windows-1252, the code page of every data file, to and from UTF-8.

#include <string>
#include <string_view>

namespace platform {

class Cp1252 {
public:
    static std::string toUtf8(std::string_view cp1252);
    // Characters Windows-1252 cannot hold become '?'. Invalid UTF-8 bytes are taken as
    // Windows-1252 bytes, so text that was never UTF-8 survives unchanged.
    static std::string fromUtf8(std::string_view utf8);
    // The byte of one code point, or -1 when Windows-1252 cannot hold it. The five bytes the
    // code page leaves undefined stand for the C1 controls of the same number.
    static int encodeChar(char32_t cp);
};

} // namespace platform
