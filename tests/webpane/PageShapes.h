#pragma once
// Pages of the shapes the page tests build, and how deep the text document nests the tables of
// what is shown.

#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cstddef>
#include <string>

inline std::string repeated(std::size_t n, const std::string& piece)
{
    std::string out;
    out.reserve(n * piece.size());
    for (std::size_t i = 0; i < n; ++i)
        out += piece;
    return out;
}

// " a<first>=1 a<first+1>=1 ...": count distinct attributes.
inline std::string attributes(std::size_t count, std::size_t first = 0)
{
    std::string out;
    for (std::size_t i = first; i < first + count; ++i)
        out += " a" + std::to_string(i) + "=1";
    return out;
}

// One <p> of distinct attributes, about bytes long.
inline std::string oneTagOfAttributes(std::size_t bytes)
{
    std::string html = "<p";
    for (std::size_t i = 0; html.size() < bytes; ++i)
        html += attributes(1, i);
    return html + ">x</p>";
}

// Tags of the name, each with one attribute of its own, about bytes long.
inline std::string tagsOfOneAttribute(const std::string& tag, std::size_t bytes)
{
    std::string html;
    for (std::size_t i = 0; html.size() < bytes; ++i)
        html += "<" + tag + attributes(1, i) + ">";
    return html;
}

// The depth of the tables nested in frame, as the text document's layout gets them.
inline std::size_t tableDepth(QTextFrame* frame)
{
    std::size_t deepest = 0;
    for (QTextFrame* child : frame->childFrames())
        deepest = std::max(deepest, tableDepth(child) + (qobject_cast<QTextTable*>(child) ? 1 : 0));
    return deepest;
}
