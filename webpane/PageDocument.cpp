#include "PageDocument.h"

#include "HtmlTagReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <deque>

namespace {

bool isOneOf(const std::string& tag, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return tag == n; });
}

bool isVoidElement(const std::string& tag)
{
    return isOneOf(tag, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
                         "param", "source", "track", "wbr"});
}

bool isBlockElement(const std::string& tag)
{
    return isOneOf(tag, {"address", "article", "aside", "blockquote", "body", "caption", "center",
                         "dd", "div", "dl", "dt", "fieldset", "figcaption", "figure", "footer",
                         "form", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hr", "html", "li",
                         "main", "nav", "ol", "p", "pre", "section", "table", "tbody", "tfoot",
                         "thead", "tr", "ul", "legend", "details", "summary", "menu", "option",
                         "optgroup"});
}

// Elements whose contents are not part of the page's visible text.
bool isHiddenContent(const std::string& tag)
{
    return isOneOf(tag, {"head", "script", "style", "template", "title", "noframes"});
}

bool isRawTextElement(const std::string& tag)
{
    return isOneOf(tag, {"script", "style", "xmp", "iframe", "noembed", "noframes", "plaintext"});
}

bool isPreformatting(const std::string& tag)
{
    return tag == "pre" || tag == "textarea";
}

// Elements whose own text is their plain text content.
bool isPlainTextElement(const std::string& tag)
{
    return isOneOf(tag, {"title", "script", "style", "template"});
}

bool equalsWithoutCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The attribute "hidden", or "display: none" as the last display declaration of the inline style.
bool isHiddenElement(const PageNode& element)
{
    if (element.attribute("hidden"))
        return true;
    const std::string* style = element.attribute("style");
    if (!style)
        return false;
    bool hidden = false;
    std::string_view rest(*style);
    while (!rest.empty()) {
        const std::size_t semicolon = rest.find(';');
        const std::string_view declaration = rest.substr(0, semicolon);
        rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
        const std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos || !equalsWithoutCase(HtmlTagReader::trimmed(declaration.substr(0, colon)), "display"))
            continue;
        std::string_view value = HtmlTagReader::trimmed(declaration.substr(colon + 1));
        value = value.substr(0, std::min(value.find('!'), value.size()));
        hidden = equalsWithoutCase(HtmlTagReader::trimmed(value), "none");
    }
    return hidden;
}

// Builds the text of one walk (see the rule in the header). Each output character remembers
// whether it came from preformatted text, which trimming leaves alone.
class TextBuilder {
public:
    void text(const std::string& s, bool preformatted)
    {
        for (char c : s) {
            if (preformatted) {
                flushBreak();
                m_pendingSpace = false;
                append(c == '\r' ? '\n' : c, true);
            } else if (HtmlTagReader::isSpace(c)) {
                if (!m_out.empty() && !endsWithBreak() && !m_pendingBreak)
                    m_pendingSpace = true;
            } else {
                flushBreak();
                if (m_pendingSpace)
                    append(' ', false);
                m_pendingSpace = false;
                append(c, false);
            }
        }
    }
    void blockBoundary()
    {
        m_pendingBreak = true;
        m_pendingSpace = false;
    }
    void lineBreak()
    {
        flushBreak();
        m_pendingSpace = false;
        append('\n', false);
    }
    // A table row starts on a line of its own, also when its first cell is empty.
    void rowStart()
    {
        m_pendingBreak = true;
        flushBreak();
        m_pendingSpace = false;
    }
    void cellSeparator()
    {
        m_pendingSpace = false;
        m_pendingBreak = false;
        append('\t', false);
    }
    std::size_t size() const { return m_out.size(); }
    const std::string& out() const { return m_out; }
    // [begin, end) without the white space around it that did not come from preformatted text.
    std::pair<std::size_t, std::size_t> trim(std::size_t begin, std::size_t end) const
    {
        while (begin < end && HtmlTagReader::isSpace(m_out[begin]) && !m_preformatted[begin])
            ++begin;
        while (end > begin && HtmlTagReader::isSpace(m_out[end - 1]) && !m_preformatted[end - 1])
            --end;
        return {begin, end};
    }

private:
    void append(char c, bool preformatted)
    {
        m_out += c;
        m_preformatted.push_back(preformatted);
    }
    bool endsWithBreak() const { return m_out.back() == '\n' || m_out.back() == '\t'; }
    void flushBreak()
    {
        if (m_pendingBreak && !m_out.empty() && m_out.back() != '\n') {
            append('\n', false);
            m_pendingSpace = false;
        }
        m_pendingBreak = false;
    }

