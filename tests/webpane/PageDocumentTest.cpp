// The element tree and the inner-text rule, fixed by golden cases.
#include "PageDocument.h"
#include "PageShapes.h"
#include "PageTexts.h"
#include "ParsedPage.h"
#include "ShownPage.h"

#include <QTextDocument>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The inner text of the page's first element with the tag (by default its body).
std::string textOf(const std::string& bodyHtml, const std::string& tag = "body")
{
    const PageDocument doc = parsePage("<html><head><title>T</title></head><body>" + bodyHtml + "</body></html>");
    for (const PageNode* e : doc.elements())
        if (e->tag == tag)
            return PageDocument::innerText(*e);
    return "<no " + tag + ">";
}

struct Golden {
    const char* html;
    const char* text;
    const char* tag = "body"; // whose text
};

// Test names by position, not by the bytes of the case.
void PrintTo(const Golden& golden, std::ostream* out)
{
    *out << '"' << golden.text << '"';
}

class InnerTextGolden : public ::testing::TestWithParam<Golden> {};

TEST_P(InnerTextGolden, BodyText)
{
    EXPECT_EQ(textOf(GetParam().html, GetParam().tag), GetParam().text) << GetParam().html;
}

INSTANTIATE_TEST_SUITE_P(
    Rule, InnerTextGolden,
    ::testing::Values(
        Golden{"  a \n\t b  ", "a b"},                                        // white space collapsed, trimmed
        Golden{"<p>eins</p><p>zwei</p>", "eins\nzwei"},                      // blocks on their own lines
        Golden{"<div><p>a</p></div><div><p>b</p></div>", "a\nb"},            // never more than one break
        Golden{"a<br>b<br><br>c", "a\nb\n\nc"},                              // every <br> is a break
        Golden{"<span>a</span><b>b</b> <i>c</i>", "ab c"},                    // inline elements join
        Golden{"<table><tr><td>WR1</td><td> 12.5 </td></tr><tr><th>x</th><td></td><td>y</td></tr></table>",
               "WR1\t12.5\nx\t\ty"},                                          // cells by tabs, rows by lines
        Golden{"<pre>a  b\n c</pre>", "a  b\n c"},                            // <pre> keeps its spaces
        Golden{"x<script>var a=1;</script><style>p{}</style>y", "xy"},       // no script or style text
        Golden{"&lt;5&gt; &amp; &euro;", "<5> & \xE2\x82\xAC"},              // entities decoded, UTF-8
        Golden{"<ul><li>eins</li><li>zwei</li></ul>", "eins\nzwei"},
        Golden{"", ""},
        Golden{"<div>a</div><p>\n b</p>", "a\nb"},                              // no blank at a line start
        Golden{"<table><tr><td>1</td><td>2</td></tr><tr><td></td><td>3</td></tr></table>",
               "1\t2\n\t3"},                                                  // an empty first cell keeps its row
        Golden{"<pre><span>x\n  y</span></pre>", "x\n  y", "span"},           // inside <pre> too
        Golden{"<pre>  a</pre>", "  a"},                                       // <pre> keeps leading spaces
        Golden{"<select><option>Eins</option><option>Zwei</option></select>", "Eins\nZwei"},
        Golden{"a<span hidden>b</span>c<div style=\"color: red; DISPLAY : none\">d</div>e", "ace"},
        Golden{"<p hidden>x</p>", "", "p"},                                    // hidden: no text of its own
        Golden{"<div style=\"display:none\"><b>x</b></div>", "", "b"},         // nor inside it
        Golden{"<div style=\"display:block\">x</div>", "x", "div"}),
    [](const ::testing::TestParamInfo<Golden>& info) { return "case" + std::to_string(info.index); });

TEST(PageDocument, ElementsInDocumentOrder)
{
    const PageDocument doc = parsePage("<p>1</p><div><b>2</b></div>");
    std::string tags;
    for (const PageNode* e : doc.elements())
        tags += e->tag + " ";
    EXPECT_EQ(tags, "html head body p div b ");
}

TEST(PageDocument, TitleAndOwnTextOfTitle)
{
    const PageDocument doc = parsePage("<title> Sonnlog  Status </title><p>x</p>");
    EXPECT_EQ(doc.title(), "Sonnlog Status");
    EXPECT_EQ(PageDocument::innerText(*doc.elements()[0]), "x"); // the page's text leaves out the head
}

TEST(PageDocument, OuterHtmlEscapesAndKeepsAttributes)
{
    PageDocument doc = parsePage("<p class=\"a\" title='x&quot;y'>1 &lt; 2</p><br>");
    PageNode* p = doc.elements()[3];
    EXPECT_EQ(PageDocument::outerHtml(*p), "<p class=\"a\" title=\"x&quot;y\">1 &lt; 2</p>");
    EXPECT_EQ(PageDocument::outerHtml(*doc.elements()[4]), "<br>");
}

