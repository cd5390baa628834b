/*
 * Turns one element of the page's tree into the formats the text document gets for it.
 * ShownStyle::element first copies what the parent passes on (initialize), then applies in order:
 * the sheet declarations the parent hands down, the tag's own style, the sheets' rules for this
 * element, and last its attributes, so each later step overrides the earlier ones. Declarations
 * and attributes are parsed here into character and block formats, margin and padding sides, list
 * styles and the table, cell and picture details of ShownNode, with lengths and font sizes clamped
 * to fixed limits. Each batch of declarations is paid for from ShownBudget before it is applied.
 * Text nodes take only the inherited part.
 */
#include "ShownStyle.h"

#include "ShownBudget.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QPixmap>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {
// Named apart from the helpers of the library's other sources (the test build compiles them in
// one unit).
namespace style {

using Tag = ShownNode::Tag;
using Display = ShownNode::Display;
using WhiteSpace = ShownNode::WhiteSpace;

// One row of the name table: the tag a name maps to and how that tag is laid out (block, inline,
// table part, or not shown).
struct Element {
    const char* name;
    Tag tag;
    Display display;
};

// By name, as the text document knows them ("qt" is its name for the body).
constexpr std::array<Element, 60> kElements = {{
    {"a", Tag::A, Display::Inline},           {"address", Tag::Address, Display::Inline},
    {"b", Tag::B, Display::Inline},           {"big", Tag::Big, Display::Inline},
    {"blockquote", Tag::Blockquote, Display::Block}, {"body", Tag::Body, Display::Block},
    {"br", Tag::Br, Display::Inline},         {"caption", Tag::Caption, Display::Block},
    {"center", Tag::Center, Display::Block},  {"cite", Tag::Cite, Display::Inline},
    {"code", Tag::Code, Display::Inline},     {"dd", Tag::Dd, Display::Block},
    {"dfn", Tag::Dfn, Display::Inline},       {"div", Tag::Div, Display::Block},
    {"dl", Tag::Dl, Display::Block},          {"dt", Tag::Dt, Display::Block},
    {"em", Tag::Em, Display::Inline},         {"font", Tag::Font, Display::Inline},
    {"h1", Tag::H1, Display::Block},          {"h2", Tag::H2, Display::Block},
    {"h3", Tag::H3, Display::Block},          {"h4", Tag::H4, Display::Block},
    {"h5", Tag::H5, Display::Block},          {"h6", Tag::H6, Display::Block},
    {"head", Tag::Head, Display::None},       {"hr", Tag::Hr, Display::Block},
    {"html", Tag::Html, Display::Inline},     {"i", Tag::I, Display::Inline},
    {"img", Tag::Img, Display::Inline},       {"kbd", Tag::Kbd, Display::Inline},
    {"li", Tag::Li, Display::Block},          {"link", Tag::Link, Display::None},
    {"meta", Tag::Meta, Display::None},       {"nobr", Tag::Nobr, Display::Inline},
    {"ol", Tag::Ol, Display::Block},          {"p", Tag::P, Display::Block},
    {"pre", Tag::Pre, Display::Block},        {"qt", Tag::Body, Display::Block},
    {"s", Tag::S, Display::Inline},           {"samp", Tag::Samp, Display::Inline},
    {"script", Tag::Script, Display::None},   {"small", Tag::Small, Display::Inline},
    {"span", Tag::Span, Display::Inline},     {"strong", Tag::Strong, Display::Inline},
    {"style", Tag::Style, Display::None},     {"sub", Tag::Sub, Display::Inline},
    {"sup", Tag::Sup, Display::Inline},       {"table", Tag::Table, Display::Table},
    {"tbody", Tag::Tbody, Display::Table},    {"td", Tag::Td, Display::Block},
    {"tfoot", Tag::Tfoot, Display::Table},    {"th", Tag::Th, Display::Block},
    {"thead", Tag::Thead, Display::Table},    {"title", Tag::Title, Display::None},
    {"tr", Tag::Tr, Display::Table},          {"tt", Tag::Tt, Display::Inline},
    {"u", Tag::U, Display::Inline},           {"ul", Tag::Ul, Display::Block},
    {"var", Tag::Var, Display::Inline},       {"", Tag::Unknown, Display::Inline},
}};

// Linear search by tag; the first row with that tag wins, so Tag::Body resolves to the "body" row
// before "qt". Tag::Unknown finds the empty-named last row.
const Element* find(Tag tag)
{
    for (const Element& e : kElements)
        if (e.tag == tag)
            return &e;
    return nullptr;
}

QString lower(const QString& s)
{
    return s.toLower();
}

// Reads a colour value. Values starting with "rgb" are parsed by hand: the text between the first
// "(" and the first ")" is split on commas and the first three parts are read as numbers or
// percentages. For example, "rgb(100%, 0, 50%)" gives 255, 0, 127 (percent times 2.55, truncated,
// held to 0..255). A fourth part such as an alpha is ignored. A missing bracket, fewer than three
// parts or a non-number gives an invalid colour. Anything else goes to QColor::fromString (names,
// hex).
QColor colorOf(const QString& value)
{
    const QString v = value.trimmed();
    if (v.startsWith(QLatin1String("rgb"), Qt::CaseInsensitive)) {
        const qsizetype open = v.indexOf('(');
        const qsizetype close = v.indexOf(')');
        if (open < 0 || close < open)
            return {};
        const QStringList parts = v.mid(open + 1, close - open - 1).split(',');
        if (parts.size() < 3)
            return {};
        int rgb[3];
        for (int i = 0; i < 3; ++i) {
            QString part = parts[i].trimmed();
            const bool percent = part.endsWith('%');
            bool ok = false;
            const double number = (percent ? part.chopped(1) : part).toDouble(&ok);
            if (!ok)
                return {};
            // The clamp also covers negative and overlarge numbers: "rgb(300, -5, 0)" becomes 255,
            // 0, 0.
            rgb[i] = std::clamp(int(percent ? number * 2.55 : number), 0, 255);
        }
        return QColor(rgb[0], rgb[1], rgb[2]);
    }
    return QColor::fromString(v);
}

// A length the page gives, in pixels, held to what a screen shows. The layout counts in 64ths
// of a pixel in 32 bits: spacings, paddings and widths of millions of pixels, added up across
// the cells of nested tables, overflow it, and its layout then no longer ends.
constexpr qreal kMaxPixels = 2000;
// Largest percentage of an attribute length: a length is never more than the whole.
constexpr qreal kMaxPercent = 100;
// Font sizes likewise: a letter of some hundred pixels is the largest a page needs; HTML's font
// sizes go from 1 to 7 (an adjustment of -2 to 4).
constexpr int kMaxFontPixels = 400;
constexpr qreal kMaxFontPoints = 300;
constexpr int kMinFontAdjustment = -2;
constexpr int kMaxFontAdjustment = 4;

// Parses text as a number and clamps it to plus or minus limit; NaN and infinities are rejected,
// so out is written only on success. Example: "5000" with kMaxPixels gives 2000 and true; "abc"
// gives false and out unchanged.
bool heldNumber(QStringView text, qreal limit, qreal* out)
{
    bool ok = false;
    const qreal number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return false;
    *out = std::clamp(number, -limit, limit);
    return true;
}

// The length of an attribute: a number of pixels, or a percentage (at most the whole).
void setLength(QTextLength* length, const QString& value)
{
    // A plain number is tried first; "50%" fails that parse and falls through to the percentage
    // branch.
    qreal number = 0;
    if (heldNumber(value, kMaxPixels, &number)) {
        *length = QTextLength(QTextLength::FixedLength, number);
        return;
    }
    QStringView v = QStringView(value).trimmed();
    // "50%" gives a 50 percent length, "150%" is held to 100, and "-10%" becomes 0 through the
    // max. Any other text leaves *length as it was.
    if (!v.isEmpty() && v.endsWith(u'%') && heldNumber(v.chopped(1), kMaxPercent, &number))
        *length = QTextLength(QTextLength::PercentageLength, std::max<qreal>(number, 0));
}

// Pixel values of attributes such as table border or cell spacing, held to plus or minus
// kMaxPixels; on failure the target keeps its earlier value.
bool setReal(qreal* target, const QString& value)
{
    return heldNumber(value, kMaxPixels, target);
}

// Unclamped: callers bound the result themselves (row and column spans).
bool setInt(int* target, const QString& value)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    if (ok)
        *target = number;
    return ok;
}

