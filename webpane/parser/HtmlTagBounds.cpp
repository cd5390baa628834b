#include "HtmlTagBounds.h"

#include "HtmlTagReader.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <optional>

namespace {

// Elements whose contents the tokenizer reads as text up to their own end tag, where the tree
// builder says so (in HTML; not in SVG or MathML, nor where it ignores the tag).
bool holdsText(const std::string& name)
{
    for (const char* tag : {"script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title"})
        if (name == tag)
            return true;
    return false;
}

// A token after which the tokenizer reads on as the tree builder tells it.
bool dependsOnTheTree(const HtmlTagReader::Token& token)
{
    return token.kind == HtmlTagReader::Kind::CdataOpener
        || (token.kind == HtmlTagReader::Kind::StartTag && (holdsText(token.name) || token.name == "plaintext"));
}

// The bound over one page. Where the page may be read in two ways (the text of a raw-text
// element or plaintext, a CDATA section), the tags of both readings are bounded: a part that
// one reading takes as text and the other as markup has its tags bounded when the markup ends
// where the text does, else every '<' in it is written "&lt;", so that it is text in both.
class Bounding {
public:
    Bounding(std::string_view html, std::size_t maxAttributes, std::size_t maxStartTags, std::string& out)
        : m_html(html), m_maxAttributes(maxAttributes), m_maxStartTags(maxStartTags), m_out(out)
    {
    }

    HtmlTagBounds::Result run()
    {
        HtmlTagReader reader(m_html);
        HtmlTagReader::Token token;
        while (m_going && reader.next(token)) {
            if (token.kind == HtmlTagReader::Kind::CdataOpener) {
                passCdataOpener(reader);
            } else if (bound(token) && token.kind == HtmlTagReader::Kind::StartTag && holdsText(token.name)) {
                passRawText(reader, token.name);
            }
            // After <plaintext> HTML reads the rest as text, SVG as markup: read on.
        }
        if (m_going && token.cutOff)
            bound(token); // the parser reads its attributes before it drops it
        if (m_result.changed)
            m_out.append(m_html.substr(m_copied));
        return m_result;
    }

private:
    // Holds the tag to the bounds; a start tag beyond the count ends the reading. A tag cut off
    // by the page's end stays so.
    bool bound(const HtmlTagReader::Token& token)
    {
        if (token.kind == HtmlTagReader::Kind::StartTag && !token.cutOff && ++m_result.startTags > m_maxStartTags) {
            m_going = false;
            return false;
        }
        std::size_t keep = std::min(token.attributeStarts.size(), m_maxAttributes);
        if (token.kind == HtmlTagReader::Kind::StartTag && (token.name == "html" || token.name == "body")) {
            keep = std::min(keep, m_maxAttributes - m_rootAttributes);
            m_rootAttributes += keep;
        }
        if (keep < token.attributeStarts.size())
            replace(token.attributeStarts[keep], token.end, token.cutOff ? "" : token.selfClosing ? "/>" : ">");
        return true;
    }

    // After a raw-text element's start tag: HTML reads its text up to its end tag, SVG and MathML
    // (and a tree builder that ignores the tag) read markup there.
    void passRawText(HtmlTagReader& reader, const std::string& name)
    {
        const std::size_t from = reader.position();
        const std::size_t to = textEnd(reader, name);
        if (to < m_html.size()) {
            boundBothWays(from, to);
            reader = HtmlTagReader(m_html, to);
        } else if (m_scriptTails > 2 * m_html.size()) {
            escapeTagOpeners(from, to); // see textEnd
            m_going = false;
        }
        // Else text to the end in HTML: the markup reading is the one left.
    }

    // After "<![CDATA[": HTML reads a bogus comment up to '>', SVG and MathML a section up to "]]>".
    void passCdataOpener(HtmlTagReader& reader)
    {
        HtmlTagReader comment = reader;
        comment.passBogusComment();
        const std::size_t end = sectionEnd(reader.position());
        if (end == m_html.size()) {
            reader = comment; // a section to the end: the HTML reading is the one left
            return;
        }
        if (comment.position() < end)
            boundBothWays(comment.position(), end);
        reader = HtmlTagReader(m_html, end + 3);
    }

