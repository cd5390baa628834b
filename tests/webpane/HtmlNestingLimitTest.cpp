// The nesting cut before parsing: deeper tags are left out with their text kept, while the
// implied ends of ordinary pages (unclosed paragraphs, list items, rows and cells) and what
// comments, scripts and attribute values hold never count as nesting. Whatever the tags, the
// parser (gumbo itself, as the page engine runs it) builds no deeper tree from the cut page than
// the limit and the few elements it adds of its own.
#include "HtmlNestingLimit.h"
#include "ParsedDepth.h"

#include <gumbo.h>
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

// Deep in a page (half the limit), an end tag the parser would search all open elements for in
// vain is left out; one that closes something stays, and so does any near the top.
TEST(HtmlNestingLimit, EndTagsThatCloseNothingDeepInThePageAreLeftOut)
{
    std::string out;
    ASSERT_TRUE(HtmlNestingLimit::cut(times(300, "<span>") + times(1000, "</x>") + "y</span>", 512, out));
    EXPECT_EQ(out, times(300, "<span>") + "y</span>");
    EXPECT_FALSE(HtmlNestingLimit::cut(times(300, "<span>") + times(300, "</span>"), 512, out));
    EXPECT_FALSE(HtmlNestingLimit::cut(times(200, "<span>") + times(1000, "</x>"), 512, out));
}

// The page as the engine hands it to the parser.
std::string cutPage(const std::string& html, std::size_t limit)
{
    std::string out;
    return HtmlNestingLimit::cut(html, limit, out) ? out : html;
}

std::string numbered(int n, const std::string& before, const std::string& after)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += before + std::to_string(i) + after;
    return out;
}

struct Hostile {
    const char* name;
    std::string html;
};

void PrintTo(const Hostile& page, std::ostream* out)
{
    *out << page.name;
}

class HostilePages : public ::testing::TestWithParam<Hostile> {};

// Mis-nested tags that the parser nests a level deeper each time (the reproducers served from
// the network were 320 KB of <dt><ol> and 140 KB of <li><ul>x</li>; nested 40,000 and 20,000
// levels deep, they took gumbo half a minute) stay within the limit, as do deep plain nesting
// and the other ways found to outgrow a bound that reads the tags alone.
TEST_P(HostilePages, ParserNestsNoDeeperThanTheLimit)
{
    const std::string& html = GetParam().html;
    std::string out;
    ASSERT_TRUE(HtmlNestingLimit::cut(html, 512, out));
    EXPECT_LE(parsedDepth(out), 512 + kParserOwn);
    EXPECT_LE(parsedDepth(cutPage(html, 40)), 40 + kParserOwn);
}

