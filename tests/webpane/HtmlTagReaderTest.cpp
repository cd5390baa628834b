// The tags of a page as the parser's tokenizer reads them: comments and bogus comments end where
// it ends them, attribute values hold what it lets them hold, and the text of scripts and other
// raw-text elements ends at their own end tag only.
#include "HtmlTagReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool holdsText(const std::string& name)
{
    return name == "script" || name == "style" || name == "textarea" || name == "title" || name == "xmp";
}

// The tags read, separated by blanks: a start tag by its name ("/>" appended when it ends so), an
// end tag with a leading "/"; a CDATA opener is read as the bogus comment it is outside SVG.
std::string tagsOf(const std::string& html)
{
    HtmlTagReader reader(html);
    HtmlTagReader::Token token;
    std::string tags;
    while (reader.next(token)) {
        if (token.kind == HtmlTagReader::Kind::CdataOpener) {
            reader.passBogusComment();
            continue;
        }
        if (!tags.empty())
            tags += ' ';
        tags += (token.kind == HtmlTagReader::Kind::EndTag ? "/" : "") + token.name + (token.selfClosing ? "/>" : "");
        if (token.kind == HtmlTagReader::Kind::StartTag && holdsText(token.name))
            reader.passText(token.name);
    }
    return tags;
}

struct Reading {
    const char* html;
    const char* tags;
};

void PrintTo(const Reading& reading, std::ostream* out)
{
    *out << reading.html;
}

class HtmlTagReaderTest : public ::testing::TestWithParam<Reading> {};

TEST_P(HtmlTagReaderTest, ReadsTheTagsTheTokenizerReads)
{
    EXPECT_EQ(tagsOf(GetParam().html), GetParam().tags) << GetParam().html;
}

INSTANTIATE_TEST_SUITE_P(
    Tokenizer, HtmlTagReaderTest,
    ::testing::Values(Reading{"<!-- <b> --><i>", "i"},
                      Reading{"<!--><b>", "b"},                       // a comment that ends at once
                      Reading{"<!---><b>", "b"},
                      Reading{"<!-- x --!><b>", "b"},                 // ends with "--!>"
                      Reading{"<!-- x --!-><b>--><i>", "i"},          // "--!-" goes on
                      Reading{"<!----><b>", "b"},
                      Reading{"</<xmp><b>", "b"},                     // "</" and no letter: up to '>'
                      Reading{"</ <textarea><b>", "b"},
                      Reading{"</1<style><b>", "b"},
                      Reading{"</><b>", "b"},
                      Reading{"<?x <i> ?><b>", "b"},
                      Reading{"<!DOCTYPE x \"a>b\"><i>", "i"},        // a declaration ends at its first '>'
                      Reading{"<![CDATA[<i>]]><b>", "b"},             // outside SVG: a bogus comment
                      Reading{"a < b <<i>", "i"},
                      Reading{"<b =\">\"><i>", "b i"},                // '=' starts a name: the tag ends at '>'
                      Reading{"<b a==\">\"><i>", "b i"},              // '=' in an unquoted value
                      Reading{"<b a=x\"=\">\"><i>", "b i"},
                      Reading{"<b a='>' c=\"<i>\"><u>", "b u"},       // quoted values hold '>'
                      Reading{"<br/><br a=b/><br a='b'/><br / >", "br/> br br/> br"},
                      Reading{"<DIV><Svg></DIV>", "div svg /div"},
                      Reading{"<b a=\"x", ""},                         // cut off by the end: no tag
                      Reading{"<textarea><b></textarea ><i>", "textarea /textarea i"},
                      Reading{"<title></titles></title><i>", "title /title i"},
                      Reading{"<xmp></xmp2></XMP><i>", "xmp /xmp i"},
                      Reading{"<script><!--<script></script><i>--></script><b>", "script /script b"},
                      Reading{"<script><!--></script><b>", "script /script b"}, // "<!-->" ends the escape
                      Reading{"<script><!--<scripts></script><b>", "script /script b"},
                      Reading{"<script><!--<script>--></script><b>", "script /script b"}),
    [](const ::testing::TestParamInfo<Reading>& info) { return "case" + std::to_string(info.index); });

// Where each attribute's name starts: after blanks, right after a quoted value, also a name
// that begins with '='.
TEST(HtmlTagReader, AttributesStartWhereTheirNamesDo)
{
    const std::string html = "<p a=1 bb='x y'c =\">\" =d e/><i>";
    HtmlTagReader reader(html);
    HtmlTagReader::Token token;
    ASSERT_TRUE(reader.next(token));
    std::string names;
    for (std::size_t start : token.attributeStarts)
        names += html.substr(start, 2) + "|";
    EXPECT_EQ(names, "a=|bb|c |=d|e/|");
    EXPECT_TRUE(token.selfClosing);
    ASSERT_TRUE(reader.next(token));
    EXPECT_EQ(token.name, "i");
    EXPECT_TRUE(token.attributeStarts.empty());
}

} // namespace