    // html[from, to) is text in one reading and markup, from the data state on, in the other.
    void boundBothWays(std::size_t from, std::size_t to)
    {
        if (!endsAsMarkup(from, to)) {
            escapeTagOpeners(from, to);
            return;
        }
        HtmlTagReader reader(m_html.substr(0, to), from);
        HtmlTagReader::Token token;
        while (m_going && reader.next(token))
            bound(token);
    }

    // Whether html[from, to) read as markup ends at to with nothing open, and holds nothing the
    // tree builder would make read otherwise.
    bool endsAsMarkup(std::size_t from, std::size_t to) const
    {
        HtmlTagReader reader(m_html.substr(0, to), from);
        HtmlTagReader::Token token;
        while (reader.next(token))
            if (dependsOnTheTree(token))
                return false;
        return !reader.cutOff();
    }

    void escapeTagOpeners(std::size_t from, std::size_t to)
    {
        for (std::size_t at = m_html.find('<', from); at < to; at = m_html.find('<', at + 1))
            replace(at, at + 1, "&lt;");
    }

    // Where the raw text from the reader's position ends as HTML reads it (its end tag, or the
    // page's end). A page that says "<svg><style>" again and again asks for the same end each
    // time: the first end found after a position is kept per name. A script's text, whose end
    // its escapes decide, is looked through only where a "</script" follows; should such texts
    // that run to the page's end take more than twice the page's size in all, the rest of the
    // page is made text.
    std::size_t textEnd(const HtmlTagReader& reader, const std::string& name)
    {
        const std::size_t from = reader.position();
        if (name == "script") {
            if (from > lastScriptEndTag())
                return m_html.size();
            HtmlTagReader text = reader;
            text.passText(name);
            if (text.position() == m_html.size())
                m_scriptTails += m_html.size() - from;
            return text.position();
        }
        Found& found = m_textEnds[name];
        if (from < found.from || from > found.at) {
            HtmlTagReader text = reader;
            text.passText(name);
            found = {from, text.position()};
        }
        return found.at;
    }

    // The position of the first "]]>" at or after from, else the page's size; kept as textEnd
    // keeps its ends.
    std::size_t sectionEnd(std::size_t from)
    {
        if (from < m_sectionEnd.from || from > m_sectionEnd.at) {
            HtmlTagReader section(m_html, from);
            section.passCdata();
            m_sectionEnd = {from, section.cutOff() ? m_html.size() : section.position() - 3};
        }
        return m_sectionEnd.at;
    }

    // Where the last "</script" stands (any case), or 0.
    std::size_t lastScriptEndTag()
    {
        if (!m_lastScriptEndTag) {
            m_lastScriptEndTag = 0;
            for (std::size_t at = m_html.find("</"); at != std::string_view::npos; at = m_html.find("</", at + 2)) {
                const std::string_view word = m_html.substr(at + 2, 6);
                if (word.size() == 6 && std::equal(word.begin(), word.end(), "script", [](char a, char b) {
                        return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
                    }))
                    m_lastScriptEndTag = at;
            }
        }
        return *m_lastScriptEndTag;
    }

    // out holds the page up to from and then with; the page goes on at to.
    void replace(std::size_t from, std::size_t to, std::string_view with)
    {
        if (!m_result.changed)
            m_out.clear();
        m_result.changed = true;
        m_out.append(m_html.substr(m_copied, from - m_copied));
        m_out.append(with);
        m_copied = to;
    }

    struct Found {
        std::size_t from = 1;
        std::size_t at = 0; // none yet: from > at
    };

    std::string_view m_html;
    std::size_t m_maxAttributes;
    std::size_t m_maxStartTags;
    std::string& m_out;
    HtmlTagBounds::Result m_result;
    bool m_going = true;
    std::size_t m_copied = 0;         // the page up to here is in out, once changed
    std::size_t m_rootAttributes = 0; // kept on <html> and <body> tags so far
    std::map<std::string, Found> m_textEnds;
    Found m_sectionEnd;
    std::optional<std::size_t> m_lastScriptEndTag;
    std::size_t m_scriptTails = 0; // the lengths of scripts' texts that ran to the page's end
};

} // namespace

HtmlTagBounds::Result HtmlTagBounds::apply(std::string_view html, std::size_t maxAttributes, std::size_t maxStartTags,
                                           std::string& out)
{
    return Bounding(html, maxAttributes, maxStartTags, out).run();
}
