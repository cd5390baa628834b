#pragma once
// Pages of the shapes the page tests and benchmarks build, and how deep the text document nests the tables of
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

// Tables width cells wide nested depth levels deep, "x" in the innermost cells.
inline std::string nestedTables(std::size_t width, std::size_t depth)
{
    if (depth == 0)
        return "x";
    const std::string cell = "<td>" + nestedTables(width, depth - 1) + "</td>";
    return "<table><tr>" + repeated(width, cell) + "</tr></table>";
}

// A logger's status page of n inverters, each its address and 16 value texts in table cells.
inline std::string loggerPage(int inverters)
{
    std::string html = "<html><head><title>Sonnlog</title></head><body><table>";
    for (int i = 1; i <= inverters; ++i) {
        html += "<tr><td><b>" + std::to_string(1000 + i) + "</b></td></tr>";
        for (int v = 0; v < 16; ++v)
            html += "<tr><td>" + std::to_string(i * 100 + v) + ".5</td><td>kWh</td></tr>";
    }
    return html + "</table><p></p></body></html>";
}

// The README's example page: 4711 and 4650 Wh for the inverters 1 and 2.
inline const std::string kReadmePage = "<html><body>\n<table>\n"
                                       "<tr><td>WR</td><td>Leistung</td><td>Energie heute</td></tr>\n"
                                       "<tr><td>1</td><td>512 W</td><td>4711</td></tr>\n"
                                       "<tr><td>2</td><td>498 W</td><td>4650</td></tr>\n"
                                       "</table>\n<p></p>\n</body></html>\n";

// Ordinary markup of about bytes: headings, paragraphs with links and emphasis, lists and small
// tables.
inline std::string ordinaryPage(std::size_t bytes)
{
    std::string html = "<!DOCTYPE html><html><head><title>Anlage</title><style>td { padding: 2px }</style></head><body>";
    for (int i = 0; html.size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        html += "<h2 id=\"a" + n + "\">Abschnitt " + n + "</h2><p class=\"text\">Der Ertrag des Tages <b>" + n
            + " kWh</b> liegt <a href=\"#a" + n + "\">hier</a> &amp; dort.</p><ul><li>eins</li><li>zwei</li></ul>"
            + "<table><tr><td>WR " + n + "</td><td>512 W</td><td>4711</td></tr></table>\n";
    }
    return html + "</body></html>";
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
