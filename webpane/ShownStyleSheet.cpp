/*
 * Turns style sheet text into rules and finds the rules that select an element. add strips
 * comments, and addRules walks the top-level blocks, following @media blocks once. Each selector
 * of a comma list becomes a Rule of its own that holds a copy of the block's declarations and a
 * running order number shared by all sheets added. declarations tries every rule through matches
 * and matchesSimple, taking each try's cost from the budget, then sorts the rules that matched by
 * specificity and order. Concatenating their declarations lets a later one override an earlier one
 * when they are applied in order.
 */
#include "ShownStyleSheet.h"

#include "PageNode.h"
#include "ShownBudget.h"

#include <algorithm>

namespace {
// Named apart from the helpers of the library's other sources (the test build compiles them in
// one unit).
namespace sheet {

// The declarations an element takes from the rules of the elements around it.
bool isInherited(const QString& property)
{
    // Compared exactly; declarationsOf has already lowered the property names, so "Font-Size"
    // counts as "font-size".
    static const char* const inherited[] = {"font", "font-family", "font-size", "font-style", "font-weight",
                                            "font-variant", "text-indent", "white-space", "list-style",
                                            "list-style-type", "text-align", "text-transform", "line-height"};
    return std::any_of(std::begin(inherited), std::end(inherited), [&](const char* p) { return property == QLatin1String(p); });
}

QString withoutComments(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == '/' && i + 1 < text.size() && text.at(i + 1) == '*') {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                break;
            i = end + 1;
            continue;
        }
        out += text.at(i);
    }
    return out;
}

// The index after the block that begins at open (a "{"), blocks inside it counted.
qsizetype blockEnd(const QString& text, qsizetype open)
{
    // Depth starts at 0 and the '{' at open raises it to 1. An unbalanced block runs to the end of
    // the text.
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (text.at(i) == '{')
            ++depth;
        else if (text.at(i) == '}' && --depth == 0)
            return i + 1;
    }
    return text.size();
}

std::vector<ShownStyleSheet::Declaration> declarationsOf(const QString& block)
{
    std::vector<ShownStyleSheet::Declaration> out;
    // Duplicates are kept in source order, so the last one wins when they are applied.
    for (const QString& part : block.split(';')) {
        const qsizetype colon = part.indexOf(':');
        if (colon < 0)
            continue;
        QString value = part.mid(colon + 1).trimmed();
        // Everything from the first '!' on is cut, so "red !important" gives "red" with no extra
        // weight.
        const qsizetype important = value.indexOf('!');
        if (important >= 0)
            value = value.left(important).trimmed();
        const QString property = part.left(colon).trimmed().toLower();
        // A part without a colon, or with an empty property or value, adds nothing.
        if (!property.isEmpty() && !value.isEmpty())
            out.emplace_back(property, value);
    }
    return out;
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == '-' || c == '_';
}

} // namespace sheet
} // namespace

bool ShownStyleSheet::add(const QString& text)
{
    return addRules(sheet::withoutComments(text), false);
}

// inMedia is true inside an @media block. There nested at-rules are skipped and only plain rules
// are added.
bool ShownStyleSheet::addRules(const QString& css, bool inMedia)
{
    qsizetype i = 0;
    bool ruleSeen = false;
    while (i < css.size()) {
        const qsizetype open = css.indexOf('{', i);
        if (open < 0)
            break;
        const QString prelude = css.mid(i, open - i).trimmed();
        const qsizetype end = sheet::blockEnd(css, open);
        // An at-rule without block (@import) comes before the rules; after one, it spoils the
        // rule that follows it.
        const qsizetype semicolon = QStringView(css).mid(i, open - i).indexOf(';');
        // Before any block, "@import x; a{...}" skips just past the ';' and parses "a{...}". Once
        // a block has been seen, the skip goes to the end of the following block. In "a{} @import
        // x; b{color:red}" the rule for b is lost.
        if (prelude.startsWith('@') && semicolon >= 0) {
            i = ruleSeen ? end : i + semicolon + 1;
            continue;
        }
        // Set by any block, including at-rule blocks, so an at-rule without a block after an
        // @media block also swallows the next rule.
        ruleSeen = true;
        if (prelude.startsWith('@')) {
            // @media for the screen or all media: its rules count (at-rules inside do not).
            const QString media = prelude.toLower();
            // Only a substring test: "@media screen and (x)" and "@media all" count, "@media
            // print" is dropped. A nested failure to fit the bounds stops the whole sheet.
            if (!inMedia && media.startsWith(QLatin1String("@media"))
                && (media.contains(QLatin1String("screen")) || media.contains(QLatin1String("all")))
                && !addRules(css.mid(open + 1, end - open - 2), true))
                return false;
        } else {
            // The text between the braces, parsed once and then copied into every selector of the
            // list.
            const std::vector<Declaration> declarations = sheet::declarationsOf(css.mid(open + 1, end - open - 2));
            for (const QString& text : prelude.split(',')) {
                Rule rule;
                // A bad or overlong selector drops only itself; the other selectors of the list
                // still get the block. The length is measured before trimming.
                if (text.size() > qsizetype(ShownBudget::kMaxSelectorLength) || !parseSelector(text.trimmed(), rule.selector))
                    continue;
                // Checked before adding. Once past the bound, add returns false at once; the rules
                // already added stay.
                if (m_rules.size() >= ShownBudget::kMaxStyleRules
                    || m_declarations + declarations.size() > ShownBudget::kMaxStyleDeclarations)
                    return false;
                rule.declarations = declarations;
                // The index across all sheets added so far, so among equal specificities the later
                // sheet or later rule sorts last.
                rule.order = m_rules.size();
                m_declarations += declarations.size();
                m_rules.push_back(std::move(rule));
            }
        }
        i = end;
    }
    return true;
}