TEST(PageDocument, SetInnerTextReplacesChildrenAndRefusesStructure)
{
    PageDocument doc = parsePage("<table><tr><td><b>alt</b></td></tr></table>");
    PageNode* table = nullptr;
    PageNode* cell = nullptr;
    for (PageNode* e : doc.elements()) {
        if (e->tag == "table")
            table = e;
        if (e->tag == "td")
            cell = e;
    }
    ASSERT_TRUE(table && cell);
    EXPECT_FALSE(PageDocument::setInnerText(*table, "x"));
    EXPECT_TRUE(PageDocument::setInnerText(*cell, "neu <1>"));
    doc.refreshElements();
    EXPECT_EQ(PageDocument::outerHtml(*cell), "<td>neu &lt;1&gt;</td>");
    for (const PageNode* e : doc.elements())
        EXPECT_NE(e->tag, "b");
}

TEST(PageDocument, TheShownPageLeavesOutScripts)
{
    const PageDocument doc = parsePage("<p>a</p><script>alert(1)</script>");
    QTextDocument shown;
    ShownPage::build(doc, shown);
    EXPECT_EQ(shown.toPlainText(), QStringLiteral("a"));
    EXPECT_NE(doc.html().find("<script>alert(1)</script>"), std::string::npos);
}

// A page of depth nested elements of the tag around one text, as a hostile page can send.
std::string nestedPage(int depth, const std::string& tag = "div", const std::string& text = "x")
{
    std::string html = "<html><body>";
    html.reserve(std::size_t(depth) * (2 * tag.size() + 5) + 64);
    for (int i = 0; i < depth; ++i)
        html += "<" + tag + ">";
    html += text;
    for (int i = 0; i < depth; ++i)
        html += "</" + tag + ">";
    return html + "</body></html>";
}

std::size_t depthOf(const PageNode* node)
{
    std::size_t depth = 0;
    for (; node->parent; node = node->parent)
        ++depth;
    return depth;
}

// Nesting beyond the limit (here 3,000 levels) is flattened: every walk of the tree (texts,
// writing, the element list, freeing it) stays within the limit's depth, and the text stays.
TEST(PageDocument, DeeplyNestedPageIsCutAtTheNestingLimit)
{
    for (const char* tag : {"div", "b", "span"}) {
        PageDocument doc = parsePage(nestedPage(3000, tag));
        ASSERT_FALSE(doc.isEmpty()) << tag;
        std::size_t deepest = 0;
        for (const PageNode* e : doc.elements())
            deepest = std::max(deepest, depthOf(e));
        EXPECT_EQ(deepest, PageDocument::kMaxDepth) << tag;
        EXPECT_EQ(PageDocument::innerText(*doc.root()), "x") << tag;
        EXPECT_NE(doc.html().find(">x<"), std::string::npos) << tag;
        QTextDocument shown;
        ShownPage::build(doc, shown);
        EXPECT_EQ(shown.toPlainText(), QStringLiteral("x")) << tag;
        PageTexts texts;
        EXPECT_EQ(texts.quantity(&doc, "x"), 1) << tag;
        EXPECT_EQ(texts.text(&doc, 1, 1, "", 1).text, "x") << tag;
        PageNode* body = doc.elements()[2];
        ASSERT_EQ(body->tag, "body");
        EXPECT_TRUE(PageDocument::setInnerText(*body, "neu")); // frees the whole deep tree
        doc.refreshElements();
        EXPECT_EQ(doc.elements().size(), 3u);
    }
}

// A page just inside the limit keeps every level.
TEST(PageDocument, NestingWithinTheLimitStaysWhole)
{
    const int depth = int(PageDocument::kMaxDepth) - 2; // html and body are two levels
    const PageDocument doc = parsePage(nestedPage(depth));
    EXPECT_EQ(doc.elements().size(), std::size_t(depth) + 3);
    EXPECT_EQ(PageDocument::innerText(*doc.elements().back()), "x");
}

// Every element's text in one walk equals its text taken on its own.
TEST(PageDocument, InnerTextsOfAllElementsMatchEachOnItsOwn)
{
    const PageDocument doc = parsePage(
        "<title>T</title><div>a<p> b <span>c</span></p><pre> d\n<i>e</i></pre>"
        "<table><tr><td></td><td>f</td></tr><tr><td>g</td></tr></table>"
        "<ul><li>h<li>i</ul><select><option>j<option>k</select><div hidden><b>l</b></div>"
        "<template><p>m</p></template><script>n</script></div>");
    const PageDocument::ElementTexts all = doc.innerTexts();
    ASSERT_EQ(all.size(), doc.elements().size());
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all.text(i), PageDocument::innerText(*doc.elements()[i])) << doc.elements()[i]->tag;
}

