#pragma once
// One node of a loaded page: an element with its attributes and children, or a text, comment
// or document-type node. Texts are UTF-8.

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct PageNode {
    enum class Kind { Element, Text, Comment, Doctype };

    Kind kind = Kind::Element;
    std::string tag;  // elements: lower-case tag name
    std::string text; // texts and comments: the decoded text; doctype: its name
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::unique_ptr<PageNode>> children;
    PageNode* parent = nullptr;

    bool isElement() const { return kind == Kind::Element; }
    // The attribute's value, or nullptr.
    const std::string* attribute(const std::string& name) const;
    void setAttribute(const std::string& name, const std::string& value);
    PageNode* appendChild(std::unique_ptr<PageNode> child);
};
