#include "platform/Cp1252.h"
#include "platform/TextFile.h"
#include "platform/WholeFile.h"

#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using platform::Cp1252;
using platform::TextFile;

namespace {

class TextFileTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return m_dir.path().toStdString() + "/" + name; }
    void writeRaw(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string readRaw(const std::string& name) const
    {
        std::string bytes;
        EXPECT_TRUE(TextFile::readBytes(path(name), bytes));
        return bytes;
    }

    QTemporaryDir m_dir;
};

TEST_F(TextFileTest, RoundTripsWindows1252WithCrLf)
{
    ASSERT_TRUE(TextFile::writeLines(path("a.txt"), {"Temp. °C", "Grün ä", "Preis 5 €"}));
    EXPECT_EQ(readRaw("a.txt"), "Temp. \xB0" "C\r\nGr\xFCn \xE4\r\nPreis 5 \x80\r\n");
    std::vector<std::string> lines;
    ASSERT_TRUE(TextFile::readLines(path("a.txt"), lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"Temp. °C", "Grün ä", "Preis 5 €"}));
}

TEST_F(TextFileTest, ReadsLfOnlyAndAMissingFinalLineEnd)
{
    struct Case {
        const char* bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\nb\r\n", {"a", "", "b"}},
        {"", {}},
        {"\r\n", {""}},
    };
    for (const Case& c : cases) {
        writeRaw("in.txt", c.bytes);
        std::vector<std::string> lines{"stale"};
        ASSERT_TRUE(TextFile::readLines(path("in.txt"), lines));
        EXPECT_EQ(lines, c.lines) << c.bytes;
    }
}

TEST_F(TextFileTest, MissingFileIsReportedAndLeavesLinesAlone)
{
    std::vector<std::string> lines{"kept"};
    EXPECT_FALSE(TextFile::readLines(path("none.txt"), lines));
    EXPECT_EQ(lines, std::vector<std::string>{"kept"});
    EXPECT_FALSE(TextFile::readLines(m_dir.path().toStdString(), lines));
}

TEST_F(TextFileTest, FailedReplaceLeavesTheOldFileByteIdentical)
{
    writeRaw("keep.txt", "old\r\ncontent\r\n");
    // A folder we cannot create the temporary file in. Root ignores permissions, so the test
    // also makes the temporary file's folder disappear: a path inside a file.
    const std::string inside = path("keep.txt") + "/child.txt";
    EXPECT_FALSE(TextFile::replaceAtomically(inside, "new"));
    EXPECT_EQ(readRaw("keep.txt"), "old\r\ncontent\r\n");

    if (::geteuid() != 0) {
        ::chmod(m_dir.path().toLocal8Bit().constData(), 0500);
        EXPECT_FALSE(TextFile::writeText(path("keep.txt"), "new\n"));
        ::chmod(m_dir.path().toLocal8Bit().constData(), 0700);
        EXPECT_EQ(readRaw("keep.txt"), "old\r\ncontent\r\n");
    }
    // Replacing a folder by a file is refused too.
    std::filesystem::create_directory(path("folder"));
    EXPECT_FALSE(TextFile::replaceAtomically(path("folder"), "x"));
    EXPECT_TRUE(std::filesystem::is_directory(path("folder")));
}

TEST_F(TextFileTest, ReadOnlyFileIsNotReplaced)
{
    // Holds for root too: read-only is the file's mode, not an access check.
    writeRaw("ro.txt", "kept");
    ::chmod(path("ro.txt").c_str(), 0444);
    EXPECT_FALSE(TextFile::writeText(path("ro.txt"), "new\n"));
    EXPECT_EQ(readRaw("ro.txt"), "kept");
}

