#pragma once
// Reads a page's start and end tags as the HTML parser's tokenizer does, state by state: tags
// with their attributes (quoted values may hold '>', a '=' may start a name or an unquoted
// value), comments and the ways they end early ("<!-->", "<!--->", "--!>"), declarations and
// bogus comments ("<?...>", "</ ...>", "<!x...>" up to the next '>'), CDATA sections, and the
// text of raw-text elements and scripts up to their own end tag (with the escapes a script's
// "<!--" opens). What a tag makes of the text after it (raw text, CDATA allowed) is the tree
// builder's decision: the caller says so.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class HtmlTagReader {
public:
    enum class Kind { StartTag, EndTag, CdataOpener };

    struct Token {
        Kind kind = Kind::StartTag;
        std::string name;                         // lower case (ASCII letters only)
        std::vector<std::size_t> attributeStarts; // where each attribute's name starts in the page
        bool selfClosing = false;                 // ends in "/>" as the tokenizer reads it
        bool cutOff = false;                      // the page ends in it (end is the page's size)
        std::size_t begin = 0;                    // of the '<'
        std::size_t end = 0;                      // after the '>' (after "<![CDATA[" for its opener)
    };

    // Reads html from the position from on, in the tokenizer's data state.
    explicit HtmlTagReader(std::string_view html, std::size_t from = 0) : m_html(html), m_pos(from) {}

    // HTML's white space (space, tab, LF, CR, FF), and a text without it at both ends.
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
    static std::string_view trimmed(std::string_view s);

    // The next tag (or "<![CDATA[", whose reading the caller decides: passCdata() or
    // passBogusComment()); false at the end of the page. A tag cut off by the end of the page is
    // no tag (the tokenizer drops it, once it has read its attributes): next() returns false, and
    // token holds what was read of it, marked cutOff.
    bool next(Token& token);
    // Whether the reading ran into the end of the page inside a tag, a comment, a declaration or
    // a CDATA section (a '<' that ends the page is text).
    bool cutOff() const { return m_cutOff; }

    // After a CDATA opener: its section up to "]]>".
    void passCdata();
    // After a CDATA opener read as markup declaration that is none: a bogus comment up to '>'.
    void passBogusComment();
    // After the start tag of an element whose contents the tokenizer reads as text (RCDATA,
    // RAWTEXT, script data): up to the element's own end tag, which next() then reads.
    void passText(std::string_view elementName);
    std::size_t position() const { return m_pos; }

private:
    bool readTag(Token& token, bool isEnd);
    void passComment();
    void passScriptData();
    bool endTagNamedAt(std::size_t p, std::string_view name) const;

    std::string_view m_html;
    std::size_t m_pos = 0;
    bool m_cutOff = false;
};