// Underlined as the reader sets it through a font: both the font's and the format's property.
void setUnderline(QTextCharFormat& chars, bool on)
{
    // Setting the font underline alone would leave the explicit property unset; both are written
    // so later hasProperty checks see it either way.
    chars.setFontUnderline(on);
    chars.setProperty(QTextFormat::FontUnderline, on);
}

// The part of an element's formats the text document's own style gives its tag, as it applies
// declarations: font weight, size, style and family, decoration, alignment, white space, lists.
void applyTagStyle(ShownNode& node)
{
    // Only tags listed here change anything; H6 and all others fall to the default and keep the
    // inherited formats.
    QTextCharFormat& chars = node.charFormat;
    switch (node.id) {
    case Tag::A:
        // A link gets the palette's link colour and underline only when it has a non-empty href
        // (set in ShownStyle::element before this runs); a bare named anchor looks like plain
        // text.
        if (node.hasHref) {
            chars.setForeground(QGuiApplication::palette().color(QPalette::Link));
            setUnderline(chars, true);
        }
        break;
    case Tag::U:
        setUnderline(chars, true);
        break;
    case Tag::B:
    case Tag::Strong:
        chars.setFontWeight(QFont::Bold);
        break;
    // Headings are bold and then share the size step with big and small. Example: H2 gets
    // adjustment 2, H4 0, while H5 and Small fall to the default branch and get -1.
    case Tag::H1: case Tag::H2: case Tag::H3: case Tag::H4: case Tag::H5:
        chars.setFontWeight(QFont::Bold);
        [[fallthrough]];
    case Tag::Big:
    case Tag::Small: {
        int adjustment = 0;
        switch (node.id) {
        case Tag::H1: adjustment = 3; break;
        case Tag::H2: adjustment = 2; break;
        case Tag::H3: case Tag::Big: adjustment = 1; break;
        case Tag::H4: adjustment = 0; break;
        default: adjustment = -1; break;
        }
        chars.setProperty(QTextFormat::FontSizeAdjustment, adjustment);
        break;
    }
    case Tag::Th:
        chars.setFontWeight(QFont::Bold);
        node.blockFormat.setAlignment(Qt::AlignCenter);
        break;
    case Tag::Center:
        node.blockFormat.setAlignment(Qt::AlignCenter);
        break;
    case Tag::Td:
        node.blockFormat.setAlignment(Qt::AlignLeft);
        break;
    case Tag::S:
        chars.setFontStrikeOut(true);
        break;
    case Tag::Em: case Tag::I: case Tag::Cite: case Tag::Address: case Tag::Var: case Tag::Dfn:
        chars.setFontItalic(true);
        break;
    case Tag::Sub:
        chars.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        break;
    case Tag::Sup:
        chars.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        break;
    case Tag::Ul:
    case Tag::Ol:
        // A list records that it set its own style, so list-style declarations and type attributes
        // that follow can override it.
        node.listStyle = node.id == Tag::Ul ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal;
        node.ownListStyle = true;
        break;
    case Tag::Code: case Tag::Tt: case Tag::Kbd: case Tag::Samp: case Tag::Pre:
        // The monospaced family is taken from the system's fixed font, its first family name only.
        chars.setFontFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).families().value(0)});
        if (node.id == Tag::Pre)
            node.whiteSpace = WhiteSpace::Pre;
        break;
    case Tag::Br:
        // A line break keeps its line separator character instead of having it collapsed as white
        // space.
        node.whiteSpace = WhiteSpace::PreWrap;
        break;
    case Tag::Nobr:
        node.whiteSpace = WhiteSpace::NoWrap;
        break;
    default:
        break;
    }
}