// Only regular files are read: a FIFO would block for ever, a device would read until the
// memory runs out, and a file beyond the stated limit is refused like an unreadable one.
TEST_F(TextFileTest, OnlyRegularFilesWithinTheLimitAreRead)
{
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    auto reading = std::async(std::launch::async, [this] {
        std::string bytes;
        return TextFile::readBytes(path("fifo"), bytes);
    });
    if (reading.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // Release the blocked reader before failing.
        const int writer = ::open(path("fifo").c_str(), O_WRONLY);
        ::close(writer);
        ADD_FAILURE() << "reading a FIFO blocked";
    }
    EXPECT_FALSE(reading.get());

    std::string bytes = "untouched";
    EXPECT_FALSE(TextFile::readBytes("/dev/zero", bytes));
    EXPECT_EQ(bytes, "untouched");

    // A sparse file one byte beyond the limit costs no disk space.
    {
        std::ofstream(path("huge.txt"), std::ios::binary) << "x";
    }
    std::filesystem::resize_file(path("huge.txt"), platform::WholeFile::kMaxBytes + 1);
    EXPECT_FALSE(TextFile::readBytes(path("huge.txt"), bytes));
    std::filesystem::resize_file(path("huge.txt"), 3);
    EXPECT_TRUE(TextFile::readBytes(path("huge.txt"), bytes));
    EXPECT_EQ(bytes.size(), 3u);

    // The probe for readers that open a file themselves keeps the same rule and never waits.
    EXPECT_TRUE(platform::WholeFile::canRead(path("huge.txt")));
    for (const std::string& other : {path("fifo"), std::string("/dev/zero"), m_dir.path().toStdString(), path("fehlt")})
        EXPECT_FALSE(platform::WholeFile::canRead(other)) << other;
    std::filesystem::resize_file(path("huge.txt"), platform::WholeFile::kMaxBytes + 1);
    EXPECT_FALSE(platform::WholeFile::canRead(path("huge.txt")));
}

// A read that fails keeps its cause for the message that names it; a file the caller opened
// is read from its start, whatever was read from it before.
TEST_F(TextFileTest, AWholeFileReadKeepsTheCauseOfItsFailure)
{
    writeRaw("klein.txt", "Gesamtwert");
    {
        std::ofstream(path("huge.txt"), std::ios::binary) << "x";
    }
    std::filesystem::resize_file(path("huge.txt"), platform::WholeFile::kMaxBytes + 1);
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    const struct {
        std::string path;
        int error;
    } cases[] = {{path("klein.txt"), 0}, {path("fehlt"), ENOENT}, {path("huge.txt"), EFBIG}, {path("fifo"), EINVAL}};
    for (const auto& c : cases) {
        platform::WholeFile file;
        EXPECT_EQ(file.read(c.path), c.error == 0) << c.path;
        EXPECT_EQ(file.error(), c.error) << c.path;
    }

    const int fd = ::open(path("klein.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    char first[6];
    ASSERT_EQ(::read(fd, first, sizeof first), static_cast<ssize_t>(sizeof first));
    platform::WholeFile file;
    EXPECT_TRUE(file.read(fd));
    EXPECT_EQ(file.bytes(), "Gesamtwert");
    ::close(fd);
}

TEST_F(TextFileTest, ReplaceKeepsPermissionsAndLeavesNoTemporaryFile)
{
    writeRaw("p.txt", "x");
    ::chmod(path("p.txt").c_str(), 0640);
    ASSERT_TRUE(TextFile::replaceAtomically(path("p.txt"), "y"));
    struct stat info {};
    ::stat(path("p.txt").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(readRaw("p.txt"), "y");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(m_dir.path().toStdString()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(TextFileTest, CopyIsByteExact)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    writeRaw("src.bin", bytes);
    ASSERT_TRUE(TextFile::copyFile(path("src.bin"), path("dst.bin")));
    EXPECT_EQ(readRaw("dst.bin"), bytes);
    EXPECT_FALSE(TextFile::copyFile(path("missing"), path("dst.bin")));
    EXPECT_EQ(readRaw("dst.bin"), bytes);
}

TEST(Cp1252, MapsEveryByteAndBack)
{
    for (int b = 1; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(Cp1252::fromUtf8(Cp1252::toUtf8(one)), one) << b;
    }
    EXPECT_EQ(Cp1252::toUtf8("\x80\x84\x9F"), "€„Ÿ");
    EXPECT_EQ(Cp1252::fromUtf8("ÿ°"), "\xFF\xB0");
    EXPECT_EQ(Cp1252::fromUtf8("Ω"), "?");
    // Bytes that are not UTF-8 pass through as they are.
    EXPECT_EQ(Cp1252::fromUtf8("Gr\xFCn"), "Gr\xFCn");
}

} // namespace
