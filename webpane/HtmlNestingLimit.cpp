#include "HtmlNestingLimit.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <vector>

namespace {

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool isVoid(std::string_view name)
{
    return isOneOf(name, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image",
                          "img", "input", "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

// Elements whose contents are text up to their own end tag.
bool isRawText(std::string_view name)
{
    return isOneOf(name, {"script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title"});
}

// Start tags that end an open <p>.
bool closesParagraph(std::string_view name)
{
    return isOneOf(name, {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir",
                          "div", "dl", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3",
                          "h4", "h5", "h6", "header", "hgroup", "hr", "main", "menu", "nav", "ol", "p",
                          "pre", "section", "summary", "table", "ul", "li", "dd", "dt", "listing", "xmp",
                          "plaintext"});
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isHeading(std::string_view name)
{
    return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

// The stack of open elements as far as the tags tell it.
class OpenElements {
public:
    std::size_t depth() const { return m_names.size(); }
    void push(std::string name) { m_names.push_back(std::move(name)); }

    void start(std::string_view name)
    {
        if (closesParagraph(name))
            closeThrough({"p"}, {"button", "table", "td", "th", "caption", "html", "marquee", "object", "applet"});
        if (name == "li")
            closeThrough({"li"}, {"ul", "ol", "menu", "table", "td", "th", "body", "html"});
        else if (name == "dt" || name == "dd")
            closeThrough({"dt", "dd"}, {"dl", "table", "td", "th", "body", "html"});
        else if (name == "tr")
            closeThrough({"tr"}, {"table"});
        else if (name == "td" || name == "th")
            closeThrough({"td", "th"}, {"tr", "table"});
        else if (name == "thead" || name == "tbody" || name == "tfoot")
            closeThrough({"thead", "tbody", "tfoot"}, {"table"});
        else if (name == "table")
            closeThrough({"table"}, {"td", "th", "caption"});
        else if (name == "a")
            closeThrough({"a"}, {"table", "td", "th", "html"});
        else if (name == "body")
            closeThrough({"head"}, {});
        else if (name == "option" || name == "optgroup") {
            popIfTop("option");
            if (name == "optgroup")
                popIfTop("optgroup");
        } else if (isHeading(name) && !m_names.empty() && isHeading(m_names.back()))
            m_names.pop_back();
    }

    void end(std::string_view name) { closeThrough({name}, {}); }

private:
    // Pops up to and including the nearest of targets, unless a boundary comes first.
    void closeThrough(std::initializer_list<std::string_view> targets, std::initializer_list<std::string_view> boundaries)
    {
        for (std::size_t i = m_names.size(); i-- > 0;) {
            if (isOneOf(m_names[i], targets)) {
                m_names.resize(i);
                return;
            }
            if (isOneOf(m_names[i], boundaries))
                return;
        }
    }
    void popIfTop(std::string_view name)
    {
        if (!m_names.empty() && m_names.back() == name)
            m_names.pop_back();
    }

    std::vector<std::string> m_names;
};

// The position after the tag's closing '>' (quoted attribute values may hold one).
std::size_t tagEnd(std::string_view html, std::size_t p)
{
    while (p < html.size()) {
        const char c = html[p];
        if (c == '>')
            return p + 1;
        ++p;
        if (c != '=')
            continue;
        while (p < html.size() && isSpace(html[p]))
            ++p;
        if (p < html.size() && (html[p] == '"' || html[p] == '\'')) {
            const std::size_t close = html.find(html[p], p + 1);
            p = close == std::string_view::npos ? html.size() : close + 1;
        }
    }
    return html.size();
}

// The position of the end tag of a raw-text element, or the end of the page.
std::size_t rawTextEnd(std::string_view html, std::size_t p, std::string_view name)
{
    while ((p = html.find("</", p)) != std::string_view::npos) {
        const std::size_t after = p + 2 + name.size();
        bool same = after <= html.size();
        for (std::size_t k = 0; same && k < name.size(); ++k)
            same = char(std::tolower(static_cast<unsigned char>(html[p + 2 + k]))) == name[k];
        if (same && (after == html.size() || isSpace(html[after]) || html[after] == '/' || html[after] == '>'))
            return p;
        p += 2;
    }
    return html.size();
}

} // namespace

bool HtmlNestingLimit::cut(std::string_view html, std::size_t maxDepth, std::string& out)
{
    OpenElements open;
    std::size_t dropped = 0; // open start tags left out
    std::size_t copied = 0;  // html[0, copied) is in out
    bool cutAny = false;
    auto leaveOut = [&](std::size_t begin, std::size_t end) {
        if (!cutAny)
            out.clear();
        cutAny = true;
        out.append(html.substr(copied, begin - copied));
        copied = end;
    };

    std::size_t i = 0;
    while ((i = html.find('<', i)) != std::string_view::npos) {
        const std::size_t begin = i;
        if (html.compare(i, 4, "<!--") == 0) {
            const std::size_t close = html.find("-->", i + 4);
            i = close == std::string_view::npos ? html.size() : close + 3;
            continue;
        }
        const bool isEnd = i + 1 < html.size() && html[i + 1] == '/';
        std::size_t p = i + (isEnd ? 2 : 1);
        if (!isEnd && p < html.size() && (html[p] == '!' || html[p] == '?')) {
            const std::size_t close = html.find('>', p);
            i = close == std::string_view::npos ? html.size() : close + 1;
            continue;
        }
        if (p >= html.size() || !std::isalpha(static_cast<unsigned char>(html[p]))) {
            i = begin + 1;
            continue;
        }
        std::string name;
        for (; p < html.size() && !isSpace(html[p]) && html[p] != '/' && html[p] != '>'; ++p)
            name += char(std::tolower(static_cast<unsigned char>(html[p])));
        i = tagEnd(html, p);

        if (isEnd) {
            if (dropped > 0 && !isVoid(name)) {
                --dropped;
                leaveOut(begin, i);
            } else {
                open.end(name);
            }
            continue;
        }
        if (!isVoid(name)) {
            if (dropped == 0)
                open.start(name);
            if (dropped > 0 || open.depth() >= maxDepth) {
                ++dropped;
                leaveOut(begin, i);
            } else {
                open.push(name);
            }
        }
        if (name == "plaintext")
            break;
        if (isRawText(name))
            i = rawTextEnd(html, i, name);
    }
    if (cutAny)
        out.append(html.substr(copied));
    return cutAny;
}