    std::string m_out;
    std::vector<bool> m_preformatted;
    bool m_pendingBreak = false;
    bool m_pendingSpace = false;
};

void plainText(const PageNode& node, std::string& out)
{
    for (const auto& child : node.children) {
        if (child->kind == PageNode::Kind::Text)
            out += child->text;
        else if (child->isElement())
            plainText(*child, out);
    }
}

// The plain text of hidden plain-text elements (title, script, style, template) and of what they
// hold, each text node once. Such an element's own text is a stretch of it: the text nodes
// inside an element follow each other in document order, so a plain-text element nested in
// another one takes a part of the outer one's stretch instead of collecting its subtree again.
// The stretches of <script>, <style> and <template> are kept as written (CR as LF); a <title>'s
// white space collapses, taken from one collapsed copy of the store (collapsed()).
class PlainTexts {
public:
    void append(const std::string& text)
    {
        for (char c : text)
            m_store += c == '\r' ? '\n' : c;
    }
    std::size_t size() const { return m_store.size(); }
    const std::string& store() const { return m_store; }

    // [begin, end) of the store without the white space at both ends.
    std::pair<std::size_t, std::size_t> kept(std::size_t begin, std::size_t end) const
    {
        while (begin < end && HtmlTagReader::isSpace(m_store[begin]))
            ++begin;
        while (end > begin && HtmlTagReader::isSpace(m_store[end - 1]))
            --end;
        return {begin, end};
    }

    // The store with its white space collapsed as a text outside <pre> collapses (runs to one
    // blank, none at the ends), and for each stretch [begin, end) of the store (begins in
    // ascending order) the stretch's own collapsed text as a part of it: a stretch's words are
    // the collapsed store's between its first and its last letter.
    std::string collapsed(const std::vector<std::pair<std::size_t, std::size_t>>& stretches,
                          std::vector<std::pair<std::size_t, std::size_t>>& parts) const
    {
        parts.assign(stretches.size(), {0, 0});
        std::vector<std::pair<std::size_t, std::size_t>> ends; // end, stretch
        ends.reserve(stretches.size());
        for (std::size_t k = 0; k < stretches.size(); ++k)
            ends.emplace_back(stretches[k].second, k);
        std::sort(ends.begin(), ends.end());
        std::string out;
        std::size_t begun = 0;   // stretches whose begin was passed
        std::size_t placed = 0;  // of those, the ones whose first letter was met
        std::size_t ended = 0;
        bool pendingBlank = false;
        for (std::size_t i = 0;; ++i) {
            for (; ended < ends.size() && ends[ended].first <= i; ++ended)
                parts[ends[ended].second].second = out.size();
            for (; begun < stretches.size() && stretches[begun].first <= i; ++begun) {
            }
            if (i == m_store.size())
                break;
            const char c = m_store[i];
            if (HtmlTagReader::isSpace(c)) {
                pendingBlank = !out.empty();
                continue;
            }
            if (pendingBlank)
                out += ' ';
            pendingBlank = false;
            for (; placed < begun; ++placed)
                parts[placed].first = out.size();
            out += c;
        }
        for (; placed < stretches.size(); ++placed)
            parts[placed].first = out.size();
        for (auto& part : parts)
            part.second = std::max(part.first, part.second);
        return out;
    }

private:
    std::string m_store;
};

// The inner texts of a subtree in one walk, each text node written once: an element's text is
// what the walk wrote while inside it, trimmed. Elements whose contents are no page text (head,
// script, template...) are walked on their own, so what they hold does not reach the text
// around them. The depth of the tree is bounded (kMaxDepth), so the walk may recurse.
class TextWalk {
public:
    // Walks element and everything inside it; preformatted and hidden tell what the elements
    // around it make of it.
    void root(const PageNode& element, bool preformatted, bool hidden)
    {
        if (hidden || isHiddenElement(element)) {
            skip(element);
            return;
        }
        if (isPlainTextElement(element.tag)) {
            // Its own text is the stretch of plain text its subtree writes while walked.
            const std::size_t index = m_spans.size();
            const Source source = element.tag == "title" ? Source::Title : Source::Plain;
            m_spans.push_back({source, m_plain.size(), 0});
            ++m_insidePlain;
            walkChildren(element, newContext(), preformatted || isPreformatting(element.tag));
            --m_insidePlain;
            m_spans[index].end = m_plain.size();
            return;
        }
        visit(element, newContext(), preformatted || isPreformatting(element.tag));
    }

