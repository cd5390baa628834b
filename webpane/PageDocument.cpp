#include "PageDocument.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace {

std::string lowerTagName(const GumboElement& element)
{
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(element.tag);
    GumboStringPiece name = element.original_tag;
    gumbo_tag_from_original_text(&name);
    std::string tag(name.data, name.length);
    std::transform(tag.begin(), tag.end(), tag.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tag;
}

std::unique_ptr<PageNode> convert(const GumboNode* source)
{
    auto node = std::make_unique<PageNode>();
    switch (source->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_CDATA:
    case GUMBO_NODE_WHITESPACE:
        node->kind = PageNode::Kind::Text;
        node->text = source->v.text.text;
        return node;
    case GUMBO_NODE_COMMENT:
        node->kind = PageNode::Kind::Comment;
        node->text = source->v.text.text;
        return node;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
    case GUMBO_NODE_DOCUMENT:
        break;
    }
    const GumboElement& element = source->v.element;
    node->tag = lowerTagName(element);
    for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        node->attributes.emplace_back(attribute->name, attribute->value);
    }
    for (unsigned i = 0; i < element.children.length; ++i)
        node->appendChild(convert(static_cast<const GumboNode*>(element.children.data[i])));
    return node;
}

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
                         "thead", "tr", "ul", "legend", "details", "summary", "menu"});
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

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Builds an inner text from the walk's pieces (see the rule in the header).
class TextBuilder {
public:
    void text(const std::string& s, bool preformatted)
    {
        for (char c : s) {
            if (preformatted) {
                flushBreak();
                m_pendingSpace = false;
                m_out += (c == '\r') ? '\n' : c;
            } else if (isSpace(c)) {
                if (!m_out.empty() && !endsWithBreak())
                    m_pendingSpace = true;
            } else {
                flushBreak();
                if (m_pendingSpace)
                    m_out += ' ';
                m_pendingSpace = false;
                m_out += c;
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
        m_out += '\n';
    }
    void cellSeparator()
    {
        m_pendingSpace = false;
        m_pendingBreak = false;
        m_out += '\t';
    }
    std::string result() const
    {
        std::size_t begin = 0;
        std::size_t end = m_out.size();
        while (begin < end && isSpace(m_out[begin]))
            ++begin;
        while (end > begin && isSpace(m_out[end - 1]))
            --end;
        return m_out.substr(begin, end - begin);
    }

private:
    bool endsWithBreak() const { return m_out.back() == '\n' || m_out.back() == '\t'; }
    void flushBreak()
    {
        if (m_pendingBreak && !m_out.empty() && m_out.back() != '\n')
            m_out += '\n';
        m_pendingBreak = false;
    }

    std::string m_out;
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

bool isFirstCellOfRow(const PageNode& cell)
{
    if (!cell.parent)
        return true;
    for (const auto& sibling : cell.parent->children) {
        if (sibling.get() == &cell)
            return true;
        if (sibling->isElement() && (sibling->tag == "td" || sibling->tag == "th"))
            return false;
    }
    return true;
}

void walkText(const PageNode& node, TextBuilder& builder, bool preformatted)
{
    for (const auto& child : node.children) {
        if (child->kind == PageNode::Kind::Text) {
            builder.text(child->text, preformatted);
            continue;
        }
        if (!child->isElement() || isHiddenContent(child->tag))
            continue;
        const std::string& tag = child->tag;
        if (tag == "br") {
            builder.lineBreak();
            continue;
        }
        if ((tag == "td" || tag == "th") && !isFirstCellOfRow(*child))
            builder.cellSeparator();
        const bool block = isBlockElement(tag);
        if (block)
            builder.blockBoundary();
        walkText(*child, builder, preformatted || tag == "pre" || tag == "textarea");
        if (block)
            builder.blockBoundary();
    }
}

void escapeInto(std::string& out, const std::string& text, bool attribute)
{
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += attribute ? "<" : "&lt;"; break;
        case '>': out += attribute ? ">" : "&gt;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        default: out += c;
        }
    }
}

void serialize(const PageNode& node, std::string& out, bool forDisplay = false)
{
    switch (node.kind) {
    case PageNode::Kind::Text:
        if (node.parent && isRawTextElement(node.parent->tag))
            out += node.text;
        else
            escapeInto(out, node.text, false);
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
    if (forDisplay && isOneOf(node.tag, {"script", "template", "object", "embed", "iframe", "applet"}))
        return;
    out += '<';
    out += node.tag;
    for (const auto& [name, value] : node.attributes) {
        out += ' ';
        out += name;
        out += "=\"";
        escapeInto(out, value, true);
        out += '"';
    }
    out += '>';
    if (isVoidElement(node.tag))
        return;
    for (const auto& child : node.children)
        serialize(*child, out, forDisplay);
    out += "</" + node.tag + ">";
}

} // namespace

PageDocument::PageDocument() = default;
PageDocument::~PageDocument() = default;
PageDocument::PageDocument(PageDocument&&) noexcept = default;
PageDocument& PageDocument::operator=(PageDocument&&) noexcept = default;

PageDocument PageDocument::parse(std::string_view utf8Html)
{
    PageDocument doc;
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, utf8Html.data(), utf8Html.size());
    doc.m_document = std::make_unique<PageNode>();
    const GumboDocument& gumboDoc = output->document->v.document;
    if (gumboDoc.has_doctype) {
        auto doctype = std::make_unique<PageNode>();
        doctype->kind = PageNode::Kind::Doctype;
        doctype->text = gumboDoc.name;
        doc.m_document->appendChild(std::move(doctype));
    }
    for (unsigned i = 0; i < gumboDoc.children.length; ++i)
        doc.m_document->appendChild(convert(static_cast<const GumboNode*>(gumboDoc.children.data[i])));
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    doc.collectElements(doc.m_document.get());
    return doc;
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
        if (element->tag == "title") {
            TextBuilder builder;
            std::string raw;
            plainText(*element, raw);
            builder.text(raw, false);
            return builder.result();
        }
    }
    return {};
}

std::string PageDocument::innerText(const PageNode& element)
{
    if (isOneOf(element.tag, {"title", "script", "style", "template"})) {
        std::string raw;
        plainText(element, raw);
        TextBuilder builder;
        builder.text(raw, element.tag != "title");
        return builder.result();
    }
    TextBuilder builder;
    walkText(element, builder, element.tag == "pre" || element.tag == "textarea");
    return builder.result();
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

std::string PageDocument::displayHtml() const
{
    std::string out;
    if (const PageNode* rootElement = root())
        serialize(*rootElement, out, true);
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
