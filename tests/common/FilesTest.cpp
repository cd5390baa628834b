// File listing and search, folder copy, move and delete, folder comparison, paths.
#include "CKel_Standard1.h"

#include "platform/ScriptedMessageService.h"

#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

namespace {

// Missing parent folders are created first, so a test can write a deep path in one call.
void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Gives an empty string if the file cannot be opened.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every entry below root as "relative path" or "relative path/" for folders, "->" for links.
Strings treeOf(const fs::path& root)
{
    // Entries are relative to root. Links show their target and are not entered, folders end in
    // "/", and files show their content, so one comparison checks names, kinds and bytes.
    Strings entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::string entry = it->path().lexically_relative(root).string();
        if (it->is_symlink())
            entry += " -> " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            entry += "/";
        else
            entry += " = " + readFile(it->path());
        entries.push_back(entry);
    }
    // Sorting makes the order of the walk irrelevant to comparisons.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A working folder guard: tests that step into folders put it back.
class WorkingFolder {
public:
    // Saves the working folder on construction and restores it on destruction, also when an
    // assertion ends the test early.
    WorkingFolder() : m_saved(fs::current_path()) {}
    ~WorkingFolder() { fs::current_path(m_saved); }

private:
    fs::path m_saved;
};

class FilesTest : public ::testing::Test {
protected:
    // Root of the temporary folder, which is removed with the fixture.
    fs::path dir() const { return fs::path(m_dir.path().toStdString()); }
    std::string at(const std::string& relative) const { return (dir() / relative).string(); }
    // A small project folder "Ertrag" with a subfolder.
    void makeErtrag(const std::string& where)
    {
        // The CRLF line ends are part of the content that treeOf shows.
        writeFile(fs::path(where) / "2006" / "E060101.txt", "1;2;3\r\n");
        writeFile(fs::path(where) / "2006" / "E060102.txt", "4;5;6\r\n");
        writeFile(fs::path(where) / "Gesamt.txt", "Summe\r\n");
        fs::create_directories(fs::path(where) / "leer");
    }
    // What treeOf gives for a folder made by makeErtrag, sorted, with the empty folder listed as
    // "leer/".
    const Strings ertragTree = {"2006/", "2006/E060101.txt = 1;2;3\r\n",
                                "2006/E060102.txt = 4;5;6\r\n", "Gesamt.txt = Summe\r\n", "leer/"};

