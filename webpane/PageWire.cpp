/*
 * Turns a page tree into the flat message described in the header and back again. write() walks
 * the tree depth-first after a count of all nodes, giving each node its depth. read() reads the
 * message through a Cursor, which refuses any read past its end. readNode() rebuilds the tree with
 * a stack of open elements and checks each bound as it goes. The document is replaced only after
 * the whole message, end marker included, has been read.
 */
#include "PageWire.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr std::string_view kMagic = "SWPT";
constexpr std::string_view kEnd = "ENDE";
constexpr std::uint32_t kVersion = 1;

enum Kind : std::uint8_t { kElement = 0, kText = 1, kComment = 2, kDoctype = 3 };

// Writes the low four bytes of value, least significant first: 0x01020304 becomes the bytes 04 03
// 02 01.
void put32(std::string& out, std::size_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

void putText(std::string& out, const std::string& text)
{
    put32(out, text.size());
    out += text;
}

void writeNode(std::string& out, const PageNode& node, std::size_t depth)
{
    switch (node.kind) {
    case PageNode::Kind::Element:
        out += static_cast<char>(kElement);
        put32(out, depth);
        putText(out, node.tag);
        put32(out, node.attributes.size());
        for (const auto& [name, value] : node.attributes) {
            putText(out, name);
            putText(out, value);
        }
        // Children follow their element directly, one level deeper, so document order and nesting
        // survive in the flat list.
        for (const auto& child : node.children)
            writeNode(out, *child, depth + 1);
        return;
    case PageNode::Kind::Text: out += static_cast<char>(kText); break;
    case PageNode::Kind::Comment: out += static_cast<char>(kComment); break;
    case PageNode::Kind::Doctype: out += static_cast<char>(kDoctype); break;
    }
    // Text, comment and document type nodes carry only their depth and their text.
    put32(out, depth);
    putText(out, node.text);
}

std::size_t countNodes(const PageNode& node)
{
    std::size_t n = 1;
    for (const auto& child : node.children)
        n += countNodes(*child);
    return n;
}

// Reads the message front to back; every read fails once the message is used up.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : m_rest(bytes) {}

    bool literal(std::string_view expected)
    {
        if (m_rest.substr(0, expected.size()) != expected)
            return false;
        m_rest.remove_prefix(expected.size());
        return true;
    }
    bool byte(std::uint8_t& value)
    {
        if (m_rest.empty())
            return false;
        value = static_cast<std::uint8_t>(m_rest.front());
        m_rest.remove_prefix(1);
        return true;
    }
    bool number(std::size_t& value)
    {
        if (m_rest.size() < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value |= std::size_t(static_cast<std::uint8_t>(m_rest[std::size_t(i)])) << (8 * i);
        m_rest.remove_prefix(4);
        return true;
    }
    // A text no longer than the rest of the message.
    bool text(std::string& value)
    {
        std::size_t size = 0;
        // Checking the length against the bytes left keeps a false length from making a string
        // larger than the message.
        if (!number(size) || size > m_rest.size())
            return false;
        value.assign(m_rest.substr(0, size));
        m_rest.remove_prefix(size);
        return true;
    }
    bool atEnd() const { return m_rest.empty(); }

private:
    std::string_view m_rest;
};

// Reads one node below the open elements (open[0] is the document node); false when it breaks
// the form or the bounds.
bool readNode(Cursor& in, std::vector<PageNode*>& open, std::size_t& elements)
{
    std::uint8_t kind = 0;
    std::size_t depth = 0;
    // A node may sit at most one level below the deepest open element. Depth 0 would be the
    // document node itself.
    if (!in.byte(kind) || kind > kDoctype || !in.number(depth) || depth < 1 || depth > open.size())
        return false;
    // Dropping the deeper open elements makes open.back() the parent: with open holding document,
    // html and body, a node of depth 2 goes under html.
    open.resize(depth);
    auto node = std::make_unique<PageNode>();
    if (kind != kElement) {
        if (kind == kDoctype && depth != 1)
            return false;
        node->kind = kind == kText ? PageNode::Kind::Text : kind == kComment ? PageNode::Kind::Comment : PageNode::Kind::Doctype;
        if (!in.text(node->text))
            return false;
        open.back()->appendChild(std::move(node));
        return true;
    }
    std::size_t attributes = 0;
    if (depth > PageDocument::kMaxDepth || ++elements > PageDocument::kMaxElements || !in.text(node->tag)
        || node->tag.empty() || !in.number(attributes) || attributes > PageDocument::kMaxAttributes)
        return false;
    node->attributes.resize(attributes);
    for (auto& [name, value] : node->attributes)
        if (!in.text(name) || !in.text(value))
            return false;
    // The new element becomes the innermost open one, so a following node that is one level deeper
    // becomes its child.
    open.push_back(open.back()->appendChild(std::move(node)));
    return true;
}

} // namespace

std::string PageWire::write(const PageDocument& document)
{
    std::string out(kMagic);
    put32(out, kVersion);
    const PageNode* top = document.documentNode();
    std::size_t nodes = 0;
    // The document node itself is not sent. read() makes one of its own as the root.
    if (top)
        for (const auto& child : top->children)
            nodes += countNodes(*child);
    put32(out, nodes);
    if (top)
        for (const auto& child : top->children)
            writeNode(out, *child, 1);
    out += kEnd;
    return out;
}

bool PageWire::read(std::string_view bytes, PageDocument& document)
{
    Cursor in(bytes);
    std::size_t version = 0;
    std::size_t nodes = 0;
    if (!in.literal(kMagic) || !in.number(version) || version != kVersion || !in.number(nodes)
        || nodes > PageDocument::kMaxNodes)
        return false;
    auto top = std::make_unique<PageNode>();
    std::vector<PageNode*> open{top.get()};
    std::size_t elements = 0;
    for (std::size_t i = 0; i < nodes; ++i)
        if (!readNode(in, open, elements))
            return false;
    // Bytes after the end marker also make the message invalid.
    if (!in.literal(kEnd) || !in.atEnd())
        return false;
    document = PageDocument(std::move(top));
    return true;
}
