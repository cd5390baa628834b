// Counted texts, the two search modes, the end-of-walk rule and the Put rules.
#include "PageDocument.h"
#include "PageTexts.h"
#include "ParsedPage.h"

#include "platform/WholeFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// EXPECT_TRUE only records a failed read, so the test still goes on to parse whatever bytes the
// file object holds.
PageDocument fixture(const char* name)
{
    platform::WholeFile file;
    EXPECT_TRUE(file.read(std::string(SW_TEST_DATA_DIR) + "/webpane/" + name));
    return parsePage(file.bytes());
}

// Search mode 2 counts from the anchor text: distance 0 is the anchor itself and 1 the next
// counted text. occurrence chooses which appearance of the anchor to start from.
std::string anchored(PageTexts& texts, const PageDocument& doc, const std::string& anchor, int index, int occurrence = 1)
{
    return texts.text(&doc, 2, index, anchor, occurrence).text;
}

TEST(PageTexts, NestedSameTextCountsOnce)
{
    const PageDocument doc = fixture("inverter-row.htm");
    PageTexts texts;
    EXPECT_EQ(anchored(texts, doc, "WR1", 0), "WR1");
    EXPECT_EQ(anchored(texts, doc, "WR1", 1), "12.5"); // the cell and its bold text count once
}

// Mode 1 numbers the counted texts from 1. Since body repeats html's text, "a" is number 2 and "b"
// number 3. Number 0 gives the error constant.
TEST(PageTexts, ByPosition)
{
    const PageDocument doc = parsePage("<p>a</p><p>b</p><p>c</p>");
    PageTexts texts;
    // html "a\nb\nc" (body has the same text), then a, b, c.
    EXPECT_EQ(texts.text(&doc, 1, 1, "", 1).text, "a\nb\nc");
    EXPECT_EQ(texts.text(&doc, 1, 3, "", 1).text, "b");
    const PageTexts::Result notFound = texts.text(&doc, 1, 0, "", 1);
    EXPECT_STREQ(notFound.constant, "ERROR\nElement not found!");
    // Mode 3 gives this error on a page that has counted texts, while on the page without any it
    // gives no constant.
    EXPECT_STREQ(texts.text(&doc, 3, 1, "", 1).constant, "ERROR\nIllegal search mode!");
}

// A walk that runs past the last counted text, or looks for an anchor that never appears, ends on
// the last element and returns its text. That text is empty when the last element is empty.
TEST(PageTexts, EndOfWalkGivesTheLastElementsText)
{
    PageTexts texts;
    const PageDocument lastHasText = parsePage("<p>a</p><p>z</p>");
    EXPECT_EQ(anchored(texts, lastHasText, "missing", 0), "z");
    EXPECT_EQ(texts.text(&lastHasText, 1, 99, "", 1).text, "z");
    const PageDocument lastEmpty = parsePage("<p>a</p><p></p>");
    EXPECT_EQ(anchored(texts, lastEmpty, "a", 5), "");
    const PageDocument noTexts = parsePage("<p></p>");
    EXPECT_EQ(texts.text(&noTexts, 1, 1, "", 1).text, "");
    EXPECT_EQ(texts.text(&noTexts, 3, 1, "", 1).constant, nullptr); // no counted text: an empty text
}

TEST(PageTexts, OccurrenceAndQuantity)
{
    const PageDocument doc = parsePage("<p>x</p><p>1</p><p>x</p><p>2</p><p>x</p><p>3</p>");
    PageTexts texts;
    // quantity() counts the appearances of the anchor text, and an empty anchor counts 0.
    EXPECT_EQ(texts.quantity(&doc, "x"), 3);
    EXPECT_EQ(texts.quantity(&doc, ""), 0);
    // Distance 1 from the second "x" is "2", and from the third it is "3".
    EXPECT_EQ(anchored(texts, doc, "x", 1, 2), "2");
    EXPECT_EQ(anchored(texts, doc, "x", 1, 3), "3");
}

