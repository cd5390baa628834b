#pragma once
// A fixed-width text field of the parameter record: N bytes holding a terminated UTF-8 text.
// Every assignment truncates at a UTF-8 character boundary so that at most N - 1 bytes remain,
// and terminates. The bytes after the terminator are zero.
//
// Usage:
//   layoutor::FixedText<52> id("NULL");
//   id = someStdString;           // truncated to 51 bytes at a character boundary
//   if (id == "NULL") ...;  id.c_str(); id.view(); id.str();

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace layoutor {

// The length of the longest prefix of text of at most maxBytes bytes that ends on a UTF-8
// character boundary.
std::size_t utf8PrefixLength(std::string_view text, std::size_t maxBytes);

template <std::size_t N>
class FixedText {
    static_assert(N >= 1, "a fixed text needs room for its terminator");

public:
    static constexpr std::size_t capacity = N;

    FixedText() { m_data[0] = '\0'; }
    FixedText(const char* text) { assign(text); }
    FixedText(std::string_view text) { assign(text); }
    FixedText(const std::string& text) { assign(std::string_view(text)); }

    FixedText& operator=(const char* text) { assign(text); return *this; }
    FixedText& operator=(std::string_view text) { assign(text); return *this; }
    FixedText& operator=(const std::string& text) { assign(std::string_view(text)); return *this; }

    void assign(const char* text) { assign(text ? std::string_view(text) : std::string_view()); }
    void assign(std::string_view text)
    {
        const std::size_t length = utf8PrefixLength(text, N - 1);
        // memmove: the text may come from this very field.
        if (length > 0)
            std::memmove(m_data, text.data(), length);
        std::fill(m_data + length, m_data + N, '\0');
    }

    const char* c_str() const { return m_data; }
    std::string_view view() const { return std::string_view(m_data, size()); }
    std::string str() const { return std::string(view()); }
    std::size_t size() const { return std::strlen(m_data); }
    bool empty() const { return m_data[0] == '\0'; }

    friend bool operator==(const FixedText& a, const FixedText& b) { return a.view() == b.view(); }
    friend bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const FixedText& a, const char* b) { return a.view() == std::string_view(b ? b : ""); }

private:
    char m_data[N];
};

} // namespace layoutor