// Each pass reads one compound selector: an optional '*' or tag name, then a run of #id, .class,
// :link and [attribute] parts with no space. Specificity adds 0x100 per id, 0x10 per class,
// attribute or :link and 1 per tag. For "ul > li.a" the parts are [ul, li.a], directlyIn is [true]
// and specificity is 1 + 1 + 0x10 = 0x12.
bool ShownStyleSheet::parseSelector(const QString& text, Selector& selector)
{
    qsizetype i = 0;
    bool directly = false;
    while (i < text.size()) {
        while (i < text.size() && text.at(i).isSpace())
            ++i;
        // A '>' before the first part is ignored: directlyIn gets an entry only once a part
        // exists.
        if (i < text.size() && text.at(i) == '>') {
            directly = true;
            ++i;
            continue;
        }
        if (i >= text.size())
            break;
        Simple simple;
        int specificity = 0;
        // '*' leaves the tag empty (any tag) and adds no specificity.
        if (text.at(i) == '*') {
            ++i;
        } else if (text.at(i).isLetter()) {
            const qsizetype start = i;
            while (i < text.size() && sheet::isNameChar(text.at(i)))
                ++i;
            simple.tag = text.mid(start, i - start).toLower().toStdString();
            specificity += 1;
        }
        while (i < text.size() && !text.at(i).isSpace() && text.at(i) != '>') {
            const QChar kind = text.at(i++);
            const qsizetype start = i;
            // A '#', '.' or ':' with no name after it, or any other pseudo-class than :link,
            // rejects the whole selector.
            if (kind == '#' || kind == '.' || kind == ':') {
                while (i < text.size() && sheet::isNameChar(text.at(i)))
                    ++i;
                const QString name = text.mid(start, i - start);
                if (name.isEmpty())
                    return false;
                if (kind == '#') {
                    simple.id = name.toStdString();
                    specificity += 0x100;
                } else if (kind == '.') {
                    simple.classes.push_back(name.toStdString());
                    specificity += 0x10;
                } else if (name.compare(QLatin1String("link"), Qt::CaseInsensitive) == 0) {
                    simple.link = true;
                    specificity += 0x10;
                } else {
                    return false;
                }
            } else if (kind == '[') {
                // Operators ~=, |=, ^=, $= and *= reject the selector. A value in matching quotes
                // loses them, and it is later compared with case kept.
                const qsizetype close = text.indexOf(']', i);
                if (close < 0)
                    return false;
                const QString inside = text.mid(start, close - start);
                const qsizetype equals = inside.indexOf('=');
                QString name = (equals < 0 ? inside : inside.left(equals)).trimmed().toLower();
                QString value;
                if (equals >= 0) {
                    if (name.endsWith('~') || name.endsWith('|') || name.endsWith('^') || name.endsWith('$') || name.endsWith('*'))
                        return false;
                    value = inside.mid(equals + 1).trimmed();
                    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                        value = value.mid(1, value.size() - 2);
                }
                simple.attributes.push_back({name.toStdString(), value.toStdString(), equals >= 0});
                specificity += 0x10;
                i = close + 1;
            } else {
                // Any other character, such as a digit starting a part, rejects the selector.
                return false;
            }
        }
        // directlyIn[i] describes how parts[i + 1] relates to parts[i].
        if (!selector.parts.empty())
            selector.directlyIn.push_back(directly);
        directly = false;
        selector.parts.push_back(std::move(simple));
        selector.specificity += specificity;
    }
    // A selector of only spaces or '>' yields no parts and fails.
    return !selector.parts.empty();
}

