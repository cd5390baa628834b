// A folder held by its descriptor: what it opens below itself and what its tree removal takes.
// Nothing outside the folder removed may change, whatever links stand in it, and the removal
// needs no descriptor per level.
#include "platform/FolderHandle.h"
#include "platform/Paths.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

namespace fs = std::filesystem;
using platform::FolderHandle;

namespace {

// Makes the missing parent folders first, so nested names such as "2005/a/b/c/d.txt" can be
// written in one call; an existing file is overwritten.
void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every entry below root, links as their text and files with their bytes.
std::map<std::string, std::string> snapshotOf(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    // The iterator does not descend through folder links by default, so a link is recorded by its
    // text and nothing behind it is walked into or read.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path& path = entry.path();
        if (entry.is_symlink()) {
            entries[path.string()] = "-> " + fs::read_symlink(path).string();
        } else if (entry.is_regular_file()) {
            std::ifstream in(path, std::ios::binary);
            entries[path.string()] = std::string(std::istreambuf_iterator<char>(in), {});
        } else {
            // A FIFO or other special entry is marked without being opened, so the snapshot never
            // blocks on it.
            entries[path.string()] = entry.is_directory() ? "folder" : "other";
        }
    }
    return entries;
}

// A chain of depth folders "a" in folder, made one level at a time; its deepest folder holds
// the file "x".
void makeChain(const std::string& folder, int depth)
{
    // Builds the chain through descriptors, one level below the last, so at most two are open at
    // once and no long path is ever passed to the system.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < depth; ++level) {
        ASSERT_EQ(::mkdirat(fd, "a", 0755), 0);
        const int next = ::openat(fd, "a", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    const int file = ::openat(fd, "x", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0);
    ::close(file);
    ::close(fd);
}

// Counts the entries of /proc/self/fd; the iterator's own descriptor is among them, but it is
// counted the same way in every call, so two counts can be compared.
int openDescriptors()
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

class FolderHandleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_inside = m_dir.path().toStdString() + "/innen";
        m_outside = m_dir.path().toStdString() + "/aussen";
        fs::create_directories(m_inside);
        writeFile(m_outside + "/datei.txt", "outside\n");
        writeFile(m_outside + "/ordner/tief.txt", "outside deep\n");
    }

    QTemporaryDir m_dir;
    std::string m_inside;
    std::string m_outside;
};

struct ChildCase {
    const char* name;
    std::function<void(const std::string& inside, const std::string& outside)> plant;
    FolderHandle::Kind kind;
    // An errno value, e.g. ELOOP for a link, ENOTDIR for a file or FIFO, ENOENT for nothing.
    int error; // of child("x"); 0: opened
};

// Lets gtest print a case by its name; the std::function member could not be printed otherwise.
void PrintTo(const ChildCase& c, std::ostream* out)
{
    *out << c.name;
}

class FolderHandleChild : public FolderHandleTest, public ::testing::WithParamInterface<ChildCase> {};

TEST_P(FolderHandleChild, OpensOnlyARealFolderAndTellsWhatStandsThere)
{
    const ChildCase& c = GetParam();
    c.plant(m_inside, m_outside);
    const FolderHandle folder = FolderHandle::open(m_inside);
    ASSERT_TRUE(folder.isOpen());

    EXPECT_EQ(folder.kindOf("x"), c.kind);
    const FolderHandle child = folder.child("x");
    EXPECT_EQ(child.error(), c.error);
    EXPECT_EQ(child.isOpen(), c.error == 0);
    if (child.isOpen()) {
        // Only an opened child has a place; it must be the physical form of the path joined below
        // the inside folder.
        EXPECT_EQ(child.place(), platform::Paths::physical(m_inside + "/x"));
    }
}

// The name generator turns each case's name into the test's name, e.g.
// "Cases/FolderHandleChild.ALinkToAFolder/0" becomes readable by "ALinkToAFolder".
INSTANTIATE_TEST_SUITE_P(Cases, FolderHandleChild, ::testing::Values(
    ChildCase{"AFolder", [](const std::string& in, const std::string&) { fs::create_directory(in + "/x"); },
              FolderHandle::Kind::Folder, 0},
    ChildCase{"ALinkToAFolder",
              [](const std::string& in, const std::string& out) { fs::create_directory_symlink(out, in + "/x"); },
              FolderHandle::Kind::Link, ELOOP},
    ChildCase{"AFile", [](const std::string& in, const std::string&) { writeFile(in + "/x", "file"); },
              FolderHandle::Kind::File, ENOTDIR},
    ChildCase{"AFifo", [](const std::string& in, const std::string&) { ::mkfifo((in + "/x").c_str(), 0600); },
              FolderHandle::Kind::Other, ENOTDIR},
    ChildCase{"Nothing", [](const std::string&, const std::string&) {}, FolderHandle::Kind::Missing, ENOENT}),
    [](const auto& info) { return std::string(info.param.name); });