INSTANTIATE_TEST_SUITE_P(
    Reproducers, HostilePages,
    ::testing::Values(Hostile{"dt_ol", "<html><body>" + times(40000, "<dt><ol>")},
                      Hostile{"li_ul_end_tag", "<html><body>" + times(10000, "<li><ul>x</li>")},
                      Hostile{"nested_divs", "<html><body>" + times(50000, "<div>")},
                      Hostile{"nested_divs_with_texts", times(5000, "<div>x")},
                      Hostile{"b_div_moved", times(10000, "<b><div></b>")},
                      Hostile{"a_div_moved", numbered(5000, "<a href=", "><div></a>")},
                      Hostile{"formatting_reopened", numbered(5000, "<p><b id=", "></p>x")},
                      Hostile{"formatting_reopened_in_stray_cells", numbered(5000, "<td><p><i class=", "></p>x</td>")},
                      Hostile{"implied_table_parts", times(5000, "<table><td>")},
                      Hostile{"marquee_end_in_applet", times(5000, "<marquee><applet></marquee><span>")},
                      Hostile{"caption_table", times(5000, "<table><caption><table></table><td>")},
                      Hostile{"svg_col", "<svg>" + times(20000, "<col><desc></desc>")},
                      Hostile{"svg_self_closing_value", "<svg>" + times(20000, "<g id=1/>")},
                      Hostile{"svg_style_holds_tags", times(5000, "<svg><style><div>")},
                      Hostile{"head_noscript", times(5000, "<noscript><div>")},
                      Hostile{"isindex_closes_paragraph", times(2000, "<label><p/><isindex>")},
                      Hostile{"frameset_textarea", "<frameset><textarea>" + times(5000, "<frameset>")},
                      Hostile{"script_end_tags_escaped", times(300, times(5, "<div>") + "<script><!--<script></script>" + times(5, "</div>") + "--></script>")},
                      Hostile{"svg_cdata_end_tags", "<svg>" + times(5000, "<g><g><![CDATA[ > </g></g> ]]>")},
                      Hostile{"left_out_script_holds_tags", times(600, "<div>") + "<script>" + times(5000, "<span>")},
                      // Where the tokenizer leaves the usual forms: comments that end early or
                      // with "--!>", "</" and no letter (a bogus comment up to the next '>', not
                      // the start of raw text), a '=' that starts an attribute's name or sits in
                      // an unquoted value, a script's "<!-->".
                      Hostile{"comment_ends_at_once", times(10000, "<!--><div>")},
                      Hostile{"comment_ends_after_dash", times(10000, "<!---><div>")},
                      Hostile{"comment_ends_with_bang", times(10000, "<!-- --!><div>")},
                      Hostile{"end_tag_bogus_before_xmp", times(10000, "</<xmp><div>")},
                      Hostile{"end_tag_bogus_before_textarea", times(10000, "</ <textarea><div>")},
                      Hostile{"end_tag_bogus_before_style", times(10000, "</1<style><div>")},
                      Hostile{"attribute_name_starts_with_equals", "<b =\">" + times(10000, "<div>")},
                      Hostile{"script_comment_ends_at_once", "<script><!--><script></script>" + times(10000, "<div>")},
                      Hostile{"raw_text_end_tag_in_cut_part", times(600, "<div>") + "<xmp></xmp><p a=\"</xmp>" + times(10000, "<div>")},
                      // Tree shapes: a select in a cell ignores <col>; an <isindex> in a table
                      // closes the paragraph before it; gumbo ends any unknown element with any
                      // unknown end tag, does not count <main> as special, matches SVG end tags
                      // by their whole text, and takes a MathML <caption> for a table's when it
                      // works out its mode again.
                      Hostile{"select_in_cell_ignores_col", times(2000, "<table><td><select><col>")},
                      Hostile{"isindex_in_table", "<table>" + times(5000, "<label><p/><isindex>")},
                      Hostile{"unknown_end_tag", times(10000, "<on><x></on>")},
                      Hostile{"main_is_not_special", times(5000, "<dd><main><dd></dd><x></dd>")},
                      Hostile{"svg_end_tag_with_blank", "<svg>" + times(20000, "<g></g >")},
                      Hostile{"svg_start_tag_after_empty_end_tag", "<svg>" + times(20000, "</><g></g>")},
                      Hostile{"template_cells", times(5000, "<template><colgroup><th>")},
                      Hostile{"math_caption_sets_mode", "<math><caption><mi><select><select><select><caption>" + times(10000, "<div>")},
                      Hostile{"form_ignored_keeps_paragraph", "<form>" + times(5000, "<p><form><applet>")},
                      Hostile{"noscript_in_implied_head", "<noscript>" + times(500, "<x>") + "</noscript>" + times(500, "<x>")},
                      Hostile{"text_before_head", "x<html><head>" + times(10000, "<noscript>")},
                      Hostile{"mathml_text_keeps_mglyph", "<math><mi><mglyph>" + times(10000, "<area>")}),
    [](const ::testing::TestParamInfo<Hostile>& info) { return info.param.name; });

// Ordinary sloppy pages, however long, are left alone: unclosed formatting carried from
// paragraph to paragraph and cell to cell, forms closed out of order, lists, SVG pictures.
TEST(HtmlNestingLimit, LongSloppyPagesAreLeftAlone)
{
    const std::vector<std::string> pages = {
        times(5000, "<p><font face=Arial>x"),
        "<table>" + times(3000, "<tr><td><font size=2>1<td><b>2</td>") + "</table>",
        "<ul>" + times(5000, "<li><a href=x>y") + "</ul>",
        times(3000, "<div><form><input></div></form>"),
        times(3000, "<p><b>x<p>y</b>"),
        times(3000, "<p><a href=1>x<p>y<a href=2>z"),
        "<dl>" + times(5000, "<dt>a<dd>b"),
        times(500, times(20, "<ul><li>a") + times(20, "</ul>")),
        "<select>" + times(5000, "<option>a") + "</select>",
        "<div>" + times(3000, "<svg><g><path d='x'/><text>t</text></g></svg>") + "</div>",
        // Mis-nested formatting in a cell: the doubt stays inside the cell (a cell ends the scope
        // of the parser's searches), the rows after it are counted as they are.
        "<table><tr><td><b><div>x</b></div></td></tr>" + times(3000, "<tr><td>a<td>b</tr>") + "</table>",
        "<table><tr><td><a href=1><p>x</a></p></td></tr>" + times(3000, "<tr><td>a<td>b</tr>") + "</table>",
    };
    for (const std::string& page : pages) {
        std::string out;
        EXPECT_FALSE(HtmlNestingLimit::cut(page, 512, out)) << page.substr(0, 60);
    }
}

