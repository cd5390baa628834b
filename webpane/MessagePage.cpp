/*
 * Builds the page's nodes directly. element() appends an element and returns it so that calls can
 * nest, and text() appends a text node. make() fills html, head and body and hands the root to
 * PageDocument.
 */
#include "MessagePage.h"

#include <memory>

namespace {

PageNode* element(PageNode* parent, std::string tag)
{
    auto node = std::make_unique<PageNode>();
    node->tag = std::move(tag);
    return parent->appendChild(std::move(node));
}

void text(PageNode* parent, const std::string& content)
{
    auto node = std::make_unique<PageNode>();
    node->kind = PageNode::Kind::Text;
    node->text = content;
    parent->appendChild(std::move(node));
}

} // namespace

PageDocument MessagePage::make(const std::string& title, const std::string& heading,
                               const std::vector<Paragraph>& paragraphs)
{
    auto document = std::make_unique<PageNode>();
    PageNode* html = element(document.get(), "html");
    PageNode* head = element(html, "head");
    if (!title.empty())
        text(element(head, "title"), title);
    PageNode* body = element(html, "body");
    if (!heading.empty())
        text(element(body, "h2"), heading);
    for (const Paragraph& paragraph : paragraphs) {
        PageNode* p = element(body, "p");
        for (const Run& run : paragraph)
            text(run.bold ? element(p, "b") : p, run.text);
    }
    return PageDocument(std::move(document));
}