TEST(PageTexts, OverlongTextCountsAsEmpty)
{
    const std::string longText(PageTexts::kMaxTextChars + 1, 'a');
    const PageDocument doc = parsePage("<div><p>" + longText + "</p><p>b</p></div>");
    PageTexts texts;
    // html, body and div hold the long text too: only "b" counts.
    EXPECT_EQ(texts.text(&doc, 1, 1, "", 1).text, "b");
    // A text of exactly kMaxTextChars still counts; only longer texts count as empty.
    const std::string fits(PageTexts::kMaxTextChars, 'a');
    const PageDocument ok = parsePage("<p>" + fits + "</p>");
    EXPECT_EQ(texts.text(&ok, 1, 1, "", 1).text.size(), fits.size());
}

// The logger page read as the shell reads it: each inverter's energy is the second-to-last
// text before the next inverter's address; the last inverter's the last before an empty text.
TEST(PageTexts, LoggerPageGivesTheDayValues)
{
    const PageDocument doc = fixture("logger.htm");
    PageTexts texts;
    const std::vector<std::string> addresses{"1", "2"};
    std::vector<std::string> values;
    std::string previous, beforePrevious;
    for (std::size_t d = 0; d < addresses.size(); ++d) {
        // Distances stop at 800, so a page without the expected end leaves its address without a
        // value.
        for (int distance = 0; distance <= 800; ++distance) {
            const std::string text = anchored(texts, doc, addresses[d], distance);
            // For the last address the walk ends at an empty text. For the others it ends at the
            // next address, and the text read two steps earlier is kept.
            if (d + 1 == addresses.size()) {
                if (text.empty()) {
                    values.push_back(previous);
                    break;
                }
                previous = text;
            } else {
                if (text == addresses[d + 1]) {
                    values.push_back(beforePrevious);
                    break;
                }
                beforePrevious = previous;
                previous = text;
            }
        }
    }
    EXPECT_EQ(values, (std::vector<std::string>{"4711", "815"}));
}

TEST(PageTexts, PutWritesListedElementsInOrder)
{
    PageDocument doc = parsePage("<p>a</p><p>b</p><p>c</p>");
    // Elements: 1 html, 2 head, 3 body, 4 p, 5 p, 6 p.
    int numbers[] = {4, 6};
    // Numbers count elements from 1 in document order. With the last flag false, put() replaces
    // the inner text of each listed element.
    EXPECT_TRUE(PageTexts::put(doc, 2, numbers, {"A", "C"}, false));
    EXPECT_EQ(PageDocument::innerText(*doc.root()), "A\nb\nC");

    PageDocument classes = parsePage("<p>a</p>");
    int one[] = {4};
    // With the flag true, the text becomes the element's class attribute instead.
    EXPECT_TRUE(PageTexts::put(classes, 1, one, {"rot"}, true));
    // elements() is indexed from 0, so [3] is element number 4.
    EXPECT_EQ(PageDocument::outerHtml(*classes.elements()[3]), "<p class=\"rot\">a</p>");
}

TEST(PageTexts, PutRefusals)
{
    struct Case {
        const char* name;
        std::vector<int> numbers;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"not ascending: the walk stops at 3, which is not the first listed", {5, 3}, {"x", "y"}},
        {"beyond the page", {4, 40}, {"x", "y"}},
        {"an element that refuses a text (html)", {1}, {"x"}},
        {"fewer texts than numbers", {4, 5}, {"x"}},
    };
    for (const Case& c : cases) {
        PageDocument doc = parsePage("<p>a</p><p>b</p><p>c</p>");
        const std::string before = doc.html();
        // The copy is needed because put() takes a non-const int pointer, while the case and its
        // vector are const.
        std::vector<int> numbers = c.numbers;
        const bool written = PageTexts::put(doc, int(numbers.size()), numbers.data(), c.texts, false);
        EXPECT_FALSE(written) << c.name;
        // The test checks for an unchanged page only in the cases whose first number is not 4.
        if (c.numbers.front() != 4) {
            EXPECT_EQ(doc.html(), before) << c.name;
        }
    }
}

} // namespace
