// The nesting cut before parsing: deeper tags are left out with their text kept, while the
// implied ends of ordinary pages (unclosed paragraphs, list items, rows and cells) and what
// comments, scripts and attribute values hold never count as nesting.
#include "HtmlNestingLimit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string times(int n, const std::string& s)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

struct Page {
    std::string html;
    bool cut;
};

void PrintTo(const Page& page, std::ostream* out)
{
    *out << page.html.substr(0, 40);
}

class HtmlNestingLimitTest : public ::testing::TestWithParam<Page> {};

TEST_P(HtmlNestingLimitTest, CutOnlyWhenDeeper)
{
    std::string out = "unchanged";
    EXPECT_EQ(HtmlNestingLimit::cut(GetParam().html, 8, out), GetParam().cut);
    if (!GetParam().cut) {
        EXPECT_EQ(out, "unchanged");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, HtmlNestingLimitTest,
    ::testing::Values(Page{times(9, "<div>"), true},
                      Page{times(8, "<div>"), false},
                      Page{"<html><body>" + times(7, "<b>"), true},
                      Page{times(50, "<p>a"), false},
                      Page{"<ul>" + times(50, "<li>a"), false},
                      Page{"<table>" + times(50, "<tr><td>a<td>b<th>c"), false},
                      Page{"<table>" + times(50, "<tbody><tr><td>a"), false},
                      Page{"<select>" + times(50, "<option>a") + times(50, "<optgroup><option>b"), false},
                      Page{"<dl>" + times(50, "<dt>a<dd>b"), false},
                      Page{times(50, "<h1>a<h2>b"), false},
                      Page{times(50, "<br><img src=x><hr><input><meta>"), false},
                      Page{times(50, "<div><p>a</div>"), false},
                      Page{times(50, "<div/>"), true}, // an HTML element stays open after "/>"
                      Page{"<script>" + times(50, "<div>") + "</SCRIPT >", false},
                      Page{"<textarea>" + times(50, "<div>") + "</textarea>", false},
                      Page{"<!--" + times(50, "<div>") + "-->", false},
                      Page{times(50, "<div title=\"a>b<div>\"></div>"), false},
                      Page{times(50, "<div title='>'></div>"), false},
                      Page{times(50, "a < b <= c <!doctype x>"), false}),
    [](const ::testing::TestParamInfo<Page>& info) { return "page" + std::to_string(info.index); });

TEST(HtmlNestingLimit, DeeperTagsAreLeftOutTheirTextStays)
{
    std::string out;
    ASSERT_TRUE(HtmlNestingLimit::cut(times(6, "<div class=\"k\">") + "<br>x" + times(6, "</div>") + "<p>y</p>", 3, out));
    EXPECT_EQ(out, times(3, "<div class=\"k\">") + "<br>x" + times(3, "</div>") + "<p>y</p>");
}

} // namespace
