#pragma once
// A loaded page as an element tree (parsed by gumbo, PageParser; no script runs), with its
// elements in document order, each element's inner text and outer HTML, and the two changes the
// browser library makes to a page: a new inner text and a new class name.
//
// Inner text rule: the text of the element's descendants in document order; runs of white
// space collapse to one blank and are trimmed at line starts and ends; block boundaries and
// <br> make line breaks (never more than one between two blocks); each table row starts a line
// and the cells of a row are separated by tabs; the options of a list each take a line; the
// contents of <pre> (also of elements inside it) keep their white space, leading and trailing
// included. <head>, <script>, <style> and <template> contribute nothing to the text of an
// element around them; a <title> or <script> element's own text is its plain text content.
// Elements with the attribute "hidden" or an inline style "display: none" are not shown: they,
// and the elements inside them, have an empty text and add nothing to the text around them.
//
// Bounds: a page holds at most kMaxElements elements and kMaxNodes nodes of any kind, each
// element at most kMaxAttributes attributes; elements nested deeper than kMaxDepth levels are
// left out (their contents move up to the deepest element kept), so every walk of the tree has a
// bounded depth. Pages are parsed in a process of their own (PageReader), which holds every page
// to these bounds; the tree it gives back is checked against them again (PageWire).
//
// What is shown (ShownPage) holds tables at most kMaxShownTableDepth levels deep: the layout of
// the text document takes time exponential in the depth of nested tables.

#include "PageNode.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class PageDocument {
public:
    static constexpr std::size_t kMaxDepth = 512;
    static constexpr std::size_t kMaxElements = 200000;
    static constexpr std::size_t kMaxNodes = 2 * kMaxElements;
    static constexpr std::size_t kMaxAttributes = 256;
    static constexpr std::size_t kMaxShownTableDepth = 6;

    // The inner texts of all elements, in the order of elements(), made in one walk.
    struct ElementTexts {
        std::string store;
        std::vector<std::pair<std::size_t, std::size_t>> spans; // offset and length in store
        std::size_t size() const { return spans.size(); }
        std::string_view text(std::size_t i) const
        {
            return std::string_view(store).substr(spans[i].first, spans[i].second);
        }
    };

    PageDocument();
    // The page whose document node (holding the document type, comments and the root element)
    // is document; the caller keeps the bounds above.
    explicit PageDocument(std::unique_ptr<PageNode> document);
    ~PageDocument();
    PageDocument(PageDocument&&) noexcept;
    PageDocument& operator=(PageDocument&&) noexcept;

    // The document node: null for an empty page.
    const PageNode* documentNode() const { return m_document.get(); }
    // Every element in document order (the root <html> first).
    const std::vector<PageNode*>& elements() const { return m_elements; }
    PageNode* root() const { return m_elements.empty() ? nullptr : m_elements.front(); }
    bool isEmpty() const { return m_elements.empty(); }

    std::string title() const;
    static std::string innerText(const PageNode& element);
    // Every element's inner text at the cost of one walk of the page (innerText() per element
    // would walk each element's descendants again).
    ElementTexts innerTexts() const;
    static std::string outerHtml(const PageNode& node);
    // The whole page: document type line (when the page had one) and the root's outer HTML.
    std::string html() const;

    // False when the element cannot take a text (void elements and the table's and the page's
    // structure elements); the element stays as it was then. A new text replaces the element's
    // children: call refreshElements() afterwards, the element list is then out of date.
    static bool setInnerText(PageNode& element, const std::string& text);
    static void setClassName(PageNode& element, const std::string& className);
    void refreshElements();

private:
    void collectElements(PageNode* node);

    std::unique_ptr<PageNode> m_document; // children: doctype, comments, the root element
    std::vector<PageNode*> m_elements;
};
