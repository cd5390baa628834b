// Which charset a page is read in: the header's, else the meta tag's, else Windows-1252.
#include "PageCharset.h"

#include <gtest/gtest.h>

namespace {

// Each case gives a Content-Type header, the page's first bytes and the charset detect must
// return: a byte-order mark outranks the header, and an unknown header charset falls through to
// the meta tag.
TEST(PageCharset, DetectionOrder)
{
    struct Case {
        const char* contentType;
        const char* bytes;
        // Expected names are lower case, even where the header spells them UTF-8.
        const char* charset;
    };
    const Case cases[] = {
        {"text/html; charset=UTF-8", "<meta charset=\"windows-1252\">", "utf-8"},
        {"text/html", "<head><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">", "utf-8"},
        {"text/html", "<meta charset='iso-8859-1'>", "windows-1252"},
        {"", "<p>no charset</p>", "windows-1252"},
        {"text/html; charset=\"koi8-r\"", "", "koi8-r"},
        {"text/html; charset=no-such-charset", "<meta charset=utf-8>", "utf-8"},
        {"text/html; charset=windows-1252", "\xEF\xBB\xBF<p>", "utf-8"}, // a byte-order mark wins
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageCharset::detect(c.contentType, c.bytes), c.charset) << c.contentType << " " << c.bytes;
}

TEST(PageCharset, DecodeAndEncodeRoundTrip)
{
    // Windows-1252 bytes 0xF6, 0xDF and 0x80 are ö, ß and the euro sign, which become two-, two-
    // and three-byte UTF-8 sequences.
    EXPECT_EQ(PageCharset::toUtf8("Gr\xF6\xDF" "e \x80", "windows-1252"), "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC");
    EXPECT_EQ(PageCharset::fromUtf8("Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC", "windows-1252"), "Gr\xF6\xDF" "e \x80");
    // A leading UTF-8 byte-order mark is dropped when decoding.
    EXPECT_EQ(PageCharset::toUtf8("\xEF\xBB\xBFok", "utf-8"), "ok");
}

} // namespace