    QTemporaryDir m_dir;
    // Records message boxes and supplies queued answers to questions; tests check the counts and
    // texts.
    platform::ScriptedMessageService::Guard m_boxes;
};

// ---------------------------------------------------------------- listing and search

TEST_F(FilesTest, ListFilesMatchesTheExtensionIgnoringCaseAndSorts)
{
    // Only the part after the last point counts, and its case is ignored, so c.txt.bak, d.csv and
    // ohne do not match "txt".
    for (const char* name : {"b.txt", "A.TXT", "c.txt.bak", "d.csv", "ohne", "x.Txt"})
        writeFile(dir() / "in" / name, "x");
    // A folder and a link to it carry the extension but are not files; the link to b.txt does
    // count.
    fs::create_directories(dir() / "in" / "ordner.txt");
    fs::create_symlink(dir() / "in" / "ordner.txt", dir() / "in" / "link.txt");
    fs::create_symlink(dir() / "in" / "b.txt", dir() / "in" / "verweis.txt");

    Strings names{"vorher"};
    // Names are appended after what the vector already held, and the return value counts only the
    // new ones: A.TXT, b.txt, verweis.txt and x.Txt, sorted.
    EXPECT_EQ(CKel_Standard1::ListFiles(at("in"), "txt", names), 4);
    EXPECT_EQ(names, (Strings{"vorher", "A.TXT", "b.txt", "verweis.txt", "x.Txt"}));

    names.clear();
    // "*" takes all 7 files, with or without a point, and the trailing separator on the folder is
    // accepted.
    EXPECT_EQ(CKel_Standard1::ListFiles(at("in") + "/", "*", names), 7);
    EXPECT_EQ(names, (Strings{"A.TXT", "b.txt", "c.txt.bak", "d.csv", "ohne", "verweis.txt", "x.Txt"}));

    names.clear();
    // "?" matches one character, so "t?t" finds the same 4 files. This call and the "bak" one
    // append without clearing names.
    EXPECT_EQ(CKel_Standard1::ListFiles(at("in"), "t?t", names), 4);
    EXPECT_EQ(CKel_Standard1::ListFiles(at("in"), "bak", names), 1);
}

TEST_F(FilesTest, ListFilesOnMissingAndEmptyFolders)
{
    Strings names;
    // A missing folder, an empty path and a path to a file each give -1, with no message box.
    EXPECT_EQ(CKel_Standard1::ListFiles(at("fehlt"), "txt", names), -1);
    EXPECT_EQ(CKel_Standard1::ListFiles("", "txt", names), -1);
    writeFile(dir() / "datei.txt", "x");
    EXPECT_EQ(CKel_Standard1::ListFiles(at("datei.txt"), "txt", names), -1);
    fs::create_directories(dir() / "leer");
    // An empty folder gives 0, distinct from the -1 of a missing one.
    EXPECT_EQ(CKel_Standard1::ListFiles(at("leer"), "txt", names), 0);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(m_boxes->count(), 0u);
}

TEST_F(FilesTest, ListFilesNeverChangesTheWorkingFolder)
{
    WorkingFolder keep;
    const fs::path before = fs::current_path();
    fs::create_directories(dir() / "leer");
    Strings names;
    CKel_Standard1::ListFiles(at("leer"), "txt", names);
    CKel_Standard1::ListFiles(at("fehlt"), "txt", names);
    // The working folder is unchanged after both a found and a missing folder.
    EXPECT_EQ(fs::current_path(), before);
}

TEST_F(FilesTest, SearchFilesWalksTheTree)
{
    writeFile(dir() / "s" / "a.TXT", "");
    writeFile(dir() / "s" / "sub" / "b.txt", "");
    writeFile(dir() / "s" / "sub" / "c.txt.bak", "");
    writeFile(dir() / "s" / "sub" / "tiefer" / "d.txt", "");
    writeFile(dir() / "s" / "txt", "");  // a name without a point is compared whole
    writeFile(dir() / "s" / "z.csv", "");
    // A link inside the tree points back to its root; it is not followed, as each file appears
    // once in the count of 4.
    fs::create_directory_symlink(dir() / "s", dir() / "s" / "sub" / "schleife");

    Strings names, paths;
    // Subfolders are searched at every depth, and c.txt.bak and z.csv are left out. Names and
    // paths come in the same order, with paths joined by "/".
    EXPECT_EQ(CKel_Standard1::SearchFiles(at("s"), "txt", names, paths), 4);
    EXPECT_EQ(names, (Strings{"a.TXT", "b.txt", "d.txt", "txt"}));
    EXPECT_EQ(paths, (Strings{at("s") + "/a.TXT", at("s") + "/sub/b.txt",
                              at("s") + "/sub/tiefer/d.txt", at("s") + "/txt"}));

    names.clear();
    paths.clear();
    // "*" takes all 6 files, and the trailing "/" is not doubled in the paths.
    EXPECT_EQ(CKel_Standard1::SearchFiles(at("s") + "/", "*", names, paths), 6);
    EXPECT_EQ(paths.front(), at("s") + "/a.TXT");
    EXPECT_EQ(names, (Strings{"a.TXT", "b.txt", "c.txt.bak", "d.txt", "txt", "z.csv"}));

    // A missing folder gives -1.
    EXPECT_EQ(CKel_Standard1::SearchFiles(at("fehlt"), "txt", names, paths), -1);
}

// ---------------------------------------------------------------- copy

TEST_F(FilesTest, CopyOntoAMissingDestinationCreatesItAsTheCopy)
{
    makeErtrag(at("Projekte/Alt"));
    // The missing folders Neu and Kopie are both created, and the destination becomes the copy
    // itself instead of holding it.
    ASSERT_TRUE(CKel_Standard1::CopyFolder(at("Projekte/Neu/Kopie"), at("Projekte/Alt"), true, true));
    EXPECT_EQ(treeOf(at("Projekte/Neu/Kopie")), ertragTree);
    EXPECT_EQ(treeOf(at("Projekte/Alt")), ertragTree);
    // 3 is CompareFolders' result for equal trees.
    EXPECT_EQ(CKel_Standard1::CompareFolders(at("Projekte/Alt"), at("Projekte/Neu/Kopie"), false, false, false), 3);
    EXPECT_EQ(m_boxes->count(), 0u);
}

TEST_F(FilesTest, CopyOntoAnExistingDestinationPutsTheSourceInsideIt)
{
    makeErtrag(at("Alt"));
    fs::create_directories(dir() / "Ziel");
    writeFile(dir() / "Ziel" / "fremd.txt", "bleibt");
    ASSERT_TRUE(CKel_Standard1::CopyFolder(at("Ziel") + "\\ ", at("Alt") + "/", true, true));
    EXPECT_EQ(treeOf(at("Ziel/Alt")), ertragTree);
    EXPECT_EQ(readFile(dir() / "Ziel" / "fremd.txt"), "bleibt");
}

TEST_F(FilesTest, CopyMergesIntoAnExistingCopyAfterAsking)
{
    makeErtrag(at("Alt"));
    // Ziel/Alt already exists, with an old Gesamt.txt and a file the source lacks.
    writeFile(dir() / "Ziel" / "Alt" / "Gesamt.txt", "alt");
    writeFile(dir() / "Ziel" / "Alt" / "nur_hier.txt", "bleibt");

    // After one Yes/No question, the answer No makes CopyFolder return false before anything is
    // copied.
    m_boxes->queueAnswer(platform::IdNo);
    EXPECT_FALSE(CKel_Standard1::CopyFolder(at("Ziel"), at("Alt"), false, false));
    ASSERT_EQ(m_boxes->count(), 1u);
    EXPECT_EQ(m_boxes->shown()[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(readFile(dir() / "Ziel" / "Alt" / "Gesamt.txt"), "alt");
    EXPECT_FALSE(fs::exists(dir() / "Ziel" / "Alt" / "2006"));

    // With Yes the trees merge: files of the same name are overwritten, files only in the
    // destination stay, and missing ones are added.
    m_boxes->queueAnswer(platform::IdYes);
    EXPECT_TRUE(CKel_Standard1::CopyFolder(at("Ziel"), at("Alt"), false, false));
    EXPECT_EQ(readFile(dir() / "Ziel" / "Alt" / "Gesamt.txt"), "Summe\r\n");
    EXPECT_EQ(readFile(dir() / "Ziel" / "Alt" / "nur_hier.txt"), "bleibt");
    EXPECT_TRUE(fs::exists(dir() / "Ziel" / "Alt" / "2006" / "E060102.txt"));

    // With noConfirmation nobody is asked.
    m_boxes->clear();
    // A third argument of true skips the question even though Ziel/Alt exists.
    EXPECT_TRUE(CKel_Standard1::CopyFolder(at("Ziel"), at("Alt"), true, false));
    EXPECT_EQ(m_boxes->count(), 0u);
}

TEST_F(FilesTest, CopyKeepsLinksAsLinks)
{
    writeFile(dir() / "draussen" / "wichtig.txt", "x");
    writeFile(dir() / "Alt" / "a.txt", "a");
    fs::create_directory_symlink(dir() / "draussen", dir() / "Alt" / "verweis");
    // The link is copied as a link with the same target, not as a copy of the folder it points to.
    ASSERT_TRUE(CKel_Standard1::CopyFolder(at("Neu"), at("Alt"), true, true));
    EXPECT_TRUE(fs::is_symlink(dir() / "Neu" / "verweis"));
    EXPECT_EQ(fs::read_symlink(dir() / "Neu" / "verweis"), dir() / "draussen");
}

TEST_F(FilesTest, CopyFailuresNameThePathAndTheReason)
{
    // A missing source fails with one message naming the path and "nicht gefunden", and the
    // destination is not created.
    EXPECT_FALSE(CKel_Standard1::CopyFolder(at("Ziel"), at("fehlt"), true, true));
    ASSERT_EQ(m_boxes->count(), 1u);
    const std::string text = m_boxes->shown()[0].text;
    EXPECT_NE(text.find(at("fehlt")), std::string::npos) << text;
    EXPECT_NE(text.find("nicht gefunden"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(dir() / "Ziel"));

    // Into itself: refused before anything is written.
    makeErtrag(at("Alt"));
    m_boxes->clear();
    EXPECT_FALSE(CKel_Standard1::CopyFolder(at("Alt/2006"), at("Alt"), true, true));
    EXPECT_EQ(m_boxes->count(), 1u);
    EXPECT_EQ(treeOf(at("Alt")), ertragTree);
    m_boxes->clear();
    // at("") is the test folder, the parent of Alt, so a copy into it would land on Alt itself. It
    // is refused with one message, like the copy into a subfolder.
    EXPECT_FALSE(CKel_Standard1::CopyFolder(at(""), at("Alt"), true, true));
    EXPECT_EQ(m_boxes->count(), 1u);
    EXPECT_EQ(treeOf(at("Alt")), ertragTree);
}

TEST_F(FilesTest, CopyAndMoveReplaceALinkInTheDestinationNotItsTarget)
{
    using Operation = bool (*)(const std::string&, const std::string&, bool, bool);
    // Each round starts from a fresh folder, because the previous operation changed it.
    for (Operation operation : {Operation(&CKel_Standard1::CopyFolder), Operation(&CKel_Standard1::MoveFolder)}) {
        fs::remove_all(dir());
        fs::create_directories(dir());
        writeFile(dir() / "draussen" / "geheim.txt", "unberuehrt");
        makeErtrag(at("Alt"));
        fs::create_directories(dir() / "Ziel" / "Alt");
        // The destination's Gesamt.txt is a link to a file outside. The operation must replace the
        // link with a real file and leave the outside file as it was.
        fs::create_symlink(dir() / "draussen" / "geheim.txt", dir() / "Ziel" / "Alt" / "Gesamt.txt");

        ASSERT_TRUE(operation(at("Ziel"), at("Alt"), true, true));
        EXPECT_EQ(readFile(dir() / "draussen" / "geheim.txt"), "unberuehrt");
        EXPECT_FALSE(fs::is_symlink(dir() / "Ziel" / "Alt" / "Gesamt.txt"));
        EXPECT_EQ(treeOf(at("Ziel/Alt")), ertragTree);
    }
}

TEST_F(FilesTest, AFolderAndAFileOfTheSameNameNeverReplaceEachOther)
{
    using Operation = bool (*)(const std::string&, const std::string&, bool, bool);
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> prepare; // gets the destination folder "Ziel"
        const char* destination;                       // relative to the test folder
    };
    // In each case an entry in the destination has the name the copy needs but the wrong kind; the
    // last case is a file taking the place of the missing destination Ziel/Neu. Each operation
    // must fail with one "denselben Namen" message and leave the whole tree as before, so the
    // check comes before anything is written.
    const Case cases[] = {
        {"file where the copy needs a folder",
         [](const fs::path& ziel) { writeFile(ziel / "Alt" / "2006", "wichtig"); }, "Ziel"},
        {"folder where the copy needs a file",
         [](const fs::path& ziel) { writeFile(ziel / "Alt" / "Gesamt.txt" / "wichtig.txt", "wichtig"); }, "Ziel"},
        {"link to a folder where the copy needs a folder",
         [](const fs::path& ziel) {
             writeFile(ziel.parent_path() / "draussen" / "wichtig.txt", "wichtig");
             fs::create_directories(ziel / "Alt");
             fs::create_directory_symlink(ziel.parent_path() / "draussen", ziel / "Alt" / "2006");
         }, "Ziel"},
        {"file in place of the missing destination",
         [](const fs::path& ziel) { writeFile(ziel / "Neu", "wichtig"); }, "Ziel/Neu"},
    };
    for (Operation operation : {Operation(&CKel_Standard1::CopyFolder), Operation(&CKel_Standard1::MoveFolder)}) {
        for (const Case& c : cases) {
            fs::remove_all(dir());
            fs::create_directories(dir() / "Ziel");
            makeErtrag(at("Alt"));
            c.prepare(dir() / "Ziel");
            // The whole test folder is listed, source included, so nothing moved or copied
            // anywhere goes unseen.
            const Strings before = treeOf(dir());
            m_boxes->clear();
            EXPECT_FALSE(operation(at(c.destination), at("Alt"), true, true)) << c.what;
            EXPECT_EQ(treeOf(dir()), before) << c.what;
            ASSERT_EQ(m_boxes->count(), 1u) << c.what;
            EXPECT_NE(m_boxes->shown()[0].text.find("denselben Namen"), std::string::npos)
                << c.what << ": " << m_boxes->shown()[0].text;
        }
    }
}

TEST_F(FilesTest, CopyOrMoveIntoAParentOfTheSourceIsRefused)
{
    using Operation = bool (*)(const std::string&, const std::string&, bool, bool);
    for (Operation operation : {Operation(&CKel_Standard1::CopyFolder), Operation(&CKel_Standard1::MoveFolder)}) {
        // Removing the whole test folder resets the state between the two operations.
        fs::remove_all(dir());
        // p/a/a would land on p/a, the folder that holds it.
        makeErtrag(at("p/a/a"));
        writeFile(dir() / "p" / "a" / "Gesamt.txt", "eigene Summe");
        const Strings before = treeOf(dir());
        m_boxes->clear();
        // The refusal comes with one message and leaves the tree unchanged, including p/a's own
        // Gesamt.txt.
        EXPECT_FALSE(operation(at("p"), at("p/a/a"), true, true));
        EXPECT_EQ(treeOf(dir()), before);
        EXPECT_EQ(m_boxes->count(), 1u);
    }
}

// ---------------------------------------------------------------- move

TEST_F(FilesTest, MoveFollowsTheSameDestinationRule)
{
    makeErtrag(at("p/Ertrag"));
    // Missing destination: the source becomes it (the recalculation's move aside).
    ASSERT_TRUE(CKel_Standard1::MoveFolder(at("p/Ertrag_tmp"), at("p/Ertrag"), true, true));
    EXPECT_FALSE(fs::exists(dir() / "p" / "Ertrag"));
    EXPECT_EQ(treeOf(at("p/Ertrag_tmp")), ertragTree);
    // Existing destination: the source lands inside it.
    fs::create_directories(dir() / "q");
    ASSERT_TRUE(CKel_Standard1::MoveFolder(at("q"), at("p/Ertrag_tmp"), true, true));
    EXPECT_FALSE(fs::exists(dir() / "p" / "Ertrag_tmp"));
    EXPECT_EQ(treeOf(at("q/Ertrag_tmp")), ertragTree);
    // Neither move asked anything.
    EXPECT_EQ(m_boxes->count(), 0u);
}

TEST_F(FilesTest, MoveWhileTheWorkingFolderLiesInsideTheSource)
{
    WorkingFolder keep;
    makeErtrag(at("p/Ertrag"));
    // The working folder lies two levels inside the source.
    fs::current_path(dir() / "p" / "Ertrag" / "2006");
    ASSERT_TRUE(CKel_Standard1::MoveFolder(at("p/Ertrag_tmp"), at("p/Ertrag"), true, true));
    // After the move the working folder is p, the parent of the source.
    EXPECT_EQ(fs::current_path(), fs::canonical(dir() / "p"));
    EXPECT_EQ(treeOf(at("p/Ertrag_tmp")), ertragTree);

    // A working folder elsewhere stays where it is.
    fs::create_directories(dir() / "anderswo");
    fs::current_path(dir() / "anderswo");
    ASSERT_TRUE(CKel_Standard1::MoveFolder(at("p/Ertrag"), at("p/Ertrag_tmp"), true, true));
    // A working folder outside the source is left where it is.
    EXPECT_EQ(fs::current_path(), fs::canonical(dir() / "anderswo"));
}

TEST_F(FilesTest, MoveAcrossFileSystemsCopiesAndDeletes)
{
    struct stat tmp {}, shm {};
    // Different device numbers for /dev/shm and the test folder mean two file systems. If they
    // match, or /dev/shm is missing, the test is skipped.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(at("").c_str(), &tmp) != 0 || tmp.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    QTemporaryDir other("/dev/shm/sonnwacht-XXXXXX");
    ASSERT_TRUE(other.isValid());
    const std::string source = other.path().toStdString() + "/Ertrag";
    makeErtrag(source);
    // A link to a path that does not exist; it must arrive as a link, not be followed.
    fs::create_directory_symlink("/nirgends", fs::path(source) / "verweis");
    // A rename cannot cross file systems, so the move must copy the tree and then remove the
    // source; both halves are checked below.
    ASSERT_TRUE(CKel_Standard1::MoveFolder(at("hier/Ertrag"), source, true, true));
    EXPECT_FALSE(fs::exists(source));
    Strings expected = ertragTree;
    expected.push_back("verweis -> /nirgends");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(treeOf(at("hier/Ertrag")), expected);
    EXPECT_EQ(m_boxes->count(), 0u);
}

TEST_F(FilesTest, MoveOfAMissingSourceFailsWithAMessage)
{
    // The message names the missing source path.
    EXPECT_FALSE(CKel_Standard1::MoveFolder(at("Ziel"), at("fehlt"), true, true));
    ASSERT_EQ(m_boxes->count(), 1u);
    EXPECT_NE(m_boxes->shown()[0].text.find(at("fehlt")), std::string::npos);
}

// ---------------------------------------------------------------- delete

TEST_F(FilesTest, DeleteFolderRemovesTheTreeAndCutsOneTrailingSeparator)
{
    makeErtrag(at("data/Ertrag"));
    // One trailing "/" is cut, and only the named folder is removed; its parent data stays.
    ASSERT_TRUE(CKel_Standard1::DeleteFolder(at("data/Ertrag") + "/", true, true));
    EXPECT_FALSE(fs::exists(dir() / "data" / "Ertrag"));
    EXPECT_TRUE(fs::exists(dir() / "data"));
    makeErtrag(at("data/Ertrag"));
    // A backslash followed by spaces is cut as well.
    ASSERT_TRUE(CKel_Standard1::DeleteFolder(at("data/Ertrag") + "\\  ", true, true));
    EXPECT_FALSE(fs::exists(dir() / "data" / "Ertrag"));
    EXPECT_EQ(m_boxes->count(), 0u);
}

TEST_F(FilesTest, DeleteFolderGuards)
{
    WorkingFolder keep;
    makeErtrag(at("p/Ertrag"));
    fs::current_path(dir() / "p" / "Ertrag");

    // An empty path: false, and nobody is asked anything.
    EXPECT_FALSE(CKel_Standard1::DeleteFolder("", true, true));
    EXPECT_EQ(m_boxes->count(), 0u);

    // Each path names the root, the working folder p/Ertrag or a folder above it, is blank, or is
    // a drive root. For example, "p/Ertrag/2006/.." plus "/" names the working folder itself. Each
    // is refused with one "darf nicht gelöscht werden" message.
    for (const std::string& refused :
         {std::string("/"), std::string("//"), std::string("/ "), std::string("."), std::string(".."),
          std::string("./"), std::string("../"), at("p/Ertrag/."), at("p/Ertrag/.."),
          at("p/Ertrag/2006/..") + "/", std::string("  "), std::string("C:\\")}) {
        m_boxes->clear();
        EXPECT_FALSE(CKel_Standard1::DeleteFolder(refused, true, true)) << refused;
        ASSERT_EQ(m_boxes->count(), 1u) << refused;
        EXPECT_NE(m_boxes->shown()[0].text.find("darf nicht gelöscht werden"), std::string::npos)
            << refused << ": " << m_boxes->shown()[0].text;
    }
    // Nothing under p/Ertrag was removed, and the working folder is unchanged.
    EXPECT_EQ(treeOf(at("p/Ertrag")), ertragTree);
    EXPECT_EQ(fs::current_path(), fs::canonical(dir() / "p" / "Ertrag"));
}

TEST_F(FilesTest, DeleteFolderAsksUnlessTold)
{
    makeErtrag(at("Ertrag"));
    // With the last two arguments false, DeleteFolder asks first. No returns false and deletes
    // nothing, and the question names the folder.
    m_boxes->queueAnswer(platform::IdNo);
    EXPECT_FALSE(CKel_Standard1::DeleteFolder(at("Ertrag"), false, false));
    EXPECT_EQ(treeOf(at("Ertrag")), ertragTree);
    ASSERT_EQ(m_boxes->count(), 1u);
    EXPECT_NE(m_boxes->shown()[0].text.find(at("Ertrag")), std::string::npos);
    m_boxes->queueAnswer(platform::IdYes);
    EXPECT_TRUE(CKel_Standard1::DeleteFolder(at("Ertrag"), false, false));
    EXPECT_FALSE(fs::exists(dir() / "Ertrag"));
}

TEST_F(FilesTest, DeleteFolderStepsOutOfTheWorkingFolder)
{
    WorkingFolder keep;
    makeErtrag(at("p/Ertrag_tmp"));
    fs::current_path(dir() / "p" / "Ertrag_tmp" / "2006");
    // The working folder lies inside the tree being deleted, so the call steps out to its parent
    // p.
    ASSERT_TRUE(CKel_Standard1::DeleteFolder(at("p/Ertrag_tmp"), true, true));
    EXPECT_FALSE(fs::exists(dir() / "p" / "Ertrag_tmp"));
    EXPECT_EQ(fs::current_path(), fs::canonical(dir() / "p"));
}

TEST_F(FilesTest, ARelativePathStillNamesTheSameFolderAfterSteppingOut)
{
    WorkingFolder keep;
    // From p/Ertrag/2006, "../../Ertrag" is p/Ertrag; from p it would be a/Ertrag.
    makeErtrag(at("a/b/p/Ertrag"));
    writeFile(dir() / "a" / "Ertrag" / "fremd.txt", "bleibt");
    fs::current_path(dir() / "a" / "b" / "p" / "Ertrag" / "2006");
    // The checks below show that the path was resolved against the old working folder:
    // a/b/p/Ertrag is gone, and a/Ertrag/fremd.txt stays.
    ASSERT_TRUE(CKel_Standard1::DeleteFolder("../../Ertrag", true, true));
    EXPECT_FALSE(fs::exists(dir() / "a" / "b" / "p" / "Ertrag"));
    EXPECT_EQ(readFile(dir() / "a" / "Ertrag" / "fremd.txt"), "bleibt");

    makeErtrag(at("a/b/p/Ertrag"));
    fs::current_path(dir() / "a" / "b" / "p" / "Ertrag" / "2006");
    // Both relative paths are resolved against the old working folder, so the source moves to
    // a/b/p/Ertrag_tmp and a/Ertrag is untouched.
    ASSERT_TRUE(CKel_Standard1::MoveFolder("../../Ertrag_tmp", "../../Ertrag", true, true));
    EXPECT_EQ(treeOf(at("a/b/p/Ertrag_tmp")), ertragTree);
    EXPECT_EQ(treeOf(at("a/Ertrag")), (Strings{"fremd.txt = bleibt"}));
}

TEST_F(FilesTest, DeleteFolderNeverFollowsLinks)
{
    writeFile(dir() / "draussen" / "wichtig.txt", "x");
    writeFile(dir() / "Ertrag" / "a.txt", "a");
    fs::create_directory_symlink(dir() / "draussen", dir() / "Ertrag" / "verweis");
    fs::create_directory_symlink(dir() / "draussen", dir() / "direkt");
    // Deleting a tree removes a link inside it as a link, and deleting a path that is itself a
    // link removes only the link; the outside file survives both.
    ASSERT_TRUE(CKel_Standard1::DeleteFolder(at("Ertrag"), true, true));
    ASSERT_TRUE(CKel_Standard1::DeleteFolder(at("direkt"), true, true));
    // symlink_status looks at the link itself, so this checks that the link is gone, not only its
    // target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir() / "direkt")));
    EXPECT_EQ(readFile(dir() / "draussen" / "wichtig.txt"), "x");
}

TEST_F(FilesTest, DeleteOfAMissingFolderNamesIt)
{
    // The message names the missing folder.
    EXPECT_FALSE(CKel_Standard1::DeleteFolder(at("fehlt"), true, true));
    ASSERT_EQ(m_boxes->count(), 1u);
    EXPECT_NE(m_boxes->shown()[0].text.find(at("fehlt")), std::string::npos);
}

// ---------------------------------------------------------------- compare, split, drive

TEST_F(FilesTest, CompareFolders)
{
    makeErtrag(at("a"));
    // The copy makes b equal to a, which gives 3.
    ASSERT_TRUE(CKel_Standard1::CopyFolder(at("b"), at("a"), true, true));
    EXPECT_EQ(CKel_Standard1::CompareFolders(at("a"), at("b"), false, false, false), 3);
    // Trailing separators make no difference.
    EXPECT_EQ(CKel_Standard1::CompareFolders(at("a") + "/", at("b") + "/", false, false, false), 3);

    // Size differs (time kept): -2; skipped sizes: equal.
    const fs::path changed = dir() / "b" / "Gesamt.txt";
    const auto time = fs::last_write_time(changed);
    writeFile(changed, "Summe!\r\n");
    // Restoring the old write time leaves size as the only difference.
    fs::last_write_time(changed, time);
    EXPECT_EQ(CKel_Standard1::CompareFolders(at("a"), at("b"), false, false, false), -2);
    // The three flags, in order, skip the read-only, time and size checks, as the calls below
    // show; here the third one turns -2 into 3.
    EXPECT_EQ(CKel_Standard1::CompareFolders(at("a"), at("b"), false, false, true), 3);

    // Time differs: -3 (before the size in the order of checks).
    fs::last_write_time(changed, time + std::chrono::hours(1));
    // Time and size now both differ and -3 comes back, so time is checked before size.
    EXPECT_EQ(CKel_Standard1::CompareFolders(at("a"), at("b"), false, false, false), -3);
    EXPECT_EQ(CKel_Standard1::CompareFolders(at("a"), at("b"), false, true, true), 3);

    // Read-only differs: -4.
    fs::permissions(dir() / "a" / "2006" / "E060101.txt", fs::perms::owner_write | fs::perms::group_write
                    | fs::perms::others_write, fs::perm_options::remove);
    // Only a's copy lost its write permission, which gives -4; the first flag skips that check.
    EXPECT_EQ(CKel_Standard1::CompareFolders(at("a"), at("b"), false, true, true), -4);
    EXPECT_EQ(CKel_Standard1::CompareFolders(at("a"), at("b"), true, true, true), 3);

    // A file only in the second tree: pass 2 finds it missing.
    writeFile(dir() / "b" / "leer" / "neu.txt", "");
    // -1 comes back whichever tree is named first.
    EXPECT_EQ(CKel_Standard1::CompareFolders(at("a"), at("b"), true, true, true), -1);
    EXPECT_EQ(CKel_Standard1::CompareFolders(at("b"), at("a"), true, true, true), -1);
}

TEST_F(FilesTest, SplitPath)
{
    // A path splits only if it has a folder part and a file name with a point. Both "/" and "\\"
    // separate, and the folder keeps its trailing separator; on failure both outputs keep "alt".
    struct Case {
        const char* path;
        bool ok;
        const char* name;
        const char* folder;
    } cases[] = {
        {"C:\\data\\x.txt", true, "x.txt", "C:\\data\\"},
        {"/data/Projekte/a.xmk", true, "a.xmk", "/data/Projekte/"},
        {"C:\\data\\", false, "alt", "alt"},
        {"C:\\data\\ohne", false, "alt", "alt"},
        {"x.txt", false, "alt", "alt"},
        {"", false, "alt", "alt"},
    };
    for (const Case& c : cases) {
        std::string name = "alt", folder = "alt";
        EXPECT_EQ(CKel_Standard1::SplitPath(c.path, name, folder), c.ok) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(folder, c.folder) << c.path;
    }
}

TEST_F(FilesTest, NoDriveLetters)
{
    // There are no drive letters here, so the call returns false and out keeps its value.
    std::string out = "alt";
    EXPECT_FALSE(CKel_Standard1::GetCurrentDriveLetter(out));
    EXPECT_EQ(out, "alt");
}

} // namespace