// What an element inherits, and what its tag gives it before any style.
void initialize(std::deque<ShownNode>& nodes, int index)
{
    // Nodes live in a deque, so references to the node and its parent stay valid here; index 0 is
    // the root and every other node's parent index points at an earlier entry.
    ShownNode& node = nodes[std::size_t(index)];
    const ShownNode& parent = nodes[std::size_t(node.parent)];
    // The whole character format is inherited first; the steps after it clear what must not pass
    // on.
    node.charFormat = parent.charFormat;
    // A node taken again keeps what the reader does not set anew (as Qt's does).
    if (node.id == Tag::Html)
        node.blockFormat.setLayoutDirection(Qt::LeftToRight);
    else if (parent.blockFormat.hasProperty(QTextFormat::LayoutDirection))
        node.blockFormat.setLayoutDirection(parent.blockFormat.layoutDirection());
    // Inside a hidden element (head, script, style, title) everything stays hidden, whatever its
    // own tag says.
    if (parent.display == Display::None)
        node.display = Display::None;
    // Alignment passes down except from a table straight to its children (other than its caption),
    // so a table's align does not align its rows' contents. When the parent has none, an alignment
    // the node already held is cleared.
    if (parent.id != Tag::Table || node.id == Tag::Caption) {
        if (parent.blockFormat.hasProperty(QTextFormat::BlockAlignment))
            node.blockFormat.setAlignment(parent.blockFormat.alignment());
        else if (node.blockFormat.hasProperty(QTextFormat::BlockAlignment))
            node.blockFormat.clearProperty(QTextFormat::BlockAlignment);
    }
    // The background goes on only to cells from their row, between inline elements, and from
    // blocks into blocks inside them (other than the body's). (A format is copied only when a
    // property is cleared that it has.)
    if ((parent.id != Tag::Tr || !node.isCell())
        && (node.display != Display::Inline || parent.display != Display::Inline)
        && (parent.id == Tag::Body || node.display != Display::Block || parent.display != Display::Block)
        && node.charFormat.hasProperty(QTextFormat::BackgroundBrush))
        node.charFormat.clearProperty(QTextFormat::BackgroundBrush);
    // The list style is inherited so that list items know the style of the list around them.
    node.listStyle = parent.listStyle;
    // Anchor names belong to the one element that set them and must not repeat on its descendants.
    if (node.charFormat.hasProperty(QTextFormat::AnchorName))
        node.charFormat.clearProperty(QTextFormat::AnchorName);
    node.whiteSpace = parent.whiteSpace;

    // Margins start at zero and paddings at -1 on each side; the tag switch, the declarations and
    // setBox then overwrite individual sides.
    node.margin = {0, 0, 0, 0};
    node.padding = {-1, -1, -1, -1};
    // Floating set by a former align="left/right" is reset, so a reused node starts in the flow.
    if (node.hasDetails())
        node.details().position = QTextFrameFormat::InFlow;
    int* margin = node.margin.data();
    const auto margins = [margin](int top, int bottom) {
        margin[ShownNode::Top] = top;
        margin[ShownNode::Bottom] = bottom;
    };
    // Each case gives the tag's font size step and top and bottom margins in pixels; H1, for
    // example, gets adjustment 3 with 18 above and 12 below.
    switch (node.id) {
    case Tag::A: node.charFormat.setAnchor(true); break;
    case Tag::Big: node.charFormat.setProperty(QTextFormat::FontSizeAdjustment, 1); break;
    case Tag::Small: node.charFormat.setProperty(QTextFormat::FontSizeAdjustment, -1); break;
    case Tag::H1: node.charFormat.setProperty(QTextFormat::FontSizeAdjustment, 3); margins(18, 12); break;
    case Tag::H2: node.charFormat.setProperty(QTextFormat::FontSizeAdjustment, 2); margins(16, 12); break;
    case Tag::H3: node.charFormat.setProperty(QTextFormat::FontSizeAdjustment, 1); margins(14, 12); break;
    case Tag::H4: node.charFormat.setProperty(QTextFormat::FontSizeAdjustment, 0); margins(12, 12); break;
    case Tag::H5: node.charFormat.setProperty(QTextFormat::FontSizeAdjustment, -1); margins(12, 4); break;
    case Tag::P: case Tag::Pre: margins(12, 12); break;
    case Tag::Ul:
    case Tag::Ol: {
        // Only the outermost list has margins.
        bool nested = false;
        // Walks up through the ancestors, stopping before index 0; any list ancestor makes this
        // list nested, so "ul > li > ul" gives the inner list no margins.
        for (int p = node.parent; p > 0 && !nested; p = nodes[std::size_t(p)].parent)
            nested = nodes[std::size_t(p)].isList();
        if (!nested)
            margins(12, 12);
        break;
    }
    // A br becomes a single Unicode line separator in the text, which breaks the line without
    // starting a new block.
    case Tag::Br: node.text = QChar(QChar::LineSeparator); break;
    case Tag::Blockquote:
        margins(12, 12);
        margin[ShownNode::Left] = margin[ShownNode::Right] = 40;
        node.blockFormat.setProperty(QTextFormat::BlockQuoteLevel, 1);
        break;
    case Tag::Dl: margins(8, 8); break;
    case Tag::Dd: margin[ShownNode::Left] = 30; break;
    default: break;
    }
}