// The pages that come with the program and the logger's pages of the tests.
TEST(HtmlNestingLimit, ShippedAndLoggerPagesAreLeftAlone)
{
    const std::string data = SW_TEST_DATA_DIR;
    const std::string source = SW_SOURCE_DIR;
    for (const std::string& path :
         {data + "/webpane/logger.htm", data + "/webpane/inverter-row.htm", data + "/webpane/local-page.htm",
          data + "/webpane/meta-utf8.htm", data + "/webpane/no-charset.htm", source + "/templates/bin/Background.htm",
          source + "/templates/bin/Dokumentation/Sonnwacht_Manual_D.htm",
          source + "/templates/bin/Dokumentation/Sonnwacht_Flyer_D.htm"}) {
        std::ifstream file(path, std::ios::binary);
        ASSERT_TRUE(file) << path;
        std::stringstream bytes;
        bytes << file.rdbuf();
        std::string out;
        EXPECT_FALSE(HtmlNestingLimit::cut(bytes.str(), 512, out)) << path;
        EXPECT_FALSE(HtmlNestingLimit::cut(bytes.str(), 24, out)) << path;
    }
}

// Random tag soup from small alphabets of tags (tables, lists, formatting, forms, select, SVG
// and MathML, raw text), often a short piece repeated: the parser's tree from the cut page stays
// within the limit and what the parser adds of its own.
TEST(HtmlNestingLimit, RandomTagSoupStaysWithinTheLimit)
{
    const std::vector<std::string> tags = {
        "div", "p", "b", "i", "a", "li", "ul", "ol", "dt", "dd", "dl", "table", "tr", "td", "th", "tbody", "span",
        "font", "select", "option", "optgroup", "svg", "math", "form", "button", "h1", "object", "template",
        "caption", "colgroup", "col", "em", "nobr", "pre", "br", "img", "textarea", "script", "head", "body",
        "html", "frameset", "center", "label", "foreignObject", "mi", "desc", "title", "s", "marquee", "applet",
        "noscript", "iframe", "xmp", "plaintext", "annotation-xml", "input", "isindex", "hr", "ruby", "rt",
        "listing", "menuitem", "thead", "style", "noframes", "mtext", "main", "x", "g", "noembed", "tfoot",
        "keygen", "DIV", "Svg"};
    const std::vector<std::string> attributes = {"", "", "", " id=1", " id=\"2\"", " color=red", " size=2",
                                                 " encoding=text/html", " id=1/", " /", " =\">\"", " a==\">",
                                                 " a=x\"=\">\"", " id='>'", " a=\">", " type=hidden"};
    // What is not a plain tag: comments of every ending, bogus comments, declarations, CDATA,
    // stray brackets and quotes, a NUL.
    const std::vector<std::string> pieces = {
        "x", " ", std::string(1, '\0'), "<", "</", "</>", "</ ", "</1", "<!-->", "<!--->", "<!--", "-->", "--!>",
        "<!", "<?", "<!DOCTYPE html>", "<![CDATA[", "]]>", ">", "\"", "'", "=", "<!-- x -->", "&amp;", "\r\n",
        "<!--<script>", "</script>", "-", "/>", "</script ", "</textarea>", "</xmp>", "<!---->", "<<", "</-"};
    std::mt19937 random(20261215);
    auto pick = [&](std::size_t n) { return std::size_t(random() % n); };
    for (int round = 0; round < 1000; ++round) {
        std::vector<std::string> alphabet;
        for (std::size_t k = 3 + pick(10); k > 0; --k)
            alphabet.push_back(tags[pick(tags.size())]);
        std::vector<std::string> tokens;
        for (int k = 0; k < 400; ++k) {
            const std::string& tag = alphabet[pick(alphabet.size())];
            const std::size_t kind = pick(12);
            if (kind < 5)
                tokens.push_back("<" + tag + attributes[pick(attributes.size())] + ">");
            else if (kind < 8)
                tokens.push_back("</" + tag + (kind == 7 ? " >" : ">"));
            else if (kind < 10)
                tokens.push_back(kind == 8 ? "x" : " ");
            else
                tokens.push_back(pieces[pick(pieces.size())]);
        }
        if (round % 2 == 1)
            for (std::size_t k = 2 + pick(7), i = k; i < tokens.size(); ++i)
                tokens[i] = tokens[i % k];
        std::string html;
        for (const std::string& token : tokens)
            html += token;
        const std::size_t limit = round % 3 == 0 ? 8 : 16;
        EXPECT_LE(parsedDepth(cutPage(html, limit)), limit + kParserOwn) << html;
    }
}

} // namespace
