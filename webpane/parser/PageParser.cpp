/*
 * Parses UTF-8 HTML into a PageNode tree in three stages. First, HtmlTagBounds caps the attributes
 * of each tag and counts start tags, refusing the page past kMaxElements. Then gumbo parses the
 * possibly rewritten text with the caller's allocator hooks. Finally, convertChildren copies
 * gumbo's tree into PageNodes without recursion, holding it to the depth, element and node limits;
 * a tree past those limits gives TooManyElements and no document.
 */
#include "PageParser.h"

#include "HtmlTagBounds.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

std::string lowerTagName(const GumboElement& element)
{
    // Known tags use gumbo's normalized lower-case name. Unknown tags take the original tag text,
    // narrowed by gumbo_tag_from_original_text to the bare name and then lower-cased byte by byte.
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(element.tag);
    GumboStringPiece name = element.original_tag;
    gumbo_tag_from_original_text(&name);
    std::string tag(name.data, name.length);
    // The cast to unsigned char keeps std::tolower defined for bytes above 127, which occur in
    // UTF-8 names.
    std::transform(tag.begin(), tag.end(), tag.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tag;
}

std::unique_ptr<PageNode> leafFrom(const GumboNode* source, PageNode::Kind kind)
{
    auto node = std::make_unique<PageNode>();
    node->kind = kind;
    // Text, CDATA, whitespace and comment nodes all keep their text in v.text, so this one helper
    // serves them all.
    node->text = source->v.text.text;
    return node;
}

std::unique_ptr<PageNode> elementFrom(const GumboElement& element)
{
    auto node = std::make_unique<PageNode>();
    node->tag = lowerTagName(element);
    // Attributes past kMaxAttributes are dropped here as a second bound, after HtmlTagBounds.
    const unsigned attributes = std::min<unsigned>(element.attributes.length, PageDocument::kMaxAttributes);
    for (unsigned i = 0; i < attributes; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        node->attributes.emplace_back(attribute->name, attribute->value);
    }
    return node;
}

// Copies the children of gumbo's document into target (the document node, depth 0), without
// recursion; an element deeper than the limit is left out and its children go to the element
// above it. False when the tree holds more elements or nodes than the bounds.
bool convertChildren(const GumboVector& children, PageNode* target)
{
    // Each Pending is one frame per element being walked. It records the child to visit next and
    // the PageNode that the element's children go under.
    struct Pending {
        const GumboVector* children;
        unsigned next;
        PageNode* target;
        std::size_t depth; // of target
    };
    std::size_t elements = 0;
    std::size_t nodes = 0;
    std::vector<Pending> stack{{&children, 0, target, 0}};
    while (!stack.empty()) {
        Pending& top = stack.back();
        if (top.next == top.children->length) {
            stack.pop_back();
            continue;
        }
        const auto* child = static_cast<const GumboNode*>(top.children->data[top.next++]);
        // parent and depth are copied out because the push_back below can reallocate the stack and
        // leave top dangling.
        PageNode* parent = top.target;
        const std::size_t depth = top.depth;
        // Every gumbo node counts toward kMaxNodes, including elements dropped for depth.
        if (++nodes > PageDocument::kMaxNodes)
            return false;
        switch (child->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            parent->appendChild(leafFrom(child, PageNode::Kind::Text));
            continue;
        case GUMBO_NODE_COMMENT:
            parent->appendChild(leafFrom(child, PageNode::Kind::Comment));
            continue;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
        case GUMBO_NODE_DOCUMENT:
            break;
        }
        const GumboElement& element = child->v.element;
        // Past the depth limit no node is made, and its children are walked with the same parent
        // and depth. For example, with a limit of 2, <div><p><b>x</b></p></div> keeps div (depth
        // 0) and p (depth 1), skips b (depth 2), and hangs x under p.
        if (depth >= PageDocument::kMaxDepth) {
            stack.push_back({&element.children, 0, parent, depth});
            continue;
        }
        // Only elements that are kept count toward kMaxElements.
        if (++elements > PageDocument::kMaxElements)
            return false;
        stack.push_back({&element.children, 0, parent->appendChild(elementFrom(element)), depth + 1});
    }
    return true;
}

} // namespace

PageParser::Options PageParser::defaultOptions()
{
    // The defaults keep gumbo's own allocator and deallocator with no userdata, and release the
    // parser tree after conversion.
    return {{kGumboDefaultOptions.allocator, kGumboDefaultOptions.deallocator, nullptr}, true};
}

PageParser::Outcome PageParser::parse(std::string_view utf8Html)
{
    return parse(utf8Html, defaultOptions());
}

PageParser::Outcome PageParser::parse(std::string_view utf8Html, const Options& options)
{
    Outcome outcome;
    std::string bounded;
    const HtmlTagBounds::Result tags =
        HtmlTagBounds::apply(utf8Html, PageDocument::kMaxAttributes, PageDocument::kMaxElements, bounded);
    // startTags is counted up to one past the limit, so a count above it means the bounding
    // stopped early. The page is then refused before gumbo runs.
    if (tags.startTags > PageDocument::kMaxElements) {
        outcome.failure = Failure::TooManyElements;
        return outcome;
    }
    // bounded holds text only when changed is true; otherwise the input is parsed as given.
    if (tags.changed)
        utf8Html = bounded;
    GumboOptions gumboOptions = kGumboDefaultOptions;
    gumboOptions.max_errors = 0;
    gumboOptions.allocator = options.memory.allocate;
    gumboOptions.deallocator = options.memory.release;
    gumboOptions.userdata = options.memory.userdata;
    GumboOutput* output = gumbo_parse_with_options(&gumboOptions, utf8Html.data(), utf8Html.size());
    auto document = std::make_unique<PageNode>();
    const GumboDocument& gumboDocument = output->document->v.document;
    if (gumboDocument.has_doctype) {
        auto doctype = std::make_unique<PageNode>();
        doctype->kind = PageNode::Kind::Doctype;
        // Only the doctype's name is kept.
        doctype->text = gumboDocument.name;
        document->appendChild(std::move(doctype));
    }
    const bool within = convertChildren(gumboDocument.children, document.get());
    // When releaseParserTree is false, the gumbo output is not freed here and stays allocated
    // until the process ends.
    if (options.releaseParserTree)
        gumbo_destroy_output(&gumboOptions, output);
    // The release above happens before this failure return, so a refused tree is also freed when
    // release is asked for.
    if (!within) {
        outcome.failure = Failure::TooManyElements;
        return outcome;
    }
    outcome.document = PageDocument(std::move(document));
    return outcome;
}
