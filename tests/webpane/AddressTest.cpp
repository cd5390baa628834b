// Addresses as a user types them (also into the project settings): only an absolute path is a
// local file; anything else without a scheme is a web address.
#include "PageEngine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Typed {
    const char* address;
    const char* url;
};

void PrintTo(const Typed& typed, std::ostream* out)
{
    *out << typed.address;
}

class AddressTest : public ::testing::TestWithParam<Typed> {};

TEST_P(AddressTest, Resolved)
{
    EXPECT_EQ(PageEngine::resolve(QString::fromUtf8(GetParam().address)).toString().toStdString(), GetParam().url);
}

INSTANTIATE_TEST_SUITE_P(
    Typed, AddressTest,
    ::testing::Values(Typed{"192.168.0.200/html/status.htm", "http://192.168.0.200/html/status.htm"},
                      Typed{"www.example.org", "http://www.example.org"},
                      Typed{" 127.0.0.1:8080/a ", "http://127.0.0.1:8080/a"},
                      Typed{"localhost:8080", "http://localhost:8080"},
                      Typed{"status.htm", "http://status.htm"},
                      Typed{"http://192.168.0.200/x", "http://192.168.0.200/x"},
                      Typed{"https://example.org", "https://example.org"},
                      Typed{"file:///tmp/a.htm", "file:///tmp/a.htm"},
                      Typed{"/nicht/da.htm", "file:///nicht/da.htm"},
                      Typed{"about:blank", "about:blank"}),
    [](const ::testing::TestParamInfo<Typed>& info) { return "case" + std::to_string(info.index); });

// A name that exists in the working folder is still a web address; an existing absolute path
// is the file.
TEST(Address, WorkingFolderPlaysNoPart)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("www.example.org"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QUrl typed = PageEngine::resolve(QStringLiteral("www.example.org"));
    const QUrl absolute = PageEngine::resolve(file.fileName());
    QDir::setCurrent(previous);
    EXPECT_EQ(typed.toString().toStdString(), "http://www.example.org");
    EXPECT_EQ(absolute, QUrl::fromLocalFile(file.fileName()));
}

} // namespace
