// The element tree and the inner-text rule, fixed by golden cases.
#include "PageDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string bodyText(const std::string& bodyHtml)
{
    const PageDocument doc = PageDocument::parse("<html><head><title>T</title></head><body>" + bodyHtml + "</body></html>");
    for (const PageNode* e : doc.elements())
        if (e->tag == "body")
            return PageDocument::innerText(*e);
    return "<no body>";
}

struct Golden {
    const char* html;
    const char* text;
};

// Test names by position, not by the bytes of the case.
void PrintTo(const Golden& golden, std::ostream* out)
{
    *out << '"' << golden.text << '"';
}

class InnerTextGolden : public ::testing::TestWithParam<Golden> {};

TEST_P(InnerTextGolden, BodyText)
{
    EXPECT_EQ(bodyText(GetParam().html), GetParam().text) << GetParam().html;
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
        Golden{"", ""}),
    [](const ::testing::TestParamInfo<Golden>& info) { return "case" + std::to_string(info.index); });

TEST(PageDocument, ElementsInDocumentOrder)
{
    const PageDocument doc = PageDocument::parse("<p>1</p><div><b>2</b></div>");
    std::string tags;
    for (const PageNode* e : doc.elements())
        tags += e->tag + " ";
    EXPECT_EQ(tags, "html head body p div b ");
}

TEST(PageDocument, TitleAndOwnTextOfTitle)
{
    const PageDocument doc = PageDocument::parse("<title> Sonnlog  Status </title><p>x</p>");
    EXPECT_EQ(doc.title(), "Sonnlog Status");
    EXPECT_EQ(PageDocument::innerText(*doc.elements()[0]), "x"); // the page's text leaves out the head
}

TEST(PageDocument, OuterHtmlEscapesAndKeepsAttributes)
{
    PageDocument doc = PageDocument::parse("<p class=\"a\" title='x&quot;y'>1 &lt; 2</p><br>");
    PageNode* p = doc.elements()[3];
    EXPECT_EQ(PageDocument::outerHtml(*p), "<p class=\"a\" title=\"x&quot;y\">1 &lt; 2</p>");
    EXPECT_EQ(PageDocument::outerHtml(*doc.elements()[4]), "<br>");
}

TEST(PageDocument, SetInnerTextReplacesChildrenAndRefusesStructure)
{
    PageDocument doc = PageDocument::parse("<table><tr><td><b>alt</b></td></tr></table>");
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

TEST(PageDocument, DisplayHtmlLeavesOutScripts)
{
    const PageDocument doc = PageDocument::parse("<p>a</p><script>alert(1)</script>");
    EXPECT_EQ(doc.displayHtml().find("script"), std::string::npos);
    EXPECT_NE(doc.html().find("<script>alert(1)</script>"), std::string::npos);
}

} // namespace
