// The bounds a page is held to on its way from the parser to the screen: the start tags' attributes
// before gumbo, the parsed tree, the tree's form between the page helper and the program, and
// what reaches the text document's layout.
#include "HtmlTagBounds.h"
#include "PageDocument.h"
#include "PageParser.h"
#include "PageShapes.h"
#include "PageWire.h"
#include "ParsedPage.h"
#include "ProcessMemory.h"
#include "ShownPage.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

const PageNode* firstElement(const PageDocument& doc, const std::string& tag)
{
    for (const PageNode* e : doc.elements())
        if (e->tag == tag)
            return e;
    return nullptr;
}

TEST(HtmlTagBounds, StartTagsKeepTheirFirstAttributesOnly)
{
    const struct {
        const char* what;
        std::string html;
        std::string bounded; // empty: unchanged
        std::size_t startTags;
    } cases[] = {
        {"within the bound", "<p a=1 b=2 c=3>x</p>", "", 1},
        {"beyond it", "<p a=1 b=2 c=3 d=4 e=5>x</p>", "<p a=1 b=2 c=3 >x</p>", 1},
        {"quoted values hold blanks and '>'", "<p a=\"x > y\" b='1 2' c=3 d=4>", "<p a=\"x > y\" b='1 2' c=3 >", 1},
        {"a name right after a quoted value", "<p a=\"1\"b=2 c=3 d=4>", "<p a=\"1\"b=2 c=3 >", 1},
        {"repeated names count", "<p a a a a a>", "<p a a a >", 1},
        {"self-closing stays so", "<br a b c d/>", "<br a b c />", 1},
        {"html and body share one bound", "<html a=1 b=2><body c=3 d=4><html e=5><p f g h i>",
         "<html a=1 b=2><body c=3 ><html ><p f g h >", 4},
        {"a comment's text is no tag", "<!-- <p a b c d> --><p>", "", 1},
        {"end tags keep as few", "<p>x</p a b c d>", "<p>x</p a b c >", 1},
        {"a tag cut off by the page's end: the parser reads its attributes", "<p a b c d e", "<p a b c ", 0},
        // Raw text, CDATA and plaintext: read as HTML reads them and as SVG and MathML do.
        {"a script's text holds tags in SVG", "<script>s = '<p a b c d>'</script><p a b c d>",
         "<script>s = '<p a b c >'</script><p a b c >", 3},
        {"so does a style sheet's", "<svg><style><p a b c d></style><i>", "<svg><style><p a b c ></style><i>", 4},
        {"a text whose markup ends after it becomes text", "<svg><style><!--</style><p a b c d>",
         "<svg><style>&lt;!--</style><p a b c >", 3},
        {"as does one that holds raw text of its own", "<title><style>a</title><p a b c d>",
         "<title>&lt;style>a</title><p a b c >", 2},
        {"a title's markup within it", "<title><p a b c d></title>", "<title><p a b c ></title>", 2},
        {"a raw-text element left open: the markup after it", "<svg><title><p a b c d>", "<svg><title><p a b c >", 3},
        {"after <plaintext> the markup after it", "<plaintext><p a b c d e>", "<plaintext><p a b c >", 2},
        {"<![CDATA[ outside SVG ends at '>'", "<p><![CDATA[x><b a b c d>", "<p><![CDATA[x><b a b c >", 2},
        {"and its section up to ]]> is markup too", "<p><![CDATA[x><b a b c d>]]>", "<p><![CDATA[x><b a b c >]]>", 2},
        {"a section whose markup ends after it becomes text", "<svg><![CDATA[>x<!--]]><p a b c d>",
         "<svg><![CDATA[>x&lt;!--]]><p a b c >", 2},
        {"end tags are not counted", "<p><b></b><i></i></p>", "", 3},
        {"counted up to one beyond the bound", "<p><b><i><u><s>", "", 5},
        {"and no further", "<p><b><i><u><s><a><q>", "", 5},
    };
    for (const auto& c : cases) {
        std::string out = "old";
        const HtmlTagBounds::Result result = HtmlTagBounds::apply(c.html, 3, 4, out);
        EXPECT_EQ(result.changed, !c.bounded.empty()) << c.what;
        if (result.changed) {
            EXPECT_EQ(out, c.bounded) << c.what;
        }
        EXPECT_EQ(result.startTags, c.startTags) << c.what;
    }
}

