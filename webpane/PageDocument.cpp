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

// The inner texts of a subtree in one walk: an element's text is what the walk wrote while
// inside it, trimmed. Elements whose contents are no page text (head, script, template...)
// are walked on their own, so what they hold does not reach the text around them. The depth of
// the tree is bounded (kMaxDepth), so the walk may recurse.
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
        const std::size_t context = newContext();
        if (isPlainTextElement(element.tag)) {
            std::string raw;
            plainText(element, raw);
            m_builders[context].text(raw, element.tag != "title");
            const std::string& out = m_builders[context].out();
            const std::string_view own = HtmlTagReader::trimmed(out);
            m_spans.push_back({context, std::size_t(own.data() - out.data()), std::size_t(own.data() - out.data()) + own.size()});
            walkChildren(element, newContext(), preformatted || isPreformatting(element.tag));
            return;
        }
        visit(element, context, preformatted || isPreformatting(element.tag));
    }

    PageDocument::ElementTexts finish()
    {
        PageDocument::ElementTexts texts;
        std::vector<std::size_t> base;
        for (const TextBuilder& builder : m_builders) {
            base.push_back(texts.store.size());
            texts.store += builder.out();
        }
        texts.spans.reserve(m_spans.size());
        for (const Span& span : m_spans) {
            if (span.context == kNoContext) {
                texts.spans.emplace_back(0, 0);
                continue;
            }
            const auto [begin, end] = m_builders[span.context].trim(span.begin, span.end);
            texts.spans.emplace_back(base[span.context] + begin, end - begin);
        }
        return texts;
    }

private:
    static constexpr std::size_t kNoContext = std::size_t(-1);
    struct Span {
        std::size_t context;
        std::size_t begin;
        std::size_t end;
    };

    std::size_t newContext()
    {
        m_builders.emplace_back();
        return m_builders.size() - 1;
    }

    void visit(const PageNode& element, std::size_t context, bool preformatted)
    {
        const std::size_t index = m_spans.size();
        m_spans.push_back({context, m_builders[context].size(), 0});
        walkChildren(element, context, preformatted);
        m_spans[index].end = m_builders[context].size();
    }

    void walkChildren(const PageNode& node, std::size_t context, bool preformatted)
    {
        bool cellSeen = false;
        for (const auto& child : node.children) {
            TextBuilder& builder = m_builders[context];
            if (child->kind == PageNode::Kind::Text) {
                builder.text(child->text, preformatted);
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

    // An element not shown, with everything inside it: empty texts.
    void skip(const PageNode& element)
    {
        m_spans.push_back({kNoContext, 0, 0});
        for (const auto& child : element.children)
            if (child->isElement())
                skip(*child);
    }

    std::deque<TextBuilder> m_builders;
    std::vector<Span> m_spans;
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