struct TreeCase {
    const char* name;
    std::function<void(const std::string& tree, const std::string& outside)> plant;
};

void PrintTo(const TreeCase& c, std::ostream* out)
{
    *out << c.name;
}

class FolderHandleRemoval : public FolderHandleTest, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(FolderHandleRemoval, RemovesTheTreeAndNothingOutsideIt)
{
    const TreeCase& c = GetParam();
    const std::string tree = m_inside + "/weg";
    c.plant(tree, m_outside);
    // A sibling file beside the tree shows that the removal takes only the named entry, since
    // names() must list exactly this one afterwards.
    writeFile(m_inside + "/bleibt.txt", "beside\n");
    const auto outsideBefore = snapshotOf(m_outside);
    const FolderHandle folder = FolderHandle::open(m_inside);
    ASSERT_TRUE(folder.isOpen());
    // Counted after the folder is opened, so an equal count after the removal means removeTree
    // left no descriptor of its own open.
    const int descriptors = openDescriptors();

    EXPECT_EQ(folder.removeTree("weg"), 0);

    EXPECT_EQ(folder.kindOf("weg"), FolderHandle::Kind::Missing);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"bleibt.txt"});
    EXPECT_EQ(snapshotOf(m_outside), outsideBefore);
    EXPECT_EQ(openDescriptors(), descriptors);
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderHandleRemoval, ::testing::Values(
    TreeCase{"NestedFoldersAndFiles",
             [](const std::string& tree, const std::string&) {
                 // The dot-named folders check that hidden entries, also ones whose names begin
                 // like ".weg", are removed with the rest.
                 for (const char* file : {"1.txt", "2004/1_1_2004.yek", "2004/2_1_2004.yek", "2005/a/b/c/d.txt",
                                          "2005/a/e.txt", "2005/f/g/h.txt", ".weg-1/x", ".weg-2/y/z"})
                     writeFile(tree + "/" + file, file);
                 fs::create_directories(tree + "/leer/leer");
             }},
    TreeCase{"LinksInsideToFoldersAndFilesOutside",
             [](const std::string& tree, const std::string& out) {
                 writeFile(tree + "/2004/1_1_2004.yek", "day");
                 // The removal must take these links themselves and never descend through them,
                 // which the unchanged outside snapshot checks.
                 fs::create_directory_symlink(out, tree + "/aussen");
                 fs::create_directory_symlink(out + "/ordner", tree + "/2004/ordner");
                 fs::create_symlink(out + "/datei.txt", tree + "/2004/datei.txt");
             }},
    TreeCase{"ItselfALinkToAFolderOutside",
             [](const std::string& tree, const std::string& out) { fs::create_directory_symlink(out, tree); }},
    TreeCase{"AFifoIsNotWaitedFor",
             [](const std::string& tree, const std::string&) {
                 // Opening the FIFO for reading would wait for a writer, so the test would hang if
                 // the removal opened it instead of unlinking it.
                 fs::create_directories(tree + "/2004");
                 ASSERT_EQ(::mkfifo((tree + "/2004/fifo").c_str(), 0600), 0);
             }},
    TreeCase{"AFile", [](const std::string& tree, const std::string&) { writeFile(tree, "file"); }},
    TreeCase{"Nothing", [](const std::string&, const std::string&) {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A chain far deeper than the descriptors the process may open: a walk that held one per level
// could not remove it.
TEST_F(FolderHandleTest, AChainDeeperThanTheOpenFileLimitGoes)
{
    const std::string tree = m_inside + "/weg";
    fs::create_directory(tree);
    // Four hundred levels is far more than the lowered limit below allows, so holding one
    // descriptor per level would fail.
    makeChain(tree, 400);
    const FolderHandle folder = FolderHandle::open(m_inside);
    ASSERT_TRUE(folder.isOpen());
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit low = saved;
    // Only the soft limit is lowered, to the current count plus 16, so the restore below is
    // allowed without privileges.
    low.rlim_cur = static_cast<rlim_t>(openDescriptors() + 16);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);

    const int error = folder.removeTree("weg");
    ::setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_EQ(error, 0);
    EXPECT_EQ(folder.kindOf("weg"), FolderHandle::Kind::Missing);
}

} // namespace
