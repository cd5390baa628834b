/*
 * Checks the attachment-name rules through their expected outputs. safe keeps a plain name,
 * including one with umlauts or a leading dot, and keeps only its last path part whichever slash
 * separates it. It yields an empty name when the input is empty, is only dots, ends in a separator
 * or holds a control character. distinct numbers later repeats within one mail's list.
 */
#include "AttachmentName.h"

#include <gtest/gtest.h>

using postfach::AttachmentName;

TEST(AttachmentNameTest, KeepsPlainNamesAndReducesOrRefusesTheRest)
{
    const struct {
        const char* name;
        const char* safe;
    } cases[] = {
        {"INT_060305.txt", "INT_060305.txt"},
        {"Zähler.txt", "Zähler.txt"},
        {"../evil.txt", "evil.txt"},
        {"..\\..\\Windows\\evil.txt", "evil.txt"},
        {"/etc/passwd", "passwd"},
        {"C:\\temp\\tag_1.txt", "tag_1.txt"},
        {".hidden", ".hidden"},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"dir/", ""},
        {"a/..", ""},
        {"line\nbreak.txt", ""},
        {"tab\t.txt", ""},
        {"del\x7f.txt", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AttachmentName::safe(c.name), c.safe) << c.name;
}

TEST(AttachmentNameTest, NamesOfOneMailAreMadeDistinct)
{
    using Names = std::vector<std::string>;
    // Each repeat gets " (n)" before its last extension, so "a.tar.gz" becomes "a.tar (2).gz". A
    // name already in the list, such as "x (2).txt", pushes the next repeat to (3). Empty names
    // stay unnumbered, and names differing only in case count as different.
    const struct {
        Names names;
        Names distinct;
    } cases[] = {
        {{"tag.txt", "tag.txt", "tag.txt"}, {"tag.txt", "tag (2).txt", "tag (3).txt"}},
        {{"a.tar.gz", "a.tar.gz"}, {"a.tar.gz", "a.tar (2).gz"}},
        {{"README", "README"}, {"README", "README (2)"}},
        {{".profile", ".profile"}, {".profile", ".profile (2)"}},
        {{"x (2).txt", "x.txt", "x.txt"}, {"x (2).txt", "x.txt", "x (3).txt"}},
        {{"", ""}, {"", ""}},
        {{"Tag.txt", "tag.txt"}, {"Tag.txt", "tag.txt"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AttachmentName::distinct(c.names), c.distinct) << c.names.front();
}