// A font size of an inline style: a keyword (as an adjustment of the document's size), or
// points or pixels.
void setFontSize(QTextCharFormat& chars, const QString& value)
{
    // Keywords match exactly and the caller passes the value lowercased; they become size steps
    // relative to the document's font, not absolute sizes.
    static const std::pair<const char*, int> keywords[] = {
        {"small", -1}, {"medium", 0}, {"large", 1}, {"x-large", 2}, {"xx-large", 3}};
    for (const auto& [name, adjustment] : keywords) {
        if (value == QLatin1String(name)) {
            chars.setProperty(QTextFormat::FontSizeAdjustment, adjustment);
            return;
        }
    }
    bool ok = false;
    // "12pt" becomes 12 points and "900pt" is held to 300. Zero, negative, non-finite or
    // unparsable values and other units change nothing.
    if (value.endsWith(QLatin1String("pt"))) {
        const qreal points = value.chopped(2).toDouble(&ok);
        if (ok && points > 0 && std::isfinite(points))
            chars.setFontPointSize(std::min(points, kMaxFontPoints));
    } else if (value.endsWith(QLatin1String("px"))) {
        // Pixels must be a whole number: "14px" becomes a 14-pixel font, "1000px" is held to 400,
        // and "14.5px" fails toInt and is ignored. Only the pixel size is copied from the font,
        // not its other defaults.
        const int pixels = value.chopped(2).toInt(&ok);
        if (ok && pixels > 0) {
            QFont font;
            font.setPixelSize(std::min(pixels, kMaxFontPixels));
            chars.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
        }
    }
}

// A length of a box side in pixels ("12px" or "12").
bool pixels(const QString& value, int* out)
{
    bool ok = false;
    const QString number = value.endsWith(QLatin1String("px")) ? value.chopped(2) : value;
    const int n = number.trimmed().toInt(&ok);
    if (ok)
        *out = std::clamp(n, -int(kMaxPixels), int(kMaxPixels));
    return ok;
}

// "margin: 1px 2px" and the like: one to four values, top, right, bottom, left.
void setBox(int* box, const QString& value)
{
    // Parts after the fourth are dropped. If any of the kept parts is not a pixel length, the box
    // is left wholly unchanged, not partly set.
    const QStringList parts = value.split(' ', Qt::SkipEmptyParts);
    int v[4] = {0, 0, 0, 0};
    const int count = int(std::min<qsizetype>(parts.size(), 4));
    for (int i = 0; i < count; ++i)
        if (!pixels(parts[i], &v[i]))
            return;
    if (count == 0)
        return;
    // Missing sides follow CSS shorthand: "1px 2px" gives top 1, right 2, bottom 1, left 2, and "1
    // 2 3" gives left equal to right, 2.
    const int top = v[0];
    const int right = count > 1 ? v[1] : top;
    const int bottom = count > 2 ? v[2] : top;
    const int left = count > 3 ? v[3] : right;
    box[ShownNode::Top] = top;
    box[ShownNode::Right] = right;
    box[ShownNode::Bottom] = bottom;
    box[ShownNode::Left] = left;
}