// Nodes without a tag or without a page element never match.
bool ShownStyleSheet::matchesSimple(const Simple& simple, const ShownNode& node, double& bytes)
{
    if (!node.tagged || !node.element)
        return false;
    if (!simple.tag.empty() && simple.tag != *node.name)
        return false;
    const PageNode& element = *node.element;
    // An attribute is looked for among all the element's; what is compared counts too.
    const auto attribute = [&](const std::string& name) {
        // Each lookup charges the number of the element's attributes, whether or not the name is
        // found.
        bytes += double(element.attributes.size());
        return element.attribute(name);
    };
    if (!simple.id.empty()) {
        const std::string* id = attribute("id");
        if (!id || *id != simple.id)
            return false;
    }
    if (!simple.classes.empty()) {
        const std::string* value = attribute("class");
        if (!value)
            return false;
        for (const std::string& wanted : simple.classes) {
            bytes += double(value->size());
            bool found = false;
            // The class value is split on ' ' only. Each wanted class costs the value's length,
            // and every wanted class must be present.
            for (std::size_t at = 0; at < value->size() && !found;) {
                const std::size_t space = std::min(value->find(' ', at), value->size());
                found = value->compare(at, space - at, wanted) == 0;
                at = space + 1;
            }
            if (!found)
                return false;
        }
    }
    for (const Simple::Attribute& wanted : simple.attributes) {
        const std::string* present = attribute(wanted.name);
        if (!present || (wanted.compared && *present != wanted.value))
            return false;
    }
    // :link selects only an <a> that has an href.
    return !simple.link || (node.id == ShownNode::Tag::A && node.hasHref);
}

// Works from the right: the last part must match the element itself. Each earlier part is looked
// for among its ancestors: only the parent when directlyIn says so, otherwise the nearest ancestor
// that matches, and the search for the next part goes on from there. Node 0 is never tried. For
// "ul li" on an li whose parent is a ul, two elements are tried, so units gains 2 * kRule plus the
// bytes compared.
bool ShownStyleSheet::matches(const Selector& selector, const std::deque<ShownNode>& nodes, int index, double& units) const
{
    // From the selected element outwards; an element "inside" another is looked for up to 64
    // levels out. Each element tried costs ShownBudget::kRule, each byte of an attribute
    // compared ShownBudget::kMatchByte.
    double bytes = 0;
    std::size_t tried = 1;
    const auto done = [&](bool matched) {
        units += double(tried) * ShownBudget::kRule + bytes * ShownBudget::kMatchByte;
        return matched;
    };
    int part = int(selector.parts.size()) - 1;
    if (!matchesSimple(selector.parts[std::size_t(part)], nodes[std::size_t(index)], bytes))
        return done(false);
    int node = index;
    for (--part; part >= 0; --part) {
        const bool directly = selector.directlyIn[std::size_t(part)];
        int levels = 0;
        bool matched = false;
        do {
            node = nodes[std::size_t(node)].parent;
            // Reaching the document (index 0) or passing 64 levels for one part means no match.
            if (node <= 0 || ++levels > 64)
                return done(false);
            ++tried;
            matched = matchesSimple(selector.parts[std::size_t(part)], nodes[std::size_t(node)], bytes);
        } while (!matched && !directly);
        if (!matched)
            return done(false);
    }
    return done(true);
}

// Every rule's cost is taken, even when it does not select. If the budget runs out partway, the
// element gets no declarations at all, not even from rules already matched.
std::vector<ShownStyleSheet::Declaration> ShownStyleSheet::declarations(const std::deque<ShownNode>& nodes, int index,
                                                                         ShownBudget& budget, std::size_t tables) const
{
    std::vector<const Rule*> matched;
    for (const Rule& rule : m_rules) {
        double units = 0;
        const bool selects = matches(rule.selector, nodes, index, units);
        if (!budget.take(units, tables))
            return {};
        if (selects)
            matched.push_back(&rule);
    }
    // Ascending order, so the rule that should win comes last. Example: "p{color:red}"
    // (specificity 1, order 0) and ".x{color:blue}" (0x10, order 1) give red, then blue.
    std::stable_sort(matched.begin(), matched.end(), [](const Rule* a, const Rule* b) {
        return a->selector.specificity != b->selector.specificity ? a->selector.specificity < b->selector.specificity
                                                                  : a->order < b->order;
    });
    std::vector<Declaration> out;
    for (const Rule* rule : matched)
        out.insert(out.end(), rule->declarations.begin(), rule->declarations.end());
    return out;
}

// Keeps the declarations' order, so overriding still works in the elements inside.
std::vector<ShownStyleSheet::Declaration> ShownStyleSheet::inherited(const std::vector<Declaration>& declarations)
{
    std::vector<Declaration> out;
    for (const Declaration& d : declarations)
        if (sheet::isInherited(d.first))
            out.push_back(d);
    return out;
}