// A tree built by hand: an element of the tag holding texts (strings) and elements.
struct Built {
    std::string tag;        // empty: a text node
    std::string text;
    std::vector<Built> children;
    bool hidden = false;
};

Built el(std::string tag, std::vector<Built> children, bool hidden = false)
{
    return Built{std::move(tag), {}, std::move(children), hidden};
}

Built tx(std::string text)
{
    return Built{{}, std::move(text), {}};
}

std::unique_ptr<PageNode> build(const Built& b)
{
    auto node = std::make_unique<PageNode>();
    if (b.tag.empty()) {
        node->kind = PageNode::Kind::Text;
        node->text = b.text;
        return node;
    }
    node->tag = b.tag;
    if (b.hidden)
        node->setAttribute("hidden", "");
    for (const Built& child : b.children)
        node->appendChild(build(child));
    return node;
}

// Hidden plain-text elements (title, script, style, template) inside each other, as trees the
// parser makes (<template>) and as any tree may hold them (a title in a title): each one's own
// text is the plain text of all inside it, a title's white space collapsed, the others' kept
// (trimmed at both ends), and words that run across the nested element's edge stay whole in
// the outer text. The elements inside keep the rule of their own.
TEST(PageDocument, NestedPlainTextElementsEachHaveTheirWholeText)
{
    auto document = std::make_unique<PageNode>();
    document->appendChild(build(el("html", {
        el("head", {
            el("title", {tx(" ab"), el("title", {tx("cd \n  ef ")}), tx("gh  "), el("title", {tx("  ")}), tx(" i ")}),
            el("title", {tx("  "), el("title", {tx(" \t ")}), tx(" ")}),
        }),
        el("body", {
            tx("vor "),
            el("template", {tx(" a "), el("template", {tx(" b\rc "), el("p", {tx(" d  e ")})}),
                            el("div", {tx("f")}, true), el("script", {tx("g ")}), tx(" h ")}),
            el("p", {tx("nach")}),
        }),
    })));
    const PageDocument doc(std::move(document));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"html", "vor\nnach"},
        {"head", ""},
        {"title", "abcd ef gh i"},
        {"title", "cd ef"},
        {"title", ""},
        {"title", ""},
        {"title", ""},
        {"body", "vor\nnach"},
        {"template", "a  b\nc  d  e fg  h"},
        {"template", "b\nc  d  e"},
        {"p", "d e"},
        {"div", ""},
        {"script", "g"},
        {"p", "nach"},
    };
    const PageDocument::ElementTexts all = doc.innerTexts();
    ASSERT_EQ(all.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(doc.elements()[i]->tag, expected[i].first) << i;
        EXPECT_EQ(all.text(i), expected[i].second) << i << " " << expected[i].first;
        EXPECT_EQ(PageDocument::innerText(*doc.elements()[i]), expected[i].second) << i << " " << expected[i].first;
    }
}

// The parser's memory as it allocates and frees it: the bytes in use and their peak.
struct CountedMemory {
    std::size_t inUse = 0;
    std::size_t peak = 0;

    static void* allocate(void* userdata, std::size_t size)
    {
        auto* counted = static_cast<CountedMemory*>(userdata);
        auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
        *block = size;
        counted->inUse += size;
        counted->peak = std::max(counted->peak, counted->inUse);
        return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
    }
    static void release(void* userdata, void* p)
    {
        if (!p)
            return;
        auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(p) - sizeof(std::max_align_t));
        static_cast<CountedMemory*>(userdata)->inUse -= *block;
        std::free(block);
    }
};

struct MemoryCase {
    const char* name;
    std::string html;
};

void PrintTo(const MemoryCase& page, std::ostream* out)
{
    *out << page.name;
}

class ParserMemoryPages : public ::testing::TestWithParam<MemoryCase> {};

// Pages of many parse errors inside deep nesting: the parser keeps no error report (each would
// hold a copy of the stack of open elements: 2.1 GB for the NUL page, 1 GB for the end tags), so
// what it takes stays in proportion to the page, and all of it is given back.
TEST_P(ParserMemoryPages, ParserTakesLittleMemory)
{
    CountedMemory counted;
    PageParser::Options options = PageParser::defaultOptions();
    options.memory = {&CountedMemory::allocate, &CountedMemory::release, &counted};
    const PageParser::Outcome outcome = PageParser::parse(GetParam().html, options);
    EXPECT_FALSE(outcome.document.isEmpty());
    EXPECT_LT(counted.peak, std::size_t(100) << 20);
    EXPECT_EQ(counted.inUse, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    ManyErrors, ParserMemoryPages,
    ::testing::Values(MemoryCase{"nul_bytes_in_spans", repeated(510, "<span>") + std::string(500000, '\0')},
                      MemoryCase{"stray_end_tags_in_spans", repeated(510, "<span>") + repeated(250000, "</x>")}),
    [](const ::testing::TestParamInfo<MemoryCase>& info) { return info.param.name; });

} // namespace