// Maps the side named after "margin-" or "padding-" to an index into the four-entry box; anything
// else gives -1 and the declaration is skipped.
int sideOf(const QString& suffix)
{
    if (suffix == QLatin1String("top"))
        return ShownNode::Top;
    if (suffix == QLatin1String("right"))
        return ShownNode::Right;
    if (suffix == QLatin1String("bottom"))
        return ShownNode::Bottom;
    if (suffix == QLatin1String("left"))
        return ShownNode::Left;
    return -1;
}

void applyBackgroundImage(ShownNode& node, const QString& name, const QTextDocument* resources)
{
    // Without a document to ask, or with no name, nothing is set.
    if (!resources || name.isEmpty())
        return;
    // The picture is fetched from the document's resources and becomes the background brush only
    // if it is an image or pixmap; the URL property is stored in any case.
    const QVariant picture = resources->resource(QTextDocument::ImageResource, QUrl(name));
    if (picture.userType() == QMetaType::QImage || picture.userType() == QMetaType::QPixmap)
        node.charFormat.setBackground(qvariant_cast<QPixmap>(picture));
    node.charFormat.setProperty(QTextFormat::BackgroundImageUrl, name);
}

// One declaration of an inline style, of those the reader uses.
void applyDeclaration(ShownNode& node, const QString& property, const QString& value, const QTextDocument* resources)
{
    QTextCharFormat& chars = node.charFormat;
    // v is the lowercased value for keyword comparisons; colours, font families and picture names
    // are read from the original value so their case is kept.
    const QString v = lower(value);
    if (property == QLatin1String("color")) {
        const QColor color = colorOf(value);
        if (color.isValid())
            chars.setForeground(color);
    } else if (property == QLatin1String("background-color") || property == QLatin1String("background")
               || property == QLatin1String("background-image")) {
        // A picture, when named, in place of the colour.
        const qsizetype url = value.indexOf(QLatin1String("url("), 0, Qt::CaseInsensitive);
        // A url(...) wins over any colour in the same value. The name runs to the closing bracket,
        // or to the end if there is none, and one pair of matching quotes is stripped:
        // url('a.png') names a.png.
        if (url >= 0) {
            const qsizetype end = value.indexOf(')', url);
            QString name = value.mid(url + 4, end < 0 ? -1 : end - url - 4).trimmed();
            if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
                name = name.mid(1, name.size() - 2);
            applyBackgroundImage(node, name, resources);
            return;
        }
        // For the shorthand only the first word is read as a colour: "#fff no-repeat" gives #fff.
        // An invalid colour leaves the background as it was.
        const QColor color = colorOf(value.split(' ', Qt::SkipEmptyParts).value(0));
        if (color.isValid()) {
            chars.setBackground(color);
            // A rule line also gets the colour as its block background, which is where the line
            // draws its colour.
            if (node.id == Tag::Hr)
                node.blockFormat.setProperty(QTextFormat::BackgroundBrush, QBrush(color));
        }
    } else if (property == QLatin1String("font-weight")) {
        bool ok = false;
        const int weight = v.toInt(&ok);
        // Numeric weights are held to 1..1000; "bolder" and "lighter" are treated as bold and
        // normal, not relative to the inherited weight.
        if (ok)
            chars.setFontWeight(std::clamp(weight, 1, 1000));
        else if (v == QLatin1String("bold") || v == QLatin1String("bolder"))
            chars.setFontWeight(QFont::Bold);
        else if (v == QLatin1String("normal") || v == QLatin1String("lighter"))
            chars.setFontWeight(QFont::Normal);
    } else if (property == QLatin1String("font-style")) {
        if (v == QLatin1String("italic") || v == QLatin1String("oblique"))
            chars.setFontItalic(true);
        else if (v == QLatin1String("normal"))
            chars.setFontItalic(false);
    } else if (property == QLatin1String("font-size")) {
        setFontSize(chars, v);
    } else if (property == QLatin1String("font-family")) {
        QStringList families;
        for (const QString& family : value.split(','))
            families << family.trimmed().remove('"').remove('\'');
        chars.setFontFamilies(families);
    } else if (property == QLatin1String("text-decoration")) {
        // "none" clears all three lines first, so in "none underline" the later word still turns
        // underline on.
        if (v.contains(QLatin1String("none"))) {
            setUnderline(chars, false);
            chars.setFontStrikeOut(false);
            chars.setFontOverline(false);
        }
        if (v.contains(QLatin1String("underline")))
            setUnderline(chars, true);
        if (v.contains(QLatin1String("line-through")))
            chars.setFontStrikeOut(true);
        if (v.contains(QLatin1String("overline")))
            chars.setFontOverline(true);
    } else if (property == QLatin1String("text-align")) {
        if (v == QLatin1String("left"))
            node.blockFormat.setAlignment(Qt::AlignLeft);
        else if (v == QLatin1String("center"))
            node.blockFormat.setAlignment(Qt::AlignCenter);
        else if (v == QLatin1String("right"))
            node.blockFormat.setAlignment(Qt::AlignRight);
    } else if (property == QLatin1String("vertical-align")) {
        // Any value not listed, including "baseline", resets to normal alignment.
        if (v == QLatin1String("sub"))
            chars.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        else if (v == QLatin1String("super"))
            chars.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (v == QLatin1String("middle"))
            chars.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        else if (v == QLatin1String("top"))
            chars.setVerticalAlignment(QTextCharFormat::AlignTop);
        else if (v == QLatin1String("bottom"))
            chars.setVerticalAlignment(QTextCharFormat::AlignBottom);
        else
            chars.setVerticalAlignment(QTextCharFormat::AlignNormal);
    } else if (property == QLatin1String("white-space")) {
        if (v == QLatin1String("normal"))
            node.whiteSpace = WhiteSpace::Normal;
        else if (v == QLatin1String("pre"))
            node.whiteSpace = WhiteSpace::Pre;
        else if (v == QLatin1String("nowrap"))
            node.whiteSpace = WhiteSpace::NoWrap;
        else if (v == QLatin1String("pre-wrap"))
            node.whiteSpace = WhiteSpace::PreWrap;
        else if (v == QLatin1String("pre-line"))
            node.whiteSpace = WhiteSpace::PreLine;
    } else if (property == QLatin1String("list-style") || property == QLatin1String("list-style-type")) {
        static const std::pair<const char*, QTextListFormat::Style> styles[] = {
            {"none", QTextListFormat::ListStyleUndefined}, {"disc", QTextListFormat::ListDisc},
            {"square", QTextListFormat::ListSquare}, {"circle", QTextListFormat::ListCircle},
            {"decimal", QTextListFormat::ListDecimal}, {"lower-alpha", QTextListFormat::ListLowerAlpha},
            {"upper-alpha", QTextListFormat::ListUpperAlpha}, {"lower-roman", QTextListFormat::ListLowerRoman},
            {"upper-roman", QTextListFormat::ListUpperRoman}};
        // Every word of the value is tried against the table and the last match wins; "none" maps
        // to an undefined list style. Words that match nothing leave the style alone.
        for (const QString& word : v.split(' ', Qt::SkipEmptyParts)) {
            for (const auto& [name, style] : styles) {
                if (word != QLatin1String(name))
                    continue;
                node.ownListStyle = true;
                node.listStyle = style;
            }
        }
        // A list item with its own style carries it in its block format.
        if (node.id == Tag::Li && node.ownListStyle)
            node.blockFormat.setProperty(QTextFormat::ListStyle, node.listStyle);
    } else if (property == QLatin1String("text-indent")) {
        int indent = 0;
        if (pixels(v, &indent))
            node.blockFormat.setTextIndent(indent);
    } else if (property == QLatin1String("margin")) {
        setBox(node.margin.data(), v);
    } else if (property == QLatin1String("padding")) {
        setBox(node.padding.data(), v);
    } else if (property.startsWith(QLatin1String("margin-")) || property.startsWith(QLatin1String("padding-"))) {
        // The side is the text after the prefix: "margin-top" gives "top", "padding-left" gives
        // "left". The value is written only if it parses as pixels.
        const bool margin = property.startsWith(QLatin1String("margin-"));
        const int side = sideOf(property.mid(margin ? 7 : 8));
        if (side >= 0)
            pixels(v, (margin ? node.margin.data() : node.padding.data()) + side);
    }
}

