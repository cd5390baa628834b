#include "HtmlNestingLimit.h"

#include "HtmlTagReader.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using Names = std::initializer_list<std::string_view>;

bool isOneOf(std::string_view name, Names names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool isVoid(std::string_view name)
{
    return isOneOf(name, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image",
                          "img", "input", "isindex", "keygen", "link", "menuitem", "meta", "param", "source",
                          "track", "wbr"});
}

// Elements whose contents are text up to their own end tag.
bool isRawText(std::string_view name)
{
    return isOneOf(name, {"script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title"});
}

bool isFormatting(std::string_view name)
{
    return isOneOf(name, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong",
                          "tt", "u"});
}

bool isHeading(std::string_view name)
{
    return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

GumboTag tagOf(std::string_view name)
{
    return gumbo_tagn_enum(name.data(), unsigned(name.size()));
}

// Whether the tag is one of names (all known to the parser), compared as numbers: the searches
// down the stack ask for every entry.
class TagSet {
public:
    TagSet(Names names)
    {
        for (std::string_view name : names)
            m_tags[m_size++] = tagOf(name);
    }
    bool has(GumboTag tag) const { return std::find(m_tags, m_tags + m_size, tag) != m_tags + m_size; }

private:
    GumboTag m_tags[8] = {};
    std::size_t m_size = 0;
};

// The parser's "special" HTML elements: where its searches for an end tag's element stop (gumbo
// 0.10 does not count <main> among them).
bool isSpecial(std::string_view name)
{
    return isHeading(name)
        || isOneOf(name, {"address", "applet", "area", "article", "aside", "base", "basefont", "bgsound",
                          "blockquote", "body", "br", "button", "caption", "center", "col", "colgroup", "dd",
                          "details", "dir", "div", "dl", "dt", "embed", "fieldset", "figcaption",
                          "figure", "footer", "form", "frame", "frameset", "head", "header", "hgroup", "hr",
                          "html", "iframe", "img", "input", "isindex", "keygen", "li", "link", "listing",
                          "marquee", "menu", "menuitem", "meta", "nav", "noembed", "noframes", "noscript",
                          "object", "ol", "p", "param", "plaintext", "pre", "script", "section",
                          "select", "source", "style", "summary", "table", "tbody", "td", "template", "textarea",
                          "tfoot", "th", "thead", "title", "tr", "track", "ul", "wbr", "xmp"});
}

// The HTML elements that end the parser's "scope" (an end tag or implied end does not reach
// below them).
bool isScopeBoundary(std::string_view name)
{
    return isOneOf(name, {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"});
}

bool isTableScopeBoundary(std::string_view name)
{
    return isOneOf(name, {"html", "table", "template"});
}

// Elements that put a marker into the list of active formatting elements.
bool isMarker(std::string_view name)
{
    return isOneOf(name, {"td", "th", "caption", "applet", "marquee", "object", "template"});
}

bool isTablePart(std::string_view name)
{
    return isOneOf(name, {"caption", "col", "colgroup", "tbody", "td", "tfoot", "th", "thead", "tr"});
}

// Start tags after which the parser closes an open <p> first.
bool closesParagraph(std::string_view name)
{
    return isHeading(name)
        || isOneOf(name, {"address", "article", "aside", "blockquote", "center", "details", "dir",
                          "div", "dl", "fieldset", "figcaption", "figure", "footer", "form", "header", "hgroup",
                          "hr", "main", "menu", "nav", "ol", "p", "pre", "section", "summary", "ul",
                          "li", "dd", "dt", "listing", "xmp", "plaintext"});
}

// End tags that close their element with whatever is open inside it, when it is in scope.
bool isBlockEnd(std::string_view name)
{
    return isOneOf(name, {"address", "article", "aside", "blockquote", "button", "center", "details",
                          "dir", "div", "dl", "fieldset", "figcaption", "figure", "footer", "header", "hgroup",
                          "listing", "main", "menu", "nav", "ol", "pre", "section", "summary", "ul"});
}

// A start tag's attributes: as written (after the tag's name), and their names as the tokenizer
// reads them.
struct Attributes {
    std::string_view written;
    const std::vector<std::string>& names;
};

bool hasAttribute(const Attributes& attributes, Names names)
{
    return std::any_of(attributes.names.begin(), attributes.names.end(), [&](const std::string& n) { return isOneOf(n, names); });
}

// Start tags before which the parser reopens the formatting elements it closed implicitly.
bool reopensFormatting(std::string_view name)
{
    if (name == "xmp")
        return true;
    return !closesParagraph(name)
        && !isOneOf(name, {"base", "basefont", "bgsound", "body", "caption", "col", "colgroup", "form", "frame",
                           "frameset", "head", "hr", "html", "iframe", "link", "meta", "noembed", "noframes",
                           "param", "plaintext", "rb", "rp", "rt", "rtc", "script", "source", "style", "table",
                           "tbody", "td", "template", "textarea", "tfoot", "th", "thead", "title", "tr", "track"});
}

// Start tags that leave SVG or MathML content.
bool leavesForeign(std::string_view name, const Attributes& attributes)
{
    if (name == "font")
        return hasAttribute(attributes, {"color", "face", "size"});
    return isHeading(name)
        || isOneOf(name, {"b", "big", "blockquote", "body", "br", "center", "code", "dd", "div", "dl", "dt", "em",
                          "embed", "head", "hr", "i", "img", "li", "listing", "menu", "meta", "nobr", "ol", "p",
                          "pre", "ruby", "s", "small", "span", "strong", "strike", "sub", "sup", "table", "tt",
                          "u", "ul", "var"});
}

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// An upper bound of the parser's stack of open elements, kept from the tags alone.
//
// The bound must never fall below what the parser really builds, whatever the page: every
// entry is "certain" (the parser holds this element here) or not, and an entry is removed only
// where the parser's rules certainly remove it, judged by certain entries alone. Where a rule's
// outcome is unclear (a mis-nested end tag, a formatting element the parser may have moved), the
// entries the rule could touch stay counted but turn uncertain; no later rule removes anything on
// the strength of them. The parser's rules cannot reach below a certain scope boundary (or, for
// the table's own tags, below a certain table), which keeps such doubt local.
//
// Formatting elements (<b>, <font>, <a>...) closed implicitly stay in the parser's list of active
// formatting elements and are opened again with the next text; they are counted as "ghosts" until
// the cell, caption or object that holds them is closed, at most three alike per level, as the
// parser keeps them.
class OpenElements {
public:
    std::size_t depth() const { return m_stack.size() + m_ghostCount + m_strayCount; }

    void start(std::string_view name, const Attributes& attributes, bool selfClosing)
    {
        if ((name == "mglyph" || name == "malignmark") && !m_stack.empty() && m_stack.back().math
            && isOneOf(m_stack.back().name, {"mi", "mo", "mn", "ms", "mtext"})) {
            // In MathML text these two stay MathML elements.
            if (!m_stack.back().certain)
                startUnknown(name);
            else if (!selfClosing)
                push(name, true, true, true);
            return;
        }
        switch (mode()) {
        case Mode::Head: startInHead(name, attributes, selfClosing); return;
        case Mode::Body: startInBody(name, attributes, selfClosing); return;
        case Mode::Table: startInTable(name, attributes, selfClosing); return;
        case Mode::TableBody: startInTableBody(name, attributes, selfClosing); return;
        case Mode::Row: startInRow(name, attributes, selfClosing); return;
        case Mode::Cell: startInCell(name, attributes, selfClosing); return;
        case Mode::Caption: startInCaption(name, attributes, selfClosing); return;
        case Mode::ColumnGroup: startInColumnGroup(name, attributes, selfClosing); return;
        case Mode::Select: startInSelect(name, attributes, selfClosing); return;
        case Mode::Foreign: startInForeign(name, attributes, selfClosing); return;
        case Mode::Unknown:
        case Mode::None: startUnknown(name); return;
        }
    }

    // An end tag; bare when written as "</name>" alone (the parser matches SVG and MathML
    // elements by the end tag's whole text between "</" and ">").
    // A start tag; garbled when it came right after "</>".
    void startTag(std::string_view name, const Attributes& attributes, bool selfClosing, bool garbled)
    {
        m_startGarbled = garbled;
        start(name, attributes, selfClosing);
        m_startGarbled = false;
    }

    void endTag(std::string_view name, bool bare)
    {
        m_bareEnd = bare;
        m_endIgnored = false;
        end(name);
    }

    // The last end tag certainly closed nothing: the parser searched the open elements for it
    // down to a special one in vain (every element on the way is known here).
    bool endIgnored() const { return m_endIgnored; }

    void end(std::string_view name)
    {
        // End tags take the SVG and MathML rules whenever such an element is the current one,
        // also one whose contents are HTML.
        if (!m_stack.empty() && m_stack.back().foreign) {
            if (m_stack.back().certain)
                endInForeign(name);
            else
                unclearAbove(floorFor(name));
            return;
        }
        switch (mode()) {
        case Mode::Head: endInHead(name); return;
        case Mode::Body: endInBody(name); return;
        case Mode::Table: endInTable(name); return;
        case Mode::TableBody: endInTableBody(name); return;
        case Mode::Row: endInRow(name); return;
        case Mode::Cell: endInCell(name); return;
        case Mode::Caption: endInCaption(name); return;
        case Mode::ColumnGroup: endInColumnGroup(name); return;
        case Mode::Select: endInSelect(name); return;
        case Mode::Foreign: endInForeign(name); return;
        case Mode::Unknown:
        case Mode::None: unclearAbove(floorFor(name)); return;
        }
    }

    // Text: the parser opens the implicitly closed formatting elements again. Text other than
    // blanks starts the body, also after the head's start tag.
    void text(bool blank)
    {
        reopenPoint();
        if (blank)
            return;
        m_bodyStarted = true;
        const std::size_t head = nearest("head");
        if (mode() == Mode::Head && head != kNone) {
            if (m_stack[head].certain)
                popFrom(head);
            else
                unclearAbove(head);
        }
    }

    // Whether the start tag can open an element: in SVG and MathML any tag not closed by "/>"
    // does (also <col> or <input>), in HTML any but the void ones; in modes the bound does not
    // follow, any.
    bool opensElement(std::string_view name, const Attributes& attributes, bool selfClosing) const
    {
        const Mode m = mode();
        if (m == Mode::Unknown)
            return true; // it may be SVG or MathML
        if (m == Mode::Foreign && !leavesForeign(name, attributes))
            return !selfClosing;
        return !isVoid(name);
    }

    // Whether the start tag may make an SVG or MathML element named like one of the HTML
    // elements that steer tables and selects. gumbo 0.10 mistakes such an element for the HTML
    // one when it works out its mode or closes a select, and aborts on some such pages
    // ("<table><math><select><mi><select><caption>"): the tag is left out.
    bool makesForeignTablePart(std::string_view name, const Attributes& attributes) const
    {
        if (!isOneOf(name, {"select", "caption", "colgroup", "col", "tbody", "thead", "tfoot", "tr", "td", "th",
                            "template", "html", "frameset"}))
            return false;
        const Mode m = mode();
        return (m == Mode::Foreign && !leavesForeign(name, attributes))
            || (m == Mode::Unknown && !m_stack.empty() && m_stack.back().foreign);
    }

    enum class Answer { No, Yes, Unclear };

    // Whether the tokenizer reads "<![CDATA[" as a CDATA section: when the parser's current node
    // is an SVG or MathML element.
    Answer cdataAllowed() const
    {
        if (m_stack.empty() || (m_stack.back().certain && !m_stack.back().foreign) || !anyForeign())
            return Answer::No;
        return m_stack.back().certain && m_stack.back().foreign && topIsExact() ? Answer::Yes : Answer::Unclear;
    }

    // Whether the parser reads what follows this start tag as text up to the element's end tag
    // (<script>, <style>, <textarea>...): only where it takes the tag by the HTML rules (in SVG
    // and MathML they hold elements) and does not ignore it. In modes the bound does not follow
    // it is unclear.
    Answer holdsText(std::string_view name) const
    {
        if (!isRawText(name) && name != "plaintext")
            return Answer::No;
        switch (mode()) {
        case Mode::Foreign: return Answer::No;
        case Mode::Unknown: return Answer::Unclear;
        default: break;
        }
        const bool htmlRules = m_stack.empty() || !anyForeign()
            || (m_stack.back().certain && (!m_stack.back().foreign || integrationPoint(m_stack.back())));
        if (!htmlRules)
            return Answer::Unclear;
        if (mode() == Mode::Select)
            return name == "script" || name == "textarea" ? Answer::Yes : Answer::No;
        return Answer::Yes;
    }

private:
    enum class Mode { Head, Body, Table, TableBody, Row, Cell, Caption, ColumnGroup, Select, Foreign, Unknown, None };
    enum class Found { No, Yes, Unclear };

    // The insertion mode an HTML element sets, as the parser finds it going down the stack.
    static Mode modeOf(std::string_view name)
    {
        if (name == "select")
            return Mode::Select;
        if (name == "td" || name == "th")
            return Mode::Cell;
        if (name == "tr")
            return Mode::Row;
        if (isOneOf(name, {"tbody", "thead", "tfoot"}))
            return Mode::TableBody;
        if (name == "caption")
            return Mode::Caption;
        if (name == "colgroup")
            return Mode::ColumnGroup;
        if (name == "table")
            return Mode::Table;
        if (name == "head")
            return Mode::Head;
        if (name == "body" || name == "html")
            return Mode::Body;
        if (name == "template" || name == "frameset")
            return Mode::Unknown;
        return Mode::None;
    }

    struct Entry {
        std::string name;
        bool certain = true;
        bool foreign = false;      // an SVG or MathML element
        bool math = false;         // a MathML element
        bool htmlInside = false;   // MathML: an <annotation-xml> that may hold HTML
        // What the name makes it, worked out once (the searches down the stack ask often).
        bool special = false;
        bool endsScope = false;
        bool endsTableScope = false;
        bool marker = false;
        GumboTag tag = GUMBO_TAG_UNKNOWN; // the parser's number for the name (one for all it
                                          // does not know)
        bool unmatchable = false;  // SVG or MathML: its start tag came right after "</>", which the
                                   // parser takes into its text, so no end tag matches it
        bool formatting = false;
        bool inList = false;       // formatting: still in the list of active formatting elements
        std::size_t level = 0;     // formatting: the marker level it was opened in
        std::string identity;      // formatting: name and attributes as written
        std::size_t order = 0;     // formatting: its place in the list (a reopened one keeps it)
    };
    struct Ghost {
        std::string name;
        std::string identity;
        std::size_t order = 0;
    };
    // The formatting elements of one marker level in the parser's list: those closed (ghosts)
    // and, per identity, how many of the list's are alike.
    struct Level {
        std::vector<Ghost> ghosts;
        std::unordered_map<std::string, std::size_t> alike;
    };

    // ---- the stack ----

    void push(std::string_view name, bool certain, bool foreign = false, bool math = false)
    {
        Entry entry;
        entry.name = std::string(name);
        entry.certain = certain;
        entry.foreign = foreign;
        entry.math = math;
        entry.unmatchable = m_startGarbled;
        classify(entry);
        m_stack.push_back(std::move(entry));
        // gumbo 0.10 also takes an SVG or MathML element of such a name (<caption>, <td>...)
        // for one when it works out its mode again: the mode is unclear above it.
        if (modeOf(name) != Mode::None)
            m_modeSetters.push_back(m_stack.size() - 1);
        if (isMarker(name) && !foreign)
            m_levels.emplace_back();
    }

    void pushFormatting(std::string_view name, const Attributes& attributes)
    {
        std::string identity = std::string(name) + ' ' + std::string(attributes.written);
        const std::size_t level = m_levels.size() - 1;
        // Of three alike in the list, the parser drops the oldest when a fourth comes.
        Level& current = m_levels.back();
        std::size_t& alike = current.alike[identity];
        if (alike >= 3) {
            // The oldest is the one the list holds first: a ghost keeps the place of its element.
            auto& ghosts = current.ghosts;
            auto oldest = ghosts.end();
            for (auto g = ghosts.begin(); g != ghosts.end(); ++g)
                if (g->identity == identity && (oldest == ghosts.end() || g->order < oldest->order))
                    oldest = g;
            Entry* oldestOpen = nullptr;
            for (Entry& entry : m_stack) {
                if (entry.formatting && entry.inList && entry.level == level && entry.identity == identity) {
                    oldestOpen = &entry;
                    break;
                }
            }
            if (oldest != ghosts.end() && (!oldestOpen || oldest->order < oldestOpen->order)) {
                // A ghost the parser reopened leaves the list but stays open: it is counted on,
                // as a stray above the lowest place a ghost was reopened, until that is closed.
                ghosts.erase(oldest);
                --m_ghostCount;
                --alike;
                if (!m_reopened.empty()) {
                    ++m_reopened.front().strays;
                    ++m_strayCount;
                }
            } else if (oldestOpen) {
                oldestOpen->inList = false;
                --alike;
            }
        }
        ++alike;
        Entry entry;
        entry.name = std::string(name);
        entry.order = m_nextOrder++;
        entry.formatting = true;
        entry.inList = true;
        entry.level = level;
        entry.identity = std::move(identity);
        classify(entry);
        m_stack.push_back(std::move(entry));
    }

    static void classify(Entry& e)
    {
        e.tag = tagOf(e.name);
        if (e.foreign) {
            e.special = e.endsScope = foreignSpecial(e);
            return;
        }
        e.special = isSpecial(e.name);
        e.endsScope = isScopeBoundary(e.name);
        e.endsTableScope = isTableScopeBoundary(e.name);
        e.marker = isMarker(e.name);
    }

    void dropFromList(Entry& e)
    {
        if (!e.inList)
            return;
        e.inList = false;
        if (e.level < m_levels.size())
            --m_levels[e.level].alike[e.identity];
    }

    // Removes entry i and everything above it (the parser certainly does the same: entry i is
    // certain). Formatting elements among them stay in the list as ghosts.
    void popFrom(std::size_t i)
    {
        if (i >= m_stack.size())
            return;
        for (std::size_t k = m_stack.size(); k-- > i;) {
            const Entry& entry = m_stack[k];
            if (entry.formatting && entry.inList) {
                m_levels[std::min(entry.level, m_levels.size() - 1)].ghosts.push_back({entry.name, entry.identity, entry.order});
                ++m_ghostCount;
            }
        }
        m_stack.resize(i);
        while (!m_modeSetters.empty() && m_modeSetters.back() >= i)
            m_modeSetters.pop_back();
        while (!m_reopened.empty() && m_reopened.back().height > i) {
            m_strayCount -= m_reopened.back().strays;
            m_reopened.pop_back();
        }
    }

    // The parser cleared its list of formatting elements back to the last marker.
    void clearToMarker()
    {
        if (m_levels.size() == 1)
            return;
        m_ghostCount -= m_levels.back().ghosts.size();
        m_levels.pop_back();
    }

    // Entries from index k up turn uncertain.
    void unclearAbove(std::size_t k)
    {
        for (std::size_t i = k; i < m_stack.size(); ++i)
            m_stack[i].certain = false;
    }

    // The parser may reopen ghosts here: they would sit above today's entries.
    void reopenPoint()
    {
        if (m_levels.back().ghosts.empty())
            return;
        if (m_reopened.empty() || m_reopened.back().height < m_stack.size())
            m_reopened.push_back({m_stack.size(), 0});
    }

    // The parser's current node is certainly the top entry (no reopened element above it).
    bool topIsExact() const
    {
        return !m_stack.empty() && m_stack.back().certain
            && (m_reopened.empty() || m_reopened.back().height < m_stack.size());
    }

    bool anyForeign() const
    {
        return std::any_of(m_stack.begin(), m_stack.end(), [](const Entry& e) { return e.foreign; });
    }

    bool topIs(std::string_view name) const { return !m_stack.empty() && m_stack.back().name == name; }

    // Pops the top entry when it is certainly the parser's current node; else it turns uncertain.
    void popTopIf(std::string_view name)
    {
        if (!topIs(name))
            return;
        if (topIsExact())
            popFrom(m_stack.size() - 1);
        else
            unclearAbove(m_stack.size() - 1);
    }

    // The lowest index the parser's rules for a tag can reach: above the nearest certain scope
    // boundary; for the table's own tags above the nearest certain table; for a template's end,
    // anywhere.
    std::size_t scopeFloor() const
    {
        for (std::size_t i = m_stack.size(); i-- > 0;)
            if (m_stack[i].certain && !m_stack[i].foreign && m_stack[i].endsScope)
                return i + 1;
        return 0;
    }
    std::size_t tableFloor() const
    {
        for (std::size_t i = m_stack.size(); i-- > 0;)
            if (m_stack[i].certain && m_stack[i].endsTableScope)
                return i + 1;
        return 0;
    }
    std::size_t floorFor(std::string_view name) const
    {
        if (name == "template")
            return 0;
        if (isTablePart(name) || isOneOf(name, {"table", "select", "body", "html"}))
            return tableFloor();
        return scopeFloor();
    }

    // SVG and MathML elements are special, and end the scope, where HTML may be inside them.
    static bool foreignSpecial(const Entry& e)
    {
        return e.math ? isOneOf(e.name, {"mi", "mo", "mn", "ms", "mtext", "annotation-xml"})
                      : isOneOf(e.name, {"foreignobject", "desc", "title"});
    }
    // Those whose contents the parser reads as HTML.
    static bool integrationPoint(const Entry& e)
    {
        return e.foreign && foreignSpecial(e) && (e.name != "annotation-xml" || e.htmlInside);
    }
    static bool special(const Entry& e) { return e.special; }
    static bool endsScope(const Entry& e) { return e.endsScope; }

    // Searches the stack from the top for one of targets, stopping at the boundaries.
    Found find(Names names, bool (*boundary)(const Entry&), std::size_t& at) const
    {
        const TagSet targets(names);
        for (std::size_t i = m_stack.size(); i-- > 0;) {
            const Entry& entry = m_stack[i];
            if (entry.foreign) {
                if (foreignSpecial(entry))
                    return entry.certain ? Found::No : Found::Unclear;
                continue;
            }
            if (targets.has(entry.tag)) {
                at = i;
                return entry.certain ? Found::Yes : Found::Unclear;
            }
            if (boundary(entry))
                return entry.certain ? Found::No : Found::Unclear;
        }
        return Found::No;
    }
    static bool scopeBoundary(const Entry& e) { return e.endsScope; }
    static bool listItemBoundary(const Entry& e) { return e.endsScope || e.tag == GUMBO_TAG_OL || e.tag == GUMBO_TAG_UL; }
    static bool buttonBoundary(const Entry& e) { return e.endsScope || e.tag == GUMBO_TAG_BUTTON; }
    static bool tableBoundary(const Entry& e) { return e.endsTableScope; }

    // Closes through the nearest of targets in the scope the boundaries give, or leaves doubt
    // where the search was unclear; true when it closed.
    bool closeInScope(Names targets, bool (*boundary)(const Entry&))
    {
        std::size_t at = 0;
        const Found found = find(targets, boundary, at);
        if (found == Found::Yes) {
            popFrom(at);
            return true;
        }
        if (found == Found::Unclear)
            unclearAbove(boundary == tableBoundary ? tableFloor() : scopeFloor());
        return false;
    }

    void closeParagraph()
    {
        closeInScope({"p"}, buttonBoundary);
    }

    // Where the parser may or may not close an open paragraph: what it could close turns
    // uncertain.
    void paragraphMayClose()
    {
        std::size_t at = 0;
        const Found p = find({"p"}, buttonBoundary, at);
        if (p != Found::No)
            unclearAbove(std::max(scopeFloor(), p == Found::Yes ? at : 0));
    }

    // ---- insertion modes, as the nearest element that sets one tells ----

    Mode mode() const
    {
        if (!m_stack.empty() && m_stack.back().foreign) {
            if (!m_stack.back().certain)
                return Mode::Unknown;
            if (!integrationPoint(m_stack.back()))
                return Mode::Foreign;
        }
        if (m_modeSetters.empty())
            return Mode::Body;
        const Entry& setter = m_stack[m_modeSetters.back()];
        return setter.certain && !setter.foreign ? modeOf(setter.name) : Mode::Unknown;
    }

    std::size_t nearest(std::string_view name) const
    {
        for (std::size_t i = m_stack.size(); i-- > 0;)
            if (m_stack[i].name == name && !m_stack[i].foreign)
                return i;
        return kNone;
    }

    // In modes the bound does not follow (templates, framesets, doubtful modes): every element
    // stays, uncertain.
    void startUnknown(std::string_view name)
    {
        unclearAbove(floorFor(name));
        const bool foreign = !m_stack.empty() && m_stack.back().foreign;
        const bool math = foreign && m_stack.back().math;
        // In a table the parser adds the parts a cell, row or column needs around it.
        if (isOneOf(name, {"td", "th", "tr"}))
            push("tbody", false, foreign, math);
        if (name == "td" || name == "th")
            push("tr", false, foreign, math);
        if (name == "col")
            push("colgroup", false, foreign, math);
        push(name, false, foreign, math);
    }

    void startInHead(std::string_view name, const Attributes& attributes, bool selfClosing)
    {
        if (isOneOf(name, {"html", "head"}) || isVoid(name) || isRawText(name))
            return;
        if (name == "noscript") {
            if (!topIs("noscript"))
                push(name, true);
            return;
        }
        if (name == "template") {
            push(name, false);
            return;
        }
        popFrom(nearest("head"));
        startInBody(name, attributes, selfClosing);
    }

    void endInHead(std::string_view name)
    {
        if (name == "noscript")
            popTopIf("noscript");
        else if (name == "head" || isOneOf(name, {"body", "html", "br"}))
            popFrom(nearest("head"));
        if (name == "br")
            reopenPoint();
        else if (name == "template")
            unclearAbove(0);
    }

    void startInBody(std::string_view name, const Attributes& attributes, bool selfClosing)
    {
        if (!isOneOf(name, {"html", "head", "base", "basefont", "bgsound", "link", "meta", "title", "noscript",
                            "noframes", "style", "script", "template"}))
            m_bodyStarted = true;
        if (name == "html") {
            if (m_stack.empty())
                push(name, true);
            return;
        }
        if (name == "head" || name == "body") {
            if (m_stack.empty() && name == "body")
                push(name, true);
            else if (m_stack.size() == 1 && m_stack.front().name == "html" && (name == "body" || !m_bodyStarted))
                push(name, true);
            return;
        }
        if (isTablePart(name) || name == "frame")
            return; // not in a table: the parser leaves them out
        if (name == "frameset" || name == "template" || isOneOf(name, {"rb", "rtc", "rp", "rt"})) {
            startUnknown(name);
            return;
        }
        if (name == "svg" || name == "math") {
            reopenPoint();
            if (!selfClosing)
                push(name, true, true, name == "math");
            return;
        }
        if (name == "isindex") {
            // A small form of its own (a form, rules, a label and a field, all closed again),
            // unless a form is open; like a form it closes a paragraph.
            if (m_form == Form::None)
                closeParagraph();
            else if (m_form == Form::Unknown)
                paragraphMayClose();
            reopenPoint();
            return;
        }
        if (name == "form") {
            // Ignored while the parser remembers a form, before it would close a paragraph.
            if (m_form == Form::Open)
                return;
            if (m_form == Form::Unknown)
                paragraphMayClose();
            else
                closeParagraph();
            push(name, m_form == Form::None);
            m_form = m_form == Form::None ? Form::Open : Form::Unknown;
            return;
        }
        if (closesParagraph(name) && !isOneOf(name, {"li", "dd", "dt"}))
            closeParagraph(); // a list item closes the paragraph after its search, below
        if (isHeading(name)) {
            if (!m_stack.empty() && isHeading(m_stack.back().name)) {
                if (topIsExact())
                    popFrom(m_stack.size() - 1);
                else
                    unclearAbove(m_stack.size() - 1);
            }
        } else if (name == "li") {
            closeListItem({"li"});
        } else if (name == "dd" || name == "dt") {
            closeListItem({"dd", "dt"});
        } else if (name == "button") {
            closeInScope({"button"}, scopeBoundary);
        } else if (name == "a") {
            if (hasFormatting("a"))
                endFormatting("a");
        } else if (name == "nobr") {
            if (hasFormatting("nobr"))
                endFormatting("nobr");
        } else if (name == "table") {
            // Outside quirks mode a table closes an open paragraph: whether it does is left open.
            paragraphMayClose();
        } else if (isOneOf(name, {"option", "optgroup"})) {
            popTopIf("option");
        }
        if (reopensFormatting(name))
            reopenPoint();
        if (isVoid(name) || isRawText(name))
            return;
        if (isFormatting(name))
            pushFormatting(name, attributes);
        else
            push(name, name != "noscript" || m_bodyStarted); // in the implied head it ends with the next tag

    }

    // <li>, <dd>, <dt>: the parser closes the nearest item of the kind unless a special element
    // other than address, div and p comes first.
    void closeListItem(Names names)
    {
        const TagSet kinds(names);
        for (std::size_t i = m_stack.size(); i-- > 0;) {
            const Entry& entry = m_stack[i];
            if (!entry.foreign && kinds.has(entry.tag)) {
                if (entry.certain)
                    popFrom(i);
                else
                    unclearAbove(scopeFloor());
                break;
            }
            if (special(entry)
                && (entry.foreign || (entry.tag != GUMBO_TAG_ADDRESS && entry.tag != GUMBO_TAG_DIV && entry.tag != GUMBO_TAG_P))) {
                if (!entry.certain)
                    unclearAbove(scopeFloor());
                break;
            }
        }
        closeParagraph();
    }

    void endInBody(std::string_view name)
    {
        if (name == "br")
            reopenPoint(); // read as <br>
        if (isOneOf(name, {"body", "html", "br"}) || (isTablePart(name) && name != "table"))
            return;
        if (name == "p") {
            closeParagraph();
        } else if (name == "li") {
            closeInScope({"li"}, listItemBoundary);
        } else if (name == "dd" || name == "dt") {
            closeInScope({name}, scopeBoundary);
        } else if (isHeading(name)) {
            closeInScope({"h1", "h2", "h3", "h4", "h5", "h6"}, scopeBoundary);
        } else if (isBlockEnd(name)) {
            closeInScope({name}, scopeBoundary);
        } else if (name == "form") {
            // The parser removes the form it remembers, wherever it stands (it remembers none
            // after an end tag of a form, and ignores another form while it remembers one).
            const std::size_t form = nearest("form");
            if (m_form != Form::None && form != kNone) {
                if (m_form == Form::Open && form == m_stack.size() - 1 && topIsExact())
                    popFrom(form);
                else
                    unclearAbove(scopeFloor());
            }
            m_form = Form::None;
        } else if (isOneOf(name, {"applet", "marquee", "object"})) {
            // The parser searches these in table scope (past another applet, marquee or object).
            if (closeInScope({name}, tableBoundary))
                clearToMarker();
        } else if (name == "template") {
            const std::size_t t = nearest("template");
            if (t != kNone)
                unclearAbove(0);
        } else if (isFormatting(name)) {
            endFormatting(name);
        } else {
            endOther(name);
        }
    }

    // Any other end tag: the nearest element of the name, unless a special element comes first.
    void endOther(std::string_view name)
    {
        const GumboTag tag = tagOf(name);
        for (std::size_t i = m_stack.size(); i-- > 0;) {
            const Entry& entry = m_stack[i];
            // The parser tells end tags by the element they name, and names it does not know
            // all alike: an end tag of any such name closes the nearest such element.
            if (!entry.foreign && entry.tag == tag) {
                if (entry.certain)
                    popFrom(i);
                else
                    unclearAbove(scopeFloor());
                return;
            }
            if (special(entry)) {
                if (!entry.certain)
                    unclearAbove(scopeFloor());
                m_endIgnored = entry.certain && certainFrom(i);
                return;
            }
        }
        m_endIgnored = certainFrom(0);
    }

    bool certainFrom(std::size_t i) const
    {
        return std::all_of(m_stack.begin() + std::ptrdiff_t(i), m_stack.end(), [](const Entry& e) { return e.certain; });
    }

    bool hasFormatting(std::string_view name) const
    {
        for (const Ghost& ghost : m_levels.back().ghosts)
            if (ghost.name == name)
                return true;
        return formattingEntry(name) != kNone;
    }

    // The newest formatting entry of the name above the last marker element.
    std::size_t formattingEntry(std::string_view name) const
    {
        for (std::size_t i = m_stack.size(); i-- > 0;) {
            if (m_stack[i].name == name && m_stack[i].formatting)
                return i;
            if (m_stack[i].certain && m_stack[i].marker)
                return kNone;
        }
        return kNone;
    }

    // The end of a formatting element. The parser's adoption agency moves and closes elements
    // above it when a special element is open inside it, or may pick an element it reopened: the
    // bound then only takes it as closed when nothing open inside could be special, and keeps all
    // above it, uncertain.
    void endFormatting(std::string_view name)
    {
        auto& ghosts = m_levels.back().ghosts;
        const auto ghost = std::find_if(ghosts.begin(), ghosts.end(), [&](const Ghost& g) { return g.name == name; });
        const std::size_t entry = formattingEntry(name);
        if (ghost == ghosts.end() && entry == kNone)
            return; // not in the list: the parser finds nothing to close before a special element
        if (ghost == ghosts.end()) {
            Entry& e = m_stack[entry];
            bool plain = e.certain && e.inList;
            for (std::size_t i = entry + 1; plain && i < m_stack.size(); ++i)
                plain = !special(m_stack[i]) && !m_stack[i].foreign;
            if (plain) {
                dropFromList(e);
                popFrom(entry);
                return;
            }
        }
        // Where the parser's element may stand: the entry, or above any place a ghost was reopened.
        std::size_t lowest = entry;
        if (ghost != ghosts.end() && !m_reopened.empty())
            lowest = std::min(lowest, m_reopened.front().height);
        if (lowest != kNone)
            unclearAbove(std::max(scopeFloor(), lowest));
        // The parser drops one element of the name from its list, unless it is out of scope or
        // eight special elements let a copy of it stay.
        const std::size_t from = lowest == kNone ? m_stack.size() : lowest;
        std::size_t specials = 0;
        bool inScope = true;
        for (std::size_t i = from; i < m_stack.size(); ++i) {
            specials += special(m_stack[i]) || m_stack[i].foreign;
            inScope = inScope && !endsScope(m_stack[i]);
        }
        if (!inScope || specials >= 8)
            return;
        if (ghost != ghosts.end()) {
            --m_levels.back().alike[ghost->identity];
            ghosts.erase(ghost);
            --m_ghostCount;
        } else {
            dropFromList(m_stack[entry]);
        }
    }

    // ---- tables ----

    std::size_t nearestTablePart(Names names) const
    {
        for (std::size_t i = m_stack.size(); i-- > 0;) {
            if (m_stack[i].foreign)
                continue;
            if (isOneOf(m_stack[i].name, names))
                return i;
            if (m_stack[i].endsTableScope)
                return kNone;
        }
        return kNone;
    }

    // Pops everything above the nearest of names (a certain one: the mode says so).
    void clearBackTo(Names names)
    {
        const std::size_t i = nearestTablePart(names);
        if (i != kNone)
            popFrom(i + 1);
    }

    void startInTable(std::string_view name, const Attributes& attributes, bool selfClosing)
    {
        if (name == "caption") {
            clearBackTo({"table"});
            push(name, true);
        } else if (name == "colgroup" || name == "col") {
            clearBackTo({"table"});
            push("colgroup", true);
        } else if (isOneOf(name, {"tbody", "thead", "tfoot"})) {
            clearBackTo({"table"});
            push(name, true);
        } else if (isOneOf(name, {"td", "th", "tr"})) {
            clearBackTo({"table"});
            push("tbody", true);
            startInTableBody(name, attributes, selfClosing);
        } else if (name == "table") {
            popFrom(nearest("table"));
            start(name, attributes, selfClosing);
        } else if (isOneOf(name, {"style", "script", "form"})) {
            if (name == "form" && m_form == Form::None)
                m_form = Form::Unknown;
        } else if (name == "template") {
            startUnknown(name);
        } else {
            // Placed before the table, by the rules of the body: also a void element (<hr>,
            // <isindex> close a paragraph) or a raw-text one.
            startInBody(name, attributes, selfClosing);
        }
    }

    void endInTable(std::string_view name)
    {
        if (name == "table")
            popFrom(nearest("table"));
        else if (name == "template")
            unclearAbove(0);
        else if (!isTablePart(name) && !isOneOf(name, {"body", "html"}))
            endInBody(name);
    }

    void startInTableBody(std::string_view name, const Attributes& attributes, bool selfClosing)
    {
        if (name == "tr") {
            clearBackTo({"tbody", "thead", "tfoot"});
            push(name, true);
        } else if (name == "td" || name == "th") {
            clearBackTo({"tbody", "thead", "tfoot"});
            push("tr", true);
            push(name, true);
        } else if (isOneOf(name, {"caption", "col", "colgroup", "tbody", "tfoot", "thead", "table"})) {
            popFrom(nearestTablePart({"tbody", "thead", "tfoot"}));
            start(name, attributes, selfClosing);
        } else {
            startInTable(name, attributes, selfClosing);
        }
    }

    void endInTableBody(std::string_view name)
    {
        if (isOneOf(name, {"tbody", "tfoot", "thead"})) {
            const std::size_t i = nearestTablePart({name});
            if (i != kNone)
                popFrom(i);
        } else if (name == "table") {
            popFrom(nearest("table"));
        } else if (!isTablePart(name) && !isOneOf(name, {"body", "html"})) {
            endInTable(name);
        }
    }

    void startInRow(std::string_view name, const Attributes& attributes, bool selfClosing)
    {
        if (name == "td" || name == "th") {
            clearBackTo({"tr"});
            push(name, true);
        } else if (isOneOf(name, {"caption", "col", "colgroup", "tbody", "tfoot", "thead", "tr", "table"})) {
            popFrom(nearestTablePart({"tr"}));
            start(name, attributes, selfClosing);
        } else {
            startInTable(name, attributes, selfClosing);
        }
    }

    void endInRow(std::string_view name)
    {
        if (name == "tr") {
            popFrom(nearestTablePart({"tr"}));
        } else if (isOneOf(name, {"table", "tbody", "tfoot", "thead"})) {
            if (nearestTablePart({name}) == kNone)
                return;
            popFrom(nearestTablePart({"tr"}));
            end(name);
        } else if (!isTablePart(name) && !isOneOf(name, {"body", "html"})) {
            endInTable(name);
        }
    }

    // Closes the cell whose mode this is; false when that is not certain (doubt is left).
    bool closeCell()
    {
        const std::size_t cell = nearestTablePart({"td", "th"});
        if (cell == kNone || !m_stack[cell].certain) {
            unclearAbove(tableFloor());
            return false;
        }
        popFrom(cell);
        clearToMarker();
        return true;
    }

    void startInCell(std::string_view name, const Attributes& attributes, bool selfClosing)
    {
        if (isTablePart(name)) {
            if (closeCell())
                start(name, attributes, selfClosing);
            else if (!isVoid(name))
                push(name, false);
            return;
        }
        startInBody(name, attributes, selfClosing);
    }

    void endInCell(std::string_view name)
    {
        if (name == "td" || name == "th") {
            if (nearestTablePart({name}) != kNone)
                closeCell();
        } else if (isOneOf(name, {"table", "tbody", "tfoot", "thead", "tr"})) {
            if (nearestTablePart({name}) != kNone && closeCell())
                end(name);
        } else if (!isOneOf(name, {"body", "caption", "col", "colgroup", "html"})) {
            endInBody(name);
        }
    }

    void startInCaption(std::string_view name, const Attributes& attributes, bool selfClosing)
    {
        if (isTablePart(name)) {
            popFrom(nearest("caption"));
            clearToMarker();
            start(name, attributes, selfClosing);
            return;
        }
        startInBody(name, attributes, selfClosing);
    }

    void endInCaption(std::string_view name)
    {
        if (name == "caption" || name == "table") {
            popFrom(nearest("caption"));
            clearToMarker();
            if (name == "table")
                end(name);
        } else if (!isTablePart(name) && !isOneOf(name, {"body", "html"})) {
            endInBody(name);
        }
    }

    void startInColumnGroup(std::string_view name, const Attributes& attributes, bool selfClosing)
    {
        if (name == "col")
            return;
        if (name == "template") {
            startUnknown(name);
            return;
        }
        popTopIf("colgroup");
        if (topIs("colgroup"))
            startUnknown(name);
        else
            start(name, attributes, selfClosing);
    }

    void endInColumnGroup(std::string_view name)
    {
        if (name == "col")
            return;
        popTopIf("colgroup");
        if (name != "colgroup" && !topIs("colgroup"))
            end(name);
    }

    // ---- select ----

    void startInSelect(std::string_view name, const Attributes& attributes, bool selfClosing)
    {
        const std::size_t select = nearest("select");
        if (name == "option") {
            popTopIf("option");
            push(name, true);
        } else if (name == "optgroup") {
            popTopIf("option");
            popTopIf("optgroup");
            push(name, true);
        } else if (isOneOf(name, {"select", "input", "keygen", "textarea"})) {
            popFrom(select);
            if (name != "select")
                start(name, attributes, selfClosing);
        } else if (endsSelectInTable(name)) {
            leaveSelectForTable(select, [&] { start(name, attributes, selfClosing); });
        } else if (name == "template") {
            startUnknown(name);
        }
    }

    void endInSelect(std::string_view name)
    {
        const std::size_t select = nearest("select");
        if (name == "optgroup") {
            if (topIs("option") && m_stack.size() >= 2 && m_stack[m_stack.size() - 2].name == "optgroup")
                popTopIf("option");
            popTopIf("optgroup");
        } else if (name == "option") {
            popTopIf("option");
        } else if (name == "select") {
            popFrom(select);
        } else if (endsSelectInTable(name)) {
            if (nearestTablePart({name}) != kNone)
                leaveSelectForTable(select, [&] { end(name); });
        } else if (name == "template") {
            unclearAbove(0);
        }
    }

    // The table's tags that end a select in a table (not <col> and <colgroup>: the select
    // ignores them).
    static bool endsSelectInTable(std::string_view name)
    {
        return isOneOf(name, {"caption", "table", "tbody", "tfoot", "thead", "tr", "td", "th"});
    }

    // A table's tag inside a select in a table ends the select first.
    template <typename Then>
    void leaveSelectForTable(std::size_t select, Then then)
    {
        for (std::size_t i = select; i-- > 0;) {
            const Entry& entry = m_stack[i];
            if (!entry.certain && (entry.name == "table" || entry.name == "template")) {
                unclearAbove(tableFloor());
                return;
            }
            if (entry.name == "template")
                return;
            if (entry.name == "table") {
                popFrom(select);
                then();
                return;
            }
        }
    }

    // ---- SVG and MathML ----

    // The lowest entry of the SVG or MathML elements on top.
    std::size_t foreignRoot() const
    {
        std::size_t root = m_stack.size();
        while (root > 0 && m_stack[root - 1].foreign)
            --root;
        return root;
    }

    void startInForeign(std::string_view name, const Attributes& attributes, bool selfClosing)
    {
        if (!leavesForeign(name, attributes)) {
            if (selfClosing)
                return;
            const Entry& top = m_stack.back();
            const bool math = top.math && !(name == "svg" && top.name == "annotation-xml");
            push(name, true, true, math);
            if (math && name == "annotation-xml" && hasAttribute(attributes, {"encoding"})) {
                m_stack.back().htmlInside = true; // as the encoding says: unknown here
                m_stack.back().certain = false;
            }
            return;
        }
        // The parser closes the SVG and MathML elements down to an HTML element or to one whose
        // contents are HTML, and reads the tag as HTML there.
        const std::size_t root = foreignRoot();
        std::size_t stop = root;
        bool certain = true;
        for (std::size_t i = m_stack.size(); i-- > root;) {
            certain = certain && m_stack[i].certain;
            if (integrationPoint(m_stack[i])) {
                stop = i + 1;
                break;
            }
        }
        if (!certain) {
            unclearAbove(root);
            startUnknown(name);
            return;
        }
        popFrom(stop);
        start(name, attributes, selfClosing);
    }

    // The parser closes the nearest SVG or MathML element of the name; reaching an HTML element
    // first, it reads the end tag as HTML.
    void endInForeign(std::string_view name)
    {
        const std::size_t root = foreignRoot();
        for (std::size_t i = m_stack.size(); m_bareEnd && i-- > root;) {
            if (m_stack[i].name == name && !m_stack[i].unmatchable) {
                if (m_stack[i].certain)
                    popFrom(i);
                else
                    unclearAbove(floorFor(name));
                return;
            }
        }
        unclearAbove(floorFor(name));
    }

    enum class Form { None, Open, Unknown };

    std::size_t m_nextOrder = 0;
    bool m_bareEnd = true;
    bool m_endIgnored = false;
    bool m_startGarbled = false;
    bool m_bodyStarted = false; // a tag that only the body holds came (else the head may be open)

    std::vector<Entry> m_stack;
    std::vector<Level> m_levels{1}; // per marker level, the last is current
    std::vector<std::size_t> m_modeSetters; // indices of the entries that set a mode
    std::size_t m_ghostCount = 0;
    // Stack heights where ghosts may have been reopened, each with the reopened elements that
    // have left the list since (they stay open until the parser closes what holds them).
    struct Reopened {
        std::size_t height;
        std::size_t strays;
    };
    std::vector<Reopened> m_reopened;
    std::size_t m_strayCount = 0;
    Form m_form = Form::None;
};

} // namespace

bool HtmlNestingLimit::cut(std::string_view html, std::size_t maxDepth, std::string& out)
{
    using Answer = OpenElements::Answer;
    OpenElements open;
    std::size_t dropped = 0; // open start tags left out
    std::size_t copied = 0;  // html[0, copied) is in out
    bool cutAny = false;
    auto leaveOut = [&](std::size_t begin, std::size_t end) {
        if (!cutAny)
            out.clear();
        cutAny = true;
        out.append(html.substr(copied, begin - copied));
        // A '<' of the text before stays text (with the tag, it would open one after it).
        if (!out.empty() && out.back() == '<') {
            out.pop_back();
            out += "&lt;";
        }
        copied = end;
    };

    HtmlTagReader reader(html);
    HtmlTagReader::Token token;
    bool rawTextEnd = false; // the next tag is the end tag of a raw-text element
    while (reader.next(token)) {
        if (token.textBefore)
            open.text(!token.wordsBefore);
        if (token.kind == HtmlTagReader::Kind::CdataOpener) {
            switch (open.cdataAllowed()) {
            case Answer::Yes: reader.passCdata(); break;
            case Answer::No: reader.passBogusComment(); break;
            case Answer::Unclear: leaveOut(token.begin, token.end); break; // its contents are read as markup
            }
            continue;
        }
        const std::string& name = token.name;
        if (std::exchange(rawTextEnd, false) && token.kind == HtmlTagReader::Kind::EndTag)
            continue; // the raw-text element's own end tag closes just the element
        if (token.kind == HtmlTagReader::Kind::EndTag) {
            if (dropped > 0 && !isVoid(name)) {
                --dropped;
                leaveOut(token.begin, token.end);
            } else {
                open.endTag(name, token.bare);
                // Deep in the page, an end tag that closes nothing is left out: the parser would
                // search all the open elements for it (1 MB of them below 510 elements: 0.8 s).
                if (open.endIgnored() && 2 * open.depth() >= maxDepth)
                    leaveOut(token.begin, token.end);
            }
            continue;
        }
        const Attributes attributes{token.attributes, token.attributeNames};
        if (open.makesForeignTablePart(name, attributes)) {
            leaveOut(token.begin, token.end);
            continue;
        }
        const Answer rawText = open.holdsText(name);
        if (rawText == Answer::Unclear) {
            // Whether the tokenizer reads on as text or as markup is not known here: without the
            // tag, it certainly reads markup, as the bound does.
            leaveOut(token.begin, token.end);
            continue;
        }
        // Elements that hold no elements (void and raw-text ones) are always kept; any other
        // start tag is left out beyond the limit, and so is everything inside it.
        if (open.opensElement(name, attributes, token.selfClosing) && rawText == Answer::No
            && (dropped > 0 || open.depth() >= maxDepth)) {
            ++dropped;
            leaveOut(token.begin, token.end);
            continue;
        }
        open.startTag(name, attributes, token.selfClosing, token.afterEmptyEndTag);
        if (rawText == Answer::Yes) {
            if (name == "plaintext")
                break;
            reader.passText(name);
            rawTextEnd = true;
        }
    }
    if (cutAny)
        out.append(html.substr(copied));
    return cutAny;
}