    PageDocument::ElementTexts finish()
    {
        PageDocument::ElementTexts texts;
        std::vector<std::size_t> base;
        for (const TextBuilder& builder : m_builders) {
            base.push_back(texts.store.size());
            texts.store += builder.out();
        }
        const std::size_t plainBase = texts.store.size();
        texts.store += m_plain.store();
        std::vector<std::pair<std::size_t, std::size_t>> titles;
        for (const Span& span : m_spans)
            if (span.source == Source::Title)
                titles.emplace_back(span.context, span.end);
        std::vector<std::pair<std::size_t, std::size_t>> titleParts;
        const std::size_t titleBase = texts.store.size();
        if (!titles.empty())
            texts.store += m_plain.collapsed(titles, titleParts);

        texts.spans.reserve(m_spans.size());
        std::size_t title = 0;
        for (const Span& span : m_spans) {
            switch (span.source) {
            case Source::None:
                texts.spans.emplace_back(0, 0);
                break;
            case Source::Plain: {
                const auto [begin, end] = m_plain.kept(span.context, span.end);
                texts.spans.emplace_back(plainBase + begin, end - begin);
                break;
            }
            case Source::Title: {
                const auto [begin, end] = titleParts[title++];
                texts.spans.emplace_back(titleBase + begin, end - begin);
                break;
            }
            case Source::Builder: {
                const auto [begin, end] = m_builders[span.context].trim(span.begin, span.end);
                texts.spans.emplace_back(base[span.context] + begin, end - begin);
                break;
            }
            }
        }
        return texts;
    }

private:
    // Where an element's text lies: nowhere (not shown), in a builder's text, in the plain text
    // as written or collapsed (a title).
    enum class Source { None, Builder, Plain, Title };
    struct Span {
        Source source;
        std::size_t context; // Builder: the builder; Plain, Title: the begin in the plain text
        std::size_t begin;
        std::size_t end;
        Span(Source s, std::size_t b, std::size_t e) : source(s), context(b), begin(b), end(e) {}
        Span(std::size_t c, std::size_t b, std::size_t e) : source(Source::Builder), context(c), begin(b), end(e) {}
    };

    std::size_t newContext()
    {
        m_builders.emplace_back();
        return m_builders.size() - 1;
    }

    void visit(const PageNode& element, std::size_t context, bool preformatted)
    {
        const std::size_t index = m_spans.size();
        m_spans.push_back(Span(context, m_builders[context].size(), 0));
        walkChildren(element, context, preformatted);
        m_spans[index].end = m_builders[context].size();
    }

    void addPlain(const std::string& text)
    {
        if (m_insidePlain > 0)
            m_plain.append(text);
    }

    void walkChildren(const PageNode& node, std::size_t context, bool preformatted)
    {
        bool cellSeen = false;
        for (const auto& child : node.children) {
            TextBuilder& builder = m_builders[context];
            if (child->kind == PageNode::Kind::Text) {
                builder.text(child->text, preformatted);
                addPlain(child->text);
                continue;
            }
            if (!child->isElement())
                continue;
            if (isHiddenElement(*child)) {
                skip(*child);
                continue;
            }
            if (isHiddenContent(child->tag)) {
                root(*child, preformatted, false);
                continue;
            }
            const std::string& tag = child->tag;
            if (tag == "br")
                builder.lineBreak();
            if (tag == "tr")
                builder.rowStart();
            if (tag == "td" || tag == "th") {
                if (cellSeen)
                    builder.cellSeparator();
                cellSeen = true;
            }
            const bool block = isBlockElement(tag);
            if (block)
                builder.blockBoundary();
            visit(*child, context, preformatted || isPreformatting(tag));
            if (block)
                m_builders[context].blockBoundary();
        }
    }

    // An element not shown, with everything inside it: empty texts. What it holds is still part
    // of the plain text of a plain-text element around it.
    void skip(const PageNode& element)
    {
        m_spans.push_back(Span(Source::None, 0, 0));
        for (const auto& child : element.children) {
            if (child->kind == PageNode::Kind::Text)
                addPlain(child->text);
            else if (child->isElement())
                skip(*child);
        }
    }