// The shapes whose attributes gumbo compares or merges one by one (time in the square of their
// number): each element keeps the bound's first attributes, <html> and <body> all theirs together.
TEST(PageParser, ElementsKeepAtMostTheBoundsAttributes)
{
    const std::size_t bound = PageDocument::kMaxAttributes;
    const struct {
        const char* what;
        std::string html;
        const char* tag;
        std::size_t kept;
    } cases[] = {
        {"one tag of many attributes", "<p" + attributes(5000) + ">x</p>", "p", bound},
        {"repeated <html> tags", tagsOfOneAttribute("html", 60000), "html", bound},
        {"repeated <body> tags", tagsOfOneAttribute("body", 60000), "body", bound},
        {"a few", "<p" + attributes(3) + ">x</p>", "p", 3},
        {"after <![CDATA[ outside SVG and MathML", "<p><![CDATA[x><b" + attributes(5000) + ">", "b", bound},
        {"a tag in SVG's style sheet", "<svg><style><p" + attributes(5000) + ">x</p></style>", "p", bound},
        {"after an SVG title left open", "<svg><title><rect" + attributes(5000) + ">", "rect", bound},
        {"a tag in a style sheet the parser ignores", "<frameset><style><frame" + attributes(5000) + "></style>", "frame",
         bound},
    };
    for (const auto& c : cases) {
        const PageParser::Outcome outcome = PageParser::parse(c.html);
        ASSERT_EQ(outcome.failure, PageParser::Failure::None) << c.what;
        const PageNode* element = firstElement(outcome.document, c.tag);
        ASSERT_NE(element, nullptr) << c.what;
        ASSERT_EQ(element->attributes.size(), c.kept) << c.what;
        EXPECT_EQ(element->attributes.front().first, "a0") << c.what;
        EXPECT_EQ(element->attributes.back().first, std::string("a").append(std::to_string(c.kept - 1))) << c.what;
    }
}

// A title whose text, read as markup, would not end with it is made text for the parser: "&lt;"
// where it had '<', which reads as the same text.
TEST(PageParser, ATitleMadeTextReadsAsItWas)
{
    const PageParser::Outcome outcome = PageParser::parse("<title>a<b &amp; <!--c</title><p>x</p>");
    ASSERT_EQ(outcome.failure, PageParser::Failure::None);
    const PageNode* title = firstElement(outcome.document, "title");
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->children.size(), 1u);
    EXPECT_EQ(title->children.front()->text, "a<b & <!--c");
    ASSERT_NE(firstElement(outcome.document, "p"), nullptr);
}

TEST(PageParser, PagesOfMoreElementsThanTheBoundAreRefused)
{
    const struct {
        const char* what;
        std::string html;
        PageParser::Failure failure;
    } cases[] = {
        {"start tags beyond the bound", repeated(PageDocument::kMaxElements + 1, "<br>"), PageParser::Failure::TooManyElements},
        // 120,000 start tags, but each table gets a tbody and a row of its own: 240,000 elements.
        {"elements the parser adds", repeated(60000, "<table><td></table>"), PageParser::Failure::TooManyElements},
        {"within the bound", repeated(PageDocument::kMaxElements - 3, "<br>"), PageParser::Failure::None},
    };
    for (const auto& c : cases) {
        const PageParser::Outcome outcome = PageParser::parse(c.html);
        EXPECT_EQ(outcome.failure, c.failure) << c.what;
        EXPECT_EQ(outcome.document.isEmpty(), c.failure != PageParser::Failure::None) << c.what;
    }
}

// The page as the view shows it: its text, and how deep the text document nests its tables.
struct Shown {
    std::string text;
    std::size_t tables = 0;
    QString toolTips; // of the text's characters, one after the other
};

Shown shownOf(const PageDocument& page)
{
    QTextDocument document;
    ShownPage::build(page, document);
    Shown shown{document.toPlainText().toStdString(), tableDepth(document.rootFrame()), {}};
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            shown.toolTips += it.fragment().charFormat().toolTip();
    return shown;
}