// An inline style: "property: value; ...", values without comments or quoted semicolons.
void applyStyle(ShownNode& node, const QString& declarations, const QTextDocument* resources)
{
    // Splitting on every semicolon means a semicolon inside a value would cut it; declarations
    // without a colon are skipped.
    for (const QString& declaration : declarations.split(';')) {
        const qsizetype colon = declaration.indexOf(':');
        if (colon < 0)
            continue;
        QString value = declaration.mid(colon + 1).trimmed();
        // Everything from the first "!" is dropped, so "red !important" applies as "red" with no
        // special priority.
        const qsizetype important = value.indexOf('!');
        if (important >= 0)
            value = value.left(important).trimmed();
        // Only the property name is lowercased here; the value keeps its case for
        // applyDeclaration.
        applyDeclaration(node, lower(declaration.left(colon).trimmed()), value, resources);
    }
}


// The attributes the reader uses, in their order, an inline style among them.
void applyAttribute(ShownNode& node, const QString& key, QString value, const QTextDocument* resources)
{
    QTextCharFormat& chars = node.charFormat;
    // Parsed only when a branch asks for a colour; an invalid colour is set as it is.
    const auto color = [&value] { return colorOf(value); };
    switch (node.id) {
    case Tag::Font:
        // A plain size 1..7 is made relative to 3, while a signed one is already relative: "5"
        // gives 2, "+2" gives 2, "9" gives 6 which is held to 4. A non-number reads as 0, becomes
        // -3 and is held to -2.
        if (key == QLatin1String("size") && !value.isEmpty()) {
            int n = value.toInt();
            if (value.at(0) != '+' && value.at(0) != '-')
                n -= 3;
            chars.setProperty(QTextFormat::FontSizeAdjustment, std::clamp(n, kMinFontAdjustment, kMaxFontAdjustment));
        } else if (key == QLatin1String("face")) {
            QStringList families;
            for (const QString& family : value.split(','))
                families << family.trimmed();
            chars.setFontFamilies(families);
        } else if (key == QLatin1String("color")) {
            chars.setForeground(color());
        }
        break;
    case Tag::Ol:
    case Tag::Ul:
        // A type attribute marks the list as styled even when no entry matches. Single-character
        // types compare case-sensitively, so "a" and "A" differ, while words such as "Square"
        // compare lowercased.
        if (key == QLatin1String("type")) {
            node.ownListStyle = true;
            static const std::pair<const char*, QTextListFormat::Style> exact[] = {
                {"1", QTextListFormat::ListDecimal}, {"a", QTextListFormat::ListLowerAlpha},
                {"A", QTextListFormat::ListUpperAlpha}, {"i", QTextListFormat::ListLowerRoman},
                {"I", QTextListFormat::ListUpperRoman}, {"square", QTextListFormat::ListSquare},
                {"disc", QTextListFormat::ListDisc}, {"circle", QTextListFormat::ListCircle},
                {"none", QTextListFormat::ListStyleUndefined}};
            for (const auto& [name, style] : exact) {
                const bool caseMatters = QLatin1String(name).size() == 1;
                if ((caseMatters && value == QLatin1String(name)) || (!caseMatters && lower(value) == QLatin1String(name)))
                    node.listStyle = style;
            }
        }
        break;
    case Tag::A:
        if (key == QLatin1String("href"))
            chars.setAnchorHref(value);
        else if (key == QLatin1String("name"))
            chars.setProperty(QTextFormat::AnchorName, value);
        break;
    case Tag::Img:
        if (key == QLatin1String("src") || key == QLatin1String("source")) {
            node.details().imageName = value;
        } else if (key == QLatin1String("width")) {
            // The size is first set to -2 and setReal overwrites it only on success, so an
            // unparsable width or height leaves -2.
            node.details().imageWidth = -2;
            setReal(&node.details().imageWidth, value);
        } else if (key == QLatin1String("height")) {
            node.details().imageHeight = -2;
            setReal(&node.details().imageHeight, value);
        } else if (key == QLatin1String("title")) {
            node.text = value;
        }
        break;
    case Tag::Tr:
    case Tag::Body:
        if (key == QLatin1String("bgcolor"))
            chars.setBackground(color());
        else if (key == QLatin1String("background"))
            applyBackgroundImage(node, value, resources);
        break;
    case Tag::Th:
    case Tag::Td:
        if (key == QLatin1String("width")) {
            setLength(&node.details().width, value);
        } else if (key == QLatin1String("bgcolor")) {
            chars.setBackground(color());
        } else if (key == QLatin1String("background")) {
            applyBackgroundImage(node, value, resources);
        } else if (key == QLatin1String("rowspan")) {
            // Only a parsed span is adjusted: spans under 1 become 1, and column spans are also
            // capped at 20480.
            if (setInt(&node.details().rowSpan, value))
                node.details().rowSpan = std::max(1, node.details().rowSpan);
        } else if (key == QLatin1String("colspan")) {
            if (setInt(&node.details().columnSpan, value))
                node.details().columnSpan = std::clamp(node.details().columnSpan, 1, 20480);
        }
        break;
    case Tag::Table:
        if (key == QLatin1String("border"))
            setReal(&node.details().tableBorder, value);
        else if (key == QLatin1String("bgcolor"))
            chars.setBackground(color());
        else if (key == QLatin1String("bordercolor"))
            node.details().borderBrush = color();
        else if (key == QLatin1String("background"))
            applyBackgroundImage(node, value, resources);
        else if (key == QLatin1String("cellspacing"))
            setReal(&node.details().cellSpacing, value);
        else if (key == QLatin1String("cellpadding"))
            setReal(&node.details().cellPadding, value);
        else if (key == QLatin1String("width"))
            setLength(&node.details().width, value);
        else if (key == QLatin1String("height"))
            setLength(&node.details().height, value);
        break;
    case Tag::Hr:
        if (key == QLatin1String("width"))
            setLength(&node.details().width, value);
        break;
    case Tag::Pre:
        if (key == QLatin1String("class") && value.startsWith(QLatin1String("language-")))
            node.blockFormat.setProperty(QTextFormat::BlockCodeLanguage, value.mid(9));
        break;
    default:
        break;
    }

    // These attributes apply to every tag, after the tag-specific ones above; a style attribute
    // runs through the same path as sheet declarations.
    if (key == QLatin1String("style")) {
        applyStyle(node, value, resources);
    } else if (key == QLatin1String("align")) {
        value = lower(value);
        // Left and right are absolute, so they do not flip in right-to-left text; center and
        // justify are not.
        bool aligned = true;
        if (value == QLatin1String("left"))
            node.blockFormat.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        else if (value == QLatin1String("right"))
            node.blockFormat.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        else if (value == QLatin1String("center"))
            node.blockFormat.setAlignment(Qt::AlignHCenter);
        else if (value == QLatin1String("justify"))
            node.blockFormat.setAlignment(Qt::AlignJustify);
        else
            aligned = false;
        // On a picture, left or right alignment makes it float to that side, while center or
        // justify keep it in the flow. Values that are not horizontal alignments act as vertical
        // ones: "middle" and "top" set the picture's vertical alignment.
        if (node.id == Tag::Img) {
            if (aligned) {
                if (node.blockFormat.alignment() & Qt::AlignLeft)
                    node.details().position = QTextFrameFormat::FloatLeft;
                else if (node.blockFormat.alignment() & Qt::AlignRight)
                    node.details().position = QTextFrameFormat::FloatRight;
            } else if (value == QLatin1String("middle")) {
                chars.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            } else if (value == QLatin1String("top")) {
                chars.setVerticalAlignment(QTextCharFormat::AlignTop);
            }
        }
    } else if (key == QLatin1String("valign")) {
        value = lower(value);
        if (value == QLatin1String("top"))
            chars.setVerticalAlignment(QTextCharFormat::AlignTop);
        else if (value == QLatin1String("middle"))
            chars.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        else if (value == QLatin1String("bottom"))
            chars.setVerticalAlignment(QTextCharFormat::AlignBottom);
    } else if (key == QLatin1String("dir")) {
        value = lower(value);
        if (value == QLatin1String("ltr"))
            node.blockFormat.setLayoutDirection(Qt::LeftToRight);
        else if (value == QLatin1String("rtl"))
            node.blockFormat.setLayoutDirection(Qt::RightToLeft);
    } else if (key == QLatin1String("title")) {
        chars.setToolTip(value);
    } else if (key == QLatin1String("id")) {
        // An id makes the element a link target under that name, the same as a named anchor.
        chars.setAnchor(true);
        chars.setProperty(QTextFormat::AnchorName, value);
    }
}

} // namespace style
} // namespace

