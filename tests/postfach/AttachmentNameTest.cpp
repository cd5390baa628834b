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