    std::deque<TextBuilder> m_builders;
    std::vector<Span> m_spans;
    PlainTexts m_plain;
    std::size_t m_insidePlain = 0; // plain-text elements around the walk's place
};

enum class Escape { Text, Attribute };

// A text, or a quoted attribute value as pages write it.
void escapeInto(std::string& out, const std::string& text, Escape escape)
{
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += escape == Escape::Attribute ? "<" : "&lt;"; break;
        case '>': out += escape == Escape::Attribute ? ">" : "&gt;"; break;
        case '"': out += escape == Escape::Text ? "\"" : "&quot;"; break;
        default: out += c;
        }
    }
}

void appendAttribute(std::string& out, const std::string& name, const std::string& value, Escape escape)
{
    out += ' ';
    out += name;
    out += "=\"";
    escapeInto(out, value, escape);
    out += '"';
}

void serialize(const PageNode& node, std::string& out)
{
    switch (node.kind) {
    case PageNode::Kind::Text:
        if (node.parent && isRawTextElement(node.parent->tag))
            out += node.text;
        else
            escapeInto(out, node.text, Escape::Text);
        return;
    case PageNode::Kind::Comment:
        out += "<!--" + node.text + "-->";
        return;
    case PageNode::Kind::Doctype:
        out += "<!DOCTYPE " + node.text + ">";
        return;
    case PageNode::Kind::Element:
        break;
    }
    out += '<';
    out += node.tag;
    for (const auto& [name, value] : node.attributes)
        appendAttribute(out, name, value, Escape::Attribute);
    out += '>';
    if (isVoidElement(node.tag))
        return;
    for (const auto& child : node.children)
        serialize(*child, out);
    out += "</" + node.tag + ">";
}

} // namespace

PageDocument::PageDocument() = default;
PageDocument::~PageDocument() = default;
PageDocument::PageDocument(PageDocument&&) noexcept = default;
PageDocument& PageDocument::operator=(PageDocument&&) noexcept = default;

PageDocument::PageDocument(std::unique_ptr<PageNode> document) : m_document(std::move(document))
{
    if (m_document)
        collectElements(m_document.get());
}

void PageDocument::refreshElements()
{
    m_elements.clear();
    if (m_document)
        collectElements(m_document.get());
}

void PageDocument::collectElements(PageNode* node)
{
    for (const auto& child : node->children) {
        if (child->isElement()) {
            m_elements.push_back(child.get());
            collectElements(child.get());
        }
    }
}

std::string PageDocument::title() const
{
    for (const PageNode* element : m_elements) {
        if (element->tag == "title")
            return innerText(*element);
    }
    return {};
}

std::string PageDocument::innerText(const PageNode& element)
{
    bool preformatted = false;
    bool hidden = false;
    for (const PageNode* above = element.parent; above; above = above->parent) {
        if (!above->isElement())
            continue;
        preformatted = preformatted || isPreformatting(above->tag);
        hidden = hidden || isHiddenElement(*above);
    }
    TextWalk walk;
    walk.root(element, preformatted, hidden);
    const ElementTexts texts = walk.finish();
    return std::string(texts.text(0));
}

PageDocument::ElementTexts PageDocument::innerTexts() const
{
    TextWalk walk;
    if (m_document)
        for (const auto& child : m_document->children)
            if (child->isElement())
                walk.root(*child, false, false);
    return walk.finish();
}

std::string PageDocument::outerHtml(const PageNode& node)
{
    std::string out;
    serialize(node, out);
    return out;
}

std::string PageDocument::html() const
{
    std::string out;
    if (!m_document)
        return out;
    for (const auto& child : m_document->children) {
        serialize(*child, out);
        if (child->kind == PageNode::Kind::Doctype)
            out += "\n";
    }
    return out;
}

bool PageDocument::setInnerText(PageNode& element, const std::string& text)
{
    if (isVoidElement(element.tag)
        || isOneOf(element.tag, {"html", "head", "table", "thead", "tbody", "tfoot", "tr", "colgroup",
                                  "frameset", "select"}))
        return false;
    element.children.clear();
    auto node = std::make_unique<PageNode>();
    node->kind = PageNode::Kind::Text;
    node->text = text;
    element.appendChild(std::move(node));
    return true;
}

void PageDocument::setClassName(PageNode& element, const std::string& className)
{
    element.setAttribute("class", className);
}
