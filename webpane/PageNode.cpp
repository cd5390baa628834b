/*
 * Attribute lookup and update scan the name–value pairs in order, so only the first pair with a
 * name counts; appendChild takes ownership of the child and links it back to its parent.
 */
#include "PageNode.h"

const std::string* PageNode::attribute(const std::string& name) const
{
    for (const auto& [key, value] : attributes)
        if (key == name)
            return &value;
    return nullptr;
}

void PageNode::setAttribute(const std::string& name, const std::string& value)
{
    for (auto& [key, old] : attributes) {
        if (key == name) {
            old = value;
            return;
        }
    }
    attributes.emplace_back(name, value);
}

PageNode* PageNode::appendChild(std::unique_ptr<PageNode> child)
{
    child->parent = this;
    children.push_back(std::move(child));
    // The returned pointer stays valid when the vector grows, because the unique_ptr moves but the
    // node it owns does not.
    return children.back().get();
}