// Exact, case-sensitive comparison against the table; any name not listed, the empty name
// included, gives Tag::Unknown.
ShownNode::Tag ShownStyle::tagOf(const std::string& name)
{
    for (const style::Element& e : style::kElements)
        if (name == e.name)
            return e.tag;
    return ShownNode::Tag::Unknown;
}

ShownNode::Display ShownStyle::displayOf(ShownNode::Tag tag)
{
    // Tags without a row lay out as inline.
    const style::Element* e = style::find(tag);
    return e ? e->display : ShownNode::Display::Inline;
}

void ShownStyle::element(std::deque<ShownNode>& nodes, int index, const PageNode& element, const ShownStyleSheet& sheets,
                         const QTextDocument* resources, ShownBudget& budget, std::size_t tables)
{
    // The node keeps a pointer to the element, so the element must outlive the node.
    ShownNode& node = nodes[std::size_t(index)];
    node.element = &element;
    // hasHref must be known before applyTagStyle, which gives only links with a target their link
    // look.
    for (const auto& [name, value] : element.attributes)
        if (name == "href" && node.id == ShownNode::Tag::A && !value.empty())
            node.hasHref = true;
    style::initialize(nodes, index);
    // What the sheets give the elements around it, then its tag, then the sheets' rules for it.
    // (Each declaration applied costs the budget; so do those the element keeps for the
    // elements inside it, which it holds as many as it applies.)
    const auto& around = nodes[std::size_t(node.parent)].inheritedDeclarations;
    if (around && budget.take(double(around->size()) * ShownBudget::kDeclaration, tables))
        for (const auto& [property, value] : *around)
            style::applyDeclaration(node, property, value, resources);
    style::applyTagStyle(node);
    node.inheritedDeclarations = around;
    // A spent budget skips the sheets entirely, leaving the node with only inherited and tag
    // formats plus its attributes.
    if (!sheets.isEmpty() && !budget.spent()) {
        const std::vector<ShownStyleSheet::Declaration> own = sheets.declarations(nodes, index, budget, tables);
        // If the budget cannot pay for the matched declarations, the function returns here and the
        // element's attributes are never applied either.
        if (!budget.take(double(own.size()) * ShownBudget::kDeclaration, tables))
            return;
        for (const auto& [property, value] : own)
            style::applyDeclaration(node, property, value, resources);
        // Declarations passed to descendants are the parent's first and then this element's, so
        // the element's own win when applied in order. With none of its own, the node shares its
        // parent's list through the same pointer.
        std::vector<ShownStyleSheet::Declaration> inherited = ShownStyleSheet::inherited(own);
        if (!inherited.empty()) {
            if (around)
                inherited.insert(inherited.begin(), around->begin(), around->end());
            node.inheritedDeclarations = std::make_shared<const std::vector<ShownStyleSheet::Declaration>>(std::move(inherited));
        }
    }
    // Attributes come last, so they override sheet rules and inline styles set earlier for the
    // same property; an attribute key is lowercased, its value kept as given.
    for (const auto& [name, value] : element.attributes) {
        // The reader takes no attribute without a value.
        if (value.empty())
            continue;
        style::applyAttribute(node, QString::fromStdString(name).toLower(), QString::fromStdString(value), resources);
    }
}

// Text carries no tag or attributes, so it only takes what its element passes on.
void ShownStyle::text(std::deque<ShownNode>& nodes, int index)
{
    style::initialize(nodes, index);
}
