// Favourite link files: our own reader, the writer and safe file names from page titles.
#include "UrlShortcut.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(UrlShortcut, ReadsTheUrlOfItsSectionOnly)
{
    QTemporaryDir dir;
    struct Case {
        const char* text;
        const char* address;
    };
    const Case cases[] = {
        {"[InternetShortcut]\r\nURL=http://192.168.0.5/status.htm\r\n", "http://192.168.0.5/status.htm"},
        {"[Other]\nURL=http://wrong/\n[InternetShortcut]\nIconIndex=0\nurl = http://right/ \n", "http://right/"},
        {"[Other]\nURL=http://wrong/\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath("link.url");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        EXPECT_EQ(UrlShortcut::readAddress(path.toStdString()), c.address) << c.text;
    }
    EXPECT_EQ(UrlShortcut::readAddress(dir.filePath("fehlt.url").toStdString()), "");

    const std::string written = dir.filePath("neu.url").toStdString();
    ASSERT_TRUE(UrlShortcut::write(written, "file:///tmp/a.htm"));
    EXPECT_EQ(UrlShortcut::readAddress(written), "file:///tmp/a.htm");
}

TEST(UrlShortcut, SafeFileNames)
{
    EXPECT_EQ(UrlShortcut::safeFileName("Sonnlog: Status/Heute"), "Sonnlog_ Status_Heute");
    EXPECT_EQ(UrlShortcut::safeFileName("../../etc/passwd"), "_.._etc_passwd");
    EXPECT_EQ(UrlShortcut::safeFileName("..."), "Favorit");
    EXPECT_EQ(UrlShortcut::safeFileName("  "), "Favorit");
    EXPECT_EQ(UrlShortcut::safeFileName(std::string(300, 'a')).size(), 100u);
}

} // namespace