// What the text document gets: at most the bound's depth of tables (their layout takes time
// exponential in it), every text as text, and nothing of scripts, style sheets, comments, SVG
// and MathML. Below the sixth table everything costs the budget 243 times: 2,000 levels of
// tables end it.
TEST(PageDocument, TheShownPageHoldsTablesFewLevelsDeepAndTextsAsText)
{
    const std::size_t bound = PageDocument::kMaxShownTableDepth;
    const struct {
        const char* what;
        std::string html;
        std::size_t tables;              // nesting the text document builds
        std::vector<std::string> shown;  // in the text shown
        std::vector<std::string> absent; // not in it
        QString toolTips = {};
    } cases[] = {
        {"nested tables beyond the bound", "<html><body>" + repeated(20, "<table><td>") + "innen", bound, {"innen"}, {}},
        {"the last shape the cut let through", "<!-- --!>" + repeated(2000, "<table><td>") + "innen", bound,
         {ShownPage::kShortened}, {"innen"}},
        {"nested tables within it", repeated(bound, "<table><tr><td>") + "innen", bound, {"innen"}, {}},
        {"tables side by side", repeated(12, "<table><tr><td>z</td></tr></table>"), 1, {"z"}, {}},
        {"a name holding '<'", "<a<table>x</a<table><b a<table=1>y</b>", 0, {"x", "y"}, {"<", "table"}},
        {"a name holding a quote", "<p \"onclick=1 title=\"t\">x</p>", 0, {"x"}, {"onclick"}, "t"},
        {"raw text as text", "<xmp><table><td>x</xmp><noembed><table>y</noembed>", 0, {"<table><td>x", "<table>y"}, {}},
        {"style sheets", "<style>p{}</style><style>a<b{}</style>x", 0, {"x"}, {"p{}", "a<b"}},
        {"comments", "<!-- <table><td> -->x", 0, {"x"}, {"<table>"}},
        {"SVG and MathML", "<svg><td>x</td><tr>y</tr></svg><math><tr><mi>z</mi></math>", 0, {}, {"x", "y", "z"}},
        {"quotes and brackets in values", "<p title='a<b>\"c&amp;'>x</p>", 0, {"x"}, {}, "a<b>\"c&"},
        {"scripts", "<p>x</p><script>document.write('<table>')</script>", 0, {"x"}, {"document", "table"}},
    };
    for (const auto& c : cases) {
        const Shown shown = shownOf(parsePage(c.html));
        EXPECT_EQ(shown.tables, c.tables) << c.what;
        for (const std::string& part : c.shown)
            EXPECT_NE(shown.text.find(part), std::string::npos) << c.what << ": " << part << " in " << shown.text.substr(0, 300);
        for (const std::string& part : c.absent)
            EXPECT_EQ(shown.text.find(part), std::string::npos) << c.what << ": " << part << " in " << shown.text.substr(0, 300);
        EXPECT_EQ(shown.toolTips, c.toolTips) << c.what;
    }
}

// Pages through the wire and back: the same tree, as far as the page, its texts and its elements
// tell.
TEST(PageWire, TreesComeBackAsTheyWent)
{
    const std::string loggerPage = "<!DOCTYPE html><html><head><title>Sonnlog</title></head><body>\n<table>\n"
                                   "<tr><td>WR</td><td>Leistung</td><td>Energie heute</td></tr>\n"
                                   "<tr><td>1</td><td>512 W</td><td>4711</td></tr>\n"
                                   "<tr><td>2</td><td>498 W</td><td>4650</td></tr>\n"
                                   "</table>\n<p></p><!-- Ende -->\n</body></html>\n";
    const struct {
        const char* what;
        std::string html;
    } cases[] = {
        {"the README's logger page", loggerPage},
        {"attributes, entities, UTF-8 and NUL", std::string("<p class=\"a b\" data-x='&lt;\xC3\xA4'>\xE2\x82\xAC ") + '\0' + " &amp;</p>"},
        {"preformatted text and a script", "<pre>\n  a\n\tb</pre><script>if (a < b) x();</script>"},
        {"nesting at the limit", repeated(600, "<div>") + "tief"},
        {"an empty page", ""},
    };
    for (const auto& c : cases) {
        const PageDocument parsed = parsePage(c.html);
        PageDocument read;
        ASSERT_TRUE(PageWire::read(PageWire::write(parsed), read)) << c.what;
        EXPECT_EQ(read.html(), parsed.html()) << c.what;
        QTextDocument shownRead;
        QTextDocument shownParsed;
        ShownPage::build(read, shownRead);
        ShownPage::build(parsed, shownParsed);
        EXPECT_EQ(shownRead.toHtml(), shownParsed.toHtml()) << c.what;
        EXPECT_EQ(read.elements().size(), parsed.elements().size()) << c.what;
        EXPECT_EQ(read.innerTexts().store, parsed.innerTexts().store) << c.what;
    }
}

