#pragma once
// A loaded page as an element tree (parsed by gumbo; no script runs), with its elements in
// document order, each element's inner text and outer HTML, and the two changes the browser
// library makes to a page: a new inner text and a new class name.
//
// Inner text rule: the text of the element's descendants in document order; runs of white
// space collapse to one blank and are trimmed at line starts and ends; block boundaries and
// <br> make line breaks (never more than one between two blocks); the cells of a table row are
// separated by tabs; the contents of <pre> keep their white space. <head>, <script>, <style>
// and <template> contribute nothing to the text of an element around them; a <title> or
// <script> element's own text is its plain text content.

#include "PageNode.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class PageDocument {
public:
    PageDocument();
    ~PageDocument();
    PageDocument(PageDocument&&) noexcept;
    PageDocument& operator=(PageDocument&&) noexcept;

    // Parses UTF-8 HTML. Never fails: any input gives at least html, head and body.
    static PageDocument parse(std::string_view utf8Html);

    // Every element in document order (the root <html> first).
    const std::vector<PageNode*>& elements() const { return m_elements; }
    PageNode* root() const { return m_elements.empty() ? nullptr : m_elements.front(); }
    bool isEmpty() const { return m_elements.empty(); }

    std::string title() const;
    static std::string innerText(const PageNode& element);
    static std::string outerHtml(const PageNode& node);
    // The whole page: document type line (when the page had one) and the root's outer HTML.
    std::string html() const;
    // The root's outer HTML without scripts and embedded objects, for showing the page.
    std::string displayHtml() const;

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
