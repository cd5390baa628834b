/*
 * Finds a page's tags and other markup by byte offset, following the tokenizer's states without
 * building anything. next() scans from m_pos to each '<'. By the byte after it, it reads a tag
 * through readTag(), passes over a comment, declaration or bogus comment, returns a CDATA opener,
 * or treats the '<' as text. After a start tag whose contents are raw text, the caller calls
 * passText(); after a CDATA opener it calls passCdata() or passBogusComment(). Each leaves m_pos
 * where next() goes on. m_cutOff stays set once any reading hits the page's end inside a
 * construct.
 */
#include "HtmlTagReader.h"

namespace {

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lowerLetter(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Whether html at p holds word in any case of its ASCII letters.
bool hasWordAt(std::string_view html, std::size_t p, std::string_view word)
{
    if (p + word.size() > html.size())
        return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (lowerLetter(html[p + k]) != word[k])
            return false;
    return true;
}

} // namespace

std::string_view HtmlTagReader::trimmed(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

bool HtmlTagReader::next(Token& token)
{
    while (m_pos < m_html.size()) {
        const std::size_t lt = m_html.find('<', m_pos);
        // No further '<', or a '<' as the page's last byte: the rest is text, so m_cutOff stays
        // unset.
        if (lt == std::string_view::npos || lt + 1 >= m_html.size()) {
            m_pos = m_html.size();
            return false;
        }
        m_pos = lt;
        const char c = m_html[lt + 1];
        // A tag needs a letter right after "<" or "</": "<1" and "< a" are text, and "</1" is a
        // bogus comment.
        if (isLetter(c) || (c == '/' && lt + 2 < m_html.size() && isLetter(m_html[lt + 2]))) {
            if (readTag(token, c == '/'))
                return true;
            m_pos = m_html.size(); // a tag cut off by the end of the page
            m_cutOff = true;
            return false;
        }
        if (c == '/') {
            if (lt + 2 >= m_html.size()) {
                m_pos = m_html.size();
                m_cutOff = true; // "</" at the end: what follows would decide
                return false;
            }
            m_pos = lt + 2;
            if (m_html[lt + 2] == '>')
                ++m_pos; // "</>" is left out
            else
                passBogusComment(); // "</" and no letter: up to the next '>'
        } else if (c == '?') {
            // Starts at the '?' itself, so "<?xml ...?>" is passed over up to its first '>'.
            m_pos = lt + 1;
            passBogusComment();
        } else if (c == '!') {
            // Both checks are case-sensitive, so "<![cdata[" becomes a bogus comment.
            if (m_html.compare(lt + 2, 2, "--") == 0) {
                m_pos = lt + 4;
                passComment();
            } else if (m_html.compare(lt + 2, 7, "[CDATA[") == 0) {
                // The section's contents are not passed over here: m_pos stops after the nine
                // bytes of "<![CDATA[", and the caller chooses passCdata() or passBogusComment().
                token = Token();
                token.kind = Kind::CdataOpener;
                token.begin = lt;
                token.end = m_pos = lt + 9;
                return true;
            } else {
                m_pos = lt + 2; // a document type too ends at its first '>'
                passBogusComment();
            }
        } else {
            m_pos = lt + 1; // a '<' of the text
        }
    }
    return false;
}

// From the '<' at m_pos: the tag's name and its attributes up to the tag's '>', state by state.
bool HtmlTagReader::readTag(Token& token, bool isEnd)
{
    token.kind = isEnd ? Kind::EndTag : Kind::StartTag;
    token.name.clear();
    token.attributeStarts.clear();
    token.selfClosing = false;
    token.cutOff = false;
    token.begin = m_pos;
    std::size_t p = m_pos + (isEnd ? 2 : 1);
    // The name runs up to white space, '/' or '>' and keeps every byte, lowering only ASCII
    // letters: "<DiV>" gives "div".
    for (; p < m_html.size() && !isSpace(m_html[p]) && m_html[p] != '/' && m_html[p] != '>'; ++p)
        token.name += lowerLetter(m_html[p]);

    enum class State { BeforeName, Name, AfterName, BeforeValue, DoubleQuoted, SingleQuoted, Unquoted, AfterQuoted,
                       SelfClosing };
    State state = State::BeforeName;
    for (; p < m_html.size(); ++p) {
        const char c = m_html[p];
        // Each case either continues with the next byte or breaks out of the switch onto the
        // loop's break, which leaves p at the tag's '>'.
        switch (state) {
        case State::BeforeName:
        case State::AfterName:
            if (isSpace(c))
                continue;
            if (c == '/') {
                state = State::SelfClosing;
            } else if (c == '>') {
                break;
            } else if (c == '=' && state == State::AfterName) {
                state = State::BeforeValue;
            } else {
                token.attributeStarts.push_back(p); // also a '=' starts a name here
                state = State::Name;
            }
            continue;
        case State::Name:
            if (isSpace(c))
                state = State::AfterName;
            else if (c == '/')
                state = State::SelfClosing;
            else if (c == '=')
                state = State::BeforeValue;
            else if (c == '>')
                break;
            continue;
        case State::BeforeValue:
            if (isSpace(c))
                continue;
            // A '>' before any value ends the tag, leaving the value empty; any other byte is the
            // first of an unquoted value.
            if (c == '"')
                state = State::DoubleQuoted;
            else if (c == '\'')
                state = State::SingleQuoted;
            else if (c == '>')
                break;
            else
                state = State::Unquoted;
            continue;
        case State::DoubleQuoted:
        case State::SingleQuoted:
            // Only the matching quote leaves the value, so the '>' in <a title="a>b"> ends
            // nothing.
            if (c == (state == State::DoubleQuoted ? '"' : '\''))
                state = State::AfterQuoted;
            continue;
        case State::Unquoted:
            if (isSpace(c))
                state = State::BeforeName;
            else if (c == '>')
                break;
            continue;
        case State::AfterQuoted:
        case State::SelfClosing:
            // selfClosing is set only when '/' comes directly before '>': "<br/>" is self-closing,
            // "<br/ >" is not.
            if (c == '>') {
                token.selfClosing = state == State::SelfClosing;
                break;
            }
            if (c == '/' && state == State::AfterQuoted) {
                state = State::SelfClosing;
                continue;
            }
            // In <a x="1"y>, y is read again as a new attribute's name; p is above m_pos here, so
            // the decrement cannot wrap.
            state = State::BeforeName;
            --p; // read again before an attribute's name
            continue;
        }
        break; // at the tag's '>'
    }
    // The page ended before '>': the token keeps what was read, and m_pos stays at the '<' for
    // next() to move to the end.
    if (p >= m_html.size()) {
        token.cutOff = true;
        token.end = m_html.size();
        return false;
    }
    token.end = m_pos = p + 1;
    return true;
}

void HtmlTagReader::passBogusComment()
{
    // Passes up to and including the first '>', so "<?x>a" resumes at 'a'; without a '>' the rest
    // of the page is passed over and the reading is cut off.
    const std::size_t close = m_html.find('>', m_pos);
    m_cutOff = m_cutOff || close == std::string_view::npos;
    m_pos = close == std::string_view::npos ? m_html.size() : close + 1;
}

void HtmlTagReader::passCdata()
{
    // Without "]]>" the section runs to the page's end and the reading is cut off.
    const std::size_t close = m_html.find("]]>", m_pos);
    m_cutOff = m_cutOff || close == std::string_view::npos;
    m_pos = close == std::string_view::npos ? m_html.size() : close + 3;
}

// After "<!--": the comment states, which also end at "<!-->", "<!--->" and "--!>".
void HtmlTagReader::passComment()
{
    enum class State { Start, StartDash, Comment, EndDash, End, EndBang };
    State state = State::Start;
    // Start follows "<!--" at once, so a '>' there or after one dash ends "<!-->" and "<!--->".
    // End follows "--": "--->" stays in End, and "--!" waits for '>'. In Comment and EndDash a '>'
    // is text.
    for (; m_pos < m_html.size(); ++m_pos) {
        const char c = m_html[m_pos];
        if (c == '>' && (state == State::Start || state == State::StartDash || state == State::End
                         || state == State::EndBang)) {
            ++m_pos;
            return;
        }
        switch (state) {
        case State::Start: state = c == '-' ? State::StartDash : State::Comment; break;
        case State::StartDash:
        case State::EndDash: state = c == '-' ? State::End : State::Comment; break;
        case State::Comment: state = c == '-' ? State::EndDash : State::Comment; break;
        case State::End: state = c == '!' ? State::EndBang : c == '-' ? State::End : State::Comment; break;
        case State::EndBang: state = c == '-' ? State::EndDash : State::Comment; break;
        }
    }
    m_cutOff = true;
}

// Whether html at p (after "</") holds the element's name and then what ends a tag's name.
bool HtmlTagReader::endTagNamedAt(std::size_t p, std::string_view name) const
{
    // A byte must follow the name, so "</style" at the page's very end does not count.
    const std::size_t after = p + name.size();
    return after < m_html.size() && hasWordAt(m_html, p, name)
        && (isSpace(m_html[after]) || m_html[after] == '/' || m_html[after] == '>');
}

void HtmlTagReader::passText(std::string_view elementName)
{
    if (elementName == "script") {
        passScriptData();
        return;
    }
    // Each "</" is tried in turn; "</titles>" does not end a title. m_pos stops at the '<' so that
    // next() reads the end tag.
    for (std::size_t p = m_pos; (p = m_html.find("</", p)) != std::string_view::npos; p += 2) {
        if (endTagNamedAt(p + 2, elementName)) {
            m_pos = p;
            return;
        }
    }
    // With no end tag the rest of the page is the element's text, and m_cutOff is not set.
    m_pos = m_html.size();
}

// A script's text: "<!--" escapes it, inside which "<script" starts a part where "</script" is
// text too, up to the next "</script".
void HtmlTagReader::passScriptData()
{
    enum class State { Data, Escaped, EscapedDash, EscapedDashDash, Double, DoubleDash, DoubleDashDash };
    State state = State::Data;
    // The letters from p and whether they spell "script" followed by what ends a tag's name;
    // returns the position after them.
    auto scriptWordAt = [&](std::size_t p, bool& isScript) {
        // Counts the whole run of letters, so "scripts" is no match; q is the first byte after
        // that run.
        std::size_t q = p;
        while (q < m_html.size() && isLetter(m_html[q]))
            ++q;
        isScript = q - p == 6 && hasWordAt(m_html, p, "script") && q < m_html.size()
            && (isSpace(m_html[q]) || m_html[q] == '/' || m_html[q] == '>');
        return q;
    };
    // In "<!--<script>a</script>-->b</script>", "<!--" gives EscapedDashDash, "<script>" Double,
    // "</script>" Escaped and "-->" Data, so only the last "</script>" stops the reading.
    std::size_t p = m_pos;
    while (p < m_html.size()) {
        const char c = m_html[p];
        const bool escaped = state == State::Escaped || state == State::EscapedDash || state == State::EscapedDashDash;
        const bool twice = !escaped && state != State::Data;
        if (c == '<' && (state == State::Data || escaped)) {
            // In the data and escaped states, "</script" followed by a delimiter ends the script,
            // with m_pos at its '<'.
            if (m_html.compare(p + 1, 1, "/") == 0 && endTagNamedAt(p + 2, "script")) {
                m_pos = p;
                return;
            }
            if (state == State::Data) {
                if (m_html.compare(p + 1, 3, "!--") == 0) {
                    // The opener's own dashes count, so "<!-->" returns to Data at once.
                    state = State::EscapedDashDash;
                    p += 4;
                } else {
                    ++p;
                }
                continue;
            }
            state = State::Escaped;
            if (p + 1 < m_html.size() && isLetter(m_html[p + 1])) {
                bool isScript = false;
                const std::size_t q = scriptWordAt(p + 1, isScript);
                // The byte after "script" is white space, '/' or '>', which no state needs, so it
                // is skipped. A non-match resumes at the first non-letter.
                p = isScript ? q + 1 : q;
                if (isScript)
                    state = State::Double;
            } else {
                p += m_html.compare(p + 1, 1, "/") == 0 ? 2 : 1;
            }
            continue;
        }
        // In the double-escaped states only "</script" and a delimiter lead back to Escaped; any
        // other '<' resets the dashes to Double.
        if (c == '<' && twice) {
            state = State::Double;
            if (m_html.compare(p + 1, 1, "/") == 0) {
                bool isScript = false;
                const std::size_t q = scriptWordAt(p + 2, isScript);
                p = isScript ? q + 1 : q;
                if (isScript)
                    state = State::Escaped;
            } else {
                ++p;
            }
            continue;
        }
        switch (state) {
        case State::Data: break;
        case State::Escaped: state = c == '-' ? State::EscapedDash : State::Escaped; break;
        case State::EscapedDash: state = c == '-' ? State::EscapedDashDash : State::Escaped; break;
        // Further dashes keep the count at two, and "-->" returns to Data.
        case State::EscapedDashDash: state = c == '-' ? state : c == '>' ? State::Data : State::Escaped; break;
        case State::Double: state = c == '-' ? State::DoubleDash : State::Double; break;
        case State::DoubleDash: state = c == '-' ? State::DoubleDashDash : State::Double; break;
        case State::DoubleDashDash: state = c == '-' ? state : c == '>' ? State::Data : State::Double; break;
        }
        ++p;
    }
    m_pos = m_html.size();
}