// A message as the helper could write it, field by field.
class Message {
public:
    Message& raw(std::string_view bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    Message& number(std::size_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            m_bytes += static_cast<char>((value >> shift) & 0xFF);
        return *this;
    }
    Message& text(const std::string& value) { return number(value.size()).raw(value); }
    Message& element(std::size_t depth, const std::string& tag, std::size_t attributes = 0)
    {
        return raw(std::string(1, '\0')).number(depth).text(tag).number(attributes);
    }
    Message& leaf(char kind, std::size_t depth, const std::string& content)
    {
        return raw(std::string(1, kind)).number(depth).text(content);
    }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

Message header(std::size_t nodes)
{
    return Message().raw("SWPT").number(1).number(nodes);
}

// Whatever comes instead of a tree is refused, and the page it was to replace stays.
TEST(PageWire, AnythingButAValidTreeIsRefused)
{
    const std::string valid = PageWire::write(parsePage("<p class=a>x</p><!--c-->"));
    Message deep = header(PageDocument::kMaxDepth + 1);
    for (std::size_t depth = 1; depth <= PageDocument::kMaxDepth + 1; ++depth)
        deep.element(depth, "div");
    Message many = header(PageDocument::kMaxElements + 1);
    many.element(1, "html");
    for (std::size_t i = 0; i < PageDocument::kMaxElements; ++i)
        many.element(2, "br");
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"another format", "<html><body>x</body></html>"},
        {"another version", Message().raw("SWPT").number(2).number(0).raw("ENDE").bytes()},
        {"more nodes than the bound", header(PageDocument::kMaxNodes + 1).bytes() + "ENDE"},
        {"a node of an unknown kind", header(1).leaf('\x04', 1, "x").raw("ENDE").bytes()},
        {"a node at depth 0", header(1).element(0, "html").raw("ENDE").bytes()},
        {"a node two levels below its parent", header(2).element(1, "html").element(3, "body").raw("ENDE").bytes()},
        {"a child of a text", header(2).leaf('\x01', 1, "t").leaf('\x01', 2, "u").raw("ENDE").bytes()},
        {"a document type inside an element", header(2).element(1, "html").leaf('\x03', 2, "html").raw("ENDE").bytes()},
        {"an element without a name", header(1).element(1, "").raw("ENDE").bytes()},
        {"more attributes than the bound", header(1).element(1, "p", PageDocument::kMaxAttributes + 1).raw("ENDE").bytes()},
        {"a text longer than the message", header(1).raw(std::string(1, '\x01')).number(1).number(1000000).raw("x").bytes()},
        {"elements nested deeper than the bound", deep.raw("ENDE").bytes()},
        {"more elements than the bound", many.raw("ENDE").bytes()},
        {"fewer nodes than announced", header(3).element(1, "html").raw("ENDE").bytes()},
        {"no end mark", valid.substr(0, valid.size() - 4)},
        {"bytes after the end", valid + "x"},
    };
    for (const auto& c : cases) {
        PageDocument kept = parsePage("<p>bleibt</p>");
        EXPECT_FALSE(PageWire::read(c.bytes, kept)) << c.what;
        EXPECT_EQ(PageDocument::innerText(*kept.root()), "bleibt") << c.what;
    }
    // Cut off anywhere, the message is no tree.
    for (std::size_t size = 0; size < valid.size(); ++size) {
        PageDocument document;
        EXPECT_FALSE(PageWire::read(std::string_view(valid).substr(0, size), document)) << size;
    }
    PageDocument document;
    EXPECT_TRUE(PageWire::read(valid, document));
}

// An answer may announce any number of attributes: beyond the bound it is refused before room is
// made for them, whether the attributes follow or not.
TEST(PageWire, AttributesBeyondTheBoundAreRefusedBeforeRoomIsMade)
{
    Message written = header(1).element(1, "p", PageDocument::kMaxAttributes + 1);
    for (std::size_t i = 0; i <= PageDocument::kMaxAttributes; ++i)
        written.text(std::string("a").append(std::to_string(i))).text("1");
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"2^32 - 1 announced", header(1).element(1, "p", 0xFFFFFFFFu).raw("ENDE").bytes()},
        {"one beyond the bound written out", written.raw("ENDE").bytes()},
    };
    for (const auto& c : cases) {
        resetPeak();
        const long before = memoryMb("VmHWM:");
        PageDocument document;
        EXPECT_FALSE(PageWire::read(c.bytes, document)) << c.what;
        EXPECT_TRUE(document.isEmpty()) << c.what;
        EXPECT_LT(memoryMb("VmHWM:") - before, 16) << c.what;
    }
}

} // namespace
