// "Speichern unter..." beside a change that waits, what a copy leaves out, and read-only
// folders: in the project (by mode) and at "Projekte" (by mode and on a read-only mount), for
// root as for a user (ModesHold, ReadOnlyMount).

#include "ShellFixture.h"

#include "DataTestProject.h"
#include "EventPump.h"
#include "JournaledDayEntry.h"
#include "ModesHold.h"
#include "ProjectJournal.h"
#include "ProjectRecords.h"
#include "ReadOnlyMount.h"
#include "ShownMessageBoxes.h"

#include "sonnwacht/shell/CDlg_ProjectParameters.h"
#include "sonnwacht/shell/CMainFrame.h"
#include "sonnwacht/shell/CProjectCommands.h"
#include "sonnwacht/shell/CProjectFolders.h"
#include "sonnwacht/shell/CProjectParamPages.h"

#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CWrDataFile.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "platform/AtomicFileBatch.h"
#include "platform/HeldFolder.h"
#include "platform/TextFile.h"

#include <QLineEdit>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What stands at a path: a folder, a file with its bytes and last-write time, or a link with its
// text; with its permission bits.
struct Entry {
    char kind = '?';
    unsigned mode = 0;
    std::string content;
    bool operator==(const Entry& other) const
    {
        return kind == other.kind && mode == other.mode && content == other.content;
    }
};

void PrintTo(const Entry& entry, std::ostream* out)
{
    *out << entry.kind << " " << std::oct << entry.mode << std::dec << " " << entry.content.size() << " bytes";
}

// Every path below folder (relative), links not followed, a folder that cannot be listed as it
// stands; the lock file of the project left out (each project has its own).
std::map<std::string, Entry> treeOf(const std::string& folder)
{
    std::map<std::string, Entry> entries;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied);
         it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), folder).string();
        if (relative == "Sonnwacht.lock")
            continue;
        const fs::file_status status = it->symlink_status();
        Entry entry;
        entry.mode = unsigned(status.permissions()) & 0777;
        if (fs::is_symlink(status)) {
            entry.kind = 'l';
            entry.content = fs::read_symlink(it->path()).string();
        } else if (fs::is_directory(status)) {
            entry.kind = 'd';
        } else if (!fs::is_regular_file(status)) {
            entry.kind = 'o'; // a FIFO is never opened
        } else {
            entry.kind = 'f';
            platform::TextFile::readBytes(it->path().string(), entry.content);
            struct stat info {};
            ::lstat(it->path().c_str(), &info);
            entry.content += "@" + std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
        }
        entries[relative] = entry;
    }
    return entries;
}

// Every folder below folder (and folder itself) with this mode, deepest first when it closes them.
void setFolderModes(const std::string& folder, fs::perms mode)
{
    std::vector<fs::path> folders{folder};
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied);
         it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory() && !it->is_symlink())
            folders.push_back(it->path());
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        fs::permissions(*it, mode);
}

class SaveAs : public DemoShellFixture {
protected:
    void TearDown() override
    {
        ::chmod(projects().c_str(), 0755);
        for (const char* name : {"Demo", "Kopie"}) {
            std::error_code ec;
            if (fs::is_directory(fs::symlink_status(projects() + "/" + name, ec)))
                setFolderModes(projects() + "/" + name, fs::perms(0755));
        }
        DemoShellFixture::TearDown();
    }
    std::string projects() const { return dataFolder() + "/Projekte"; }
    std::string demo() const { return projects() + "/Demo"; }
    std::string kopie() const { return projects() + "/Kopie"; }
    std::vector<std::string> hiddenCopies() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(projects()))
            if (entry.path().filename().string().rfind(".Kopie.", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    }
    // "Speichern unter..." as "Kopie"; the number of times the settings dialog was asked.
    int saveAsKopie()
    {
        int asked = 0;
        m_app->MainFrame->ProjectCommands().RunSettingsDialog = [&asked](CDlg_ProjectParameters& dialog) {
            ++asked;
            dialog.Page1()->NameEdit()->setText("Kopie");
            return dialog.OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        m_app->MainFrame->ProjectCommands().OnFileSaveAs();
        return asked;
    }
    // The box of a copy that failed at place with cause, and the box after it.
    std::vector<std::string> copyFailed(const std::string& place, const std::string& cause) const
    {
        return {"Fehler beim Kopieren des Ordners!\n\nPfad: " + place + "\nGrund: " + cause + ".",
                "Fehler beim speichern des neuen Projektes!"};
    }
};

} // namespace

// A day's batch, as the mail job files one, whose renames failed from the yields on and whose
// roll-forward failed too, waits in its journal. Save-as finishes it first, as every job does:
// while it cannot be finished, the recovery's message is the one told, before the dialog, and
// nothing is copied; once it can, the source is finished as if it had never been interrupted,
// and the copy equals it (no journal, no temporary) and opens without a word about a journal.
TEST_F(SaveAs, FinishesAWaitingChangeFirstAndRefusesWhileItCannot)
{
    openThroughDialog(m_demoPath);
    const std::string folder = demo() + "/";
    const platform::DateTime mailed(2006, 1, 8);
    const std::string anomaly = folder + "Anomalie/2006/anomalie_kwr_#_2006_1_8.txt";
    std::string logger;
    ASSERT_TRUE(platform::TextFile::readBytes(CWrDataFile::PathOf(mailed), logger));
    const auto enterTheMailedDay = [&] {
        CErtragValues values;
        for (int i = 0; i < SonnwachtContext::project().WrNumber; ++i)
            values.DayValues[std::size_t(i)] = 1000.0 + i;
        return JournaledDayEntry::Enter(mailed, &values, CWrDataFile::PathOf(mailed), logger + "\r\n",
                                        {{anomaly, "Anomalien vom 8.1.\r\nkeine\r\n"}});
    };
    const auto before = DataTestProject::snapshotOf(folder);
    ASSERT_TRUE(enterTheMailedDay());
    const auto uninterrupted = DataTestProject::snapshotOf(folder);
    DataTestProject::restoreIn(folder, before);

    platform::AtomicFileBatch::WriteFault renames;
    renames.operation = platform::AtomicFileBatch::WriteFault::Operation::Rename;
    renames.path = folder + "Ertrag/2006";
    renames.error = EROFS;
    platform::AtomicFileBatch::setWriteFaultForTesting(renames);
    ASSERT_FALSE(enterTheMailedDay());
    ASSERT_TRUE(ProjectJournal::IsLeftIn(folder));

    const int askedWhileWaiting = saveAsKopie();
    platform::AtomicFileBatch::setWriteFaultForTesting({});
    EXPECT_EQ(askedWhileWaiting, 0);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("kann nicht zu Ende geführt werden, weil im Ordner\n\n" + folder + "Ertrag/2006\n\n"),
              std::string::npos)
        << messages()[0];
    EXPECT_FALSE(fs::exists(fs::symlink_status(kopie())));
    EXPECT_FALSE(fs::exists(fs::symlink_status(kopie() + ".xmk")));
    EXPECT_TRUE(hiddenCopies().empty());
    EXPECT_TRUE(ProjectJournal::IsLeftIn(folder));
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_EQ(m_app->ProjectParameters().ProjectName, "Demo");

    (*m_messages)->clear();
    EXPECT_EQ(saveAsKopie(), 1);
    EXPECT_TRUE(messages().empty()) << messages()[0];
    EXPECT_TRUE(DataTestProject::snapshotOf(folder) == uninterrupted);
    EXPECT_EQ(treeOf(kopie()), treeOf(demo()));
    EXPECT_FALSE(ProjectJournal::IsLeftIn(kopie() + "/"));
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_EQ(m_app->ProjectParameters().ProjectName, "Kopie");
}

// A copy leaves out what belongs to the source only: its lock, its journal, the journal's list of
// temporaries and what a recovery set aside of them, a batch's temporaries and the
// recalculation's scratch (a copy made beside them, as no save-as does: it finishes them first).
// Everything else is copied as it stands: hidden names of another shape, an earlier version's
// "Ertrag_tmp", links as links with their text, files with their modes and last-write times.
TEST_F(SaveAs, ACopyLeavesOutWhatBelongsToTheSourceOnly)
{
    openThroughDialog(m_demoPath);
    const CProjectParameters from = m_app->ProjectParameters();
    const std::vector<std::string> leftOut = {
        "Batch.journal", "Batch.journal.pending", "Batch.journal.rejected", "Batch.journal.pending.rejected-2",
        "Batch.journal.new", "Ertrag/.Result.zab.neu", "Ertrag/2005/.1_12_2005.yek.batch-7-1",
        "WrData/.int_kwr_051209.txt.Ab12Cd", ".Ertrag.alt/2005/1_12_2005.yek", ".Ertrag.weg/2005/2_12_2005.yek",
        "..Demo.xmk.adjust.Xy34Zw",
    };
    for (const std::string& name : leftOut) {
        fs::create_directories(fs::path(demo() + "/" + name).parent_path());
        ASSERT_TRUE(platform::TextFile::replaceAtomically(demo() + "/" + name, "gehört zur Quelle\r\n")) << name;
    }
    for (const char* name : {".notiz", "Batch.journal-Notizen.txt", "Ertrag_tmp/2005/3_12_2005.yek", "Ertrag/.alt"}) {
        fs::create_directories(fs::path(demo() + "/" + name).parent_path());
        ASSERT_TRUE(platform::TextFile::replaceAtomically(demo() + "/" + name, "bleibt\r\n")) << name;
    }
    fs::create_symlink("../../Anderswo/Ertrag", demo() + "/Verweis");
    fs::permissions(demo() + "/Ertrag/2005/1_12_2005.yek", fs::perms(0444));

    std::map<std::string, Entry> expected = treeOf(demo());
    for (const std::string& name : leftOut)
        expected.erase(name);
    for (const char* folder : {".Ertrag.alt", ".Ertrag.alt/2005", ".Ertrag.weg", ".Ertrag.weg/2005"})
        expected.erase(folder);

    CProjectParameters to = from;
    to.ProjectName = "Kopie";
    ASSERT_TRUE(to.SetPaths());
    ASSERT_TRUE(CProjectFolders::Copy(from, to, *SonnwachtContext::projectFolder()));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(treeOf(kopie()), expected);
    EXPECT_TRUE(hiddenCopies().empty());
}

// The user's "Ertrag" linked to another disk stays a link in the copy, as the folder copy has
// always made it: both projects then keep their yields in that one folder.
TEST_F(SaveAs, TheUsersLinkedErtragStaysALink)
{
    const std::string disk = m_root + "/Platte/Ertrag";
    fs::create_directories(m_root + "/Platte");
    fs::rename(demo() + "/Ertrag", disk);
    fs::create_directory_symlink(disk, demo() + "/Ertrag");
    const auto onTheDisk = DataTestProject::snapshotOf(disk);
    openThroughDialog(m_demoPath);
    ASSERT_TRUE(m_app->ProjectOpen);

    EXPECT_EQ(saveAsKopie(), 1);
    EXPECT_TRUE(messages().empty()) << messages()[0];
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(kopie() + "/Ertrag")));
    EXPECT_EQ(fs::read_symlink(kopie() + "/Ertrag").string(), disk);
    EXPECT_EQ(treeOf(kopie()), treeOf(demo()));
    EXPECT_TRUE(DataTestProject::snapshotOf(disk) == onTheDisk);
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_EQ(m_app->ProjectParameters().ProjectName, "Kopie");
}

// "Projekte/Demo" swapped for a link to the project beside it after the open took the folder (others
// may write to "Projekte", a shared folder): save-as finishes, copies and keeps locked the folder
// the open holds, now at another name, and the sibling is neither copied nor changed, though it
// holds a journal and a recalculation's kept folder that a finishing through the name would act on.
TEST_F(SaveAs, CopiesTheHeldProjectNeverTheSiblingItsNameNowLeadsTo)
{
    const std::string sibling = projects() + "/Nachbar";
    const std::string taken = projects() + "/Demo.genommen";
    for (const char* name : {"Result.zab", "Ertrag/2005/1_12_2005.yek", ".Ertrag.alt/2005/1_12_2005.yek"}) {
        fs::create_directories(fs::path(sibling + "/" + name).parent_path());
        ASSERT_TRUE(platform::TextFile::replaceAtomically(sibling + "/" + name, "vom Nachbarn\r\n")) << name;
    }
    ASSERT_TRUE(platform::TextFile::replaceAtomically(sibling + "/Batch.journal", "D\t" + sibling + "/Result.zab\nEND\n"));
    fs::create_directory_symlink("Nachbar", taken);
    const std::map<std::string, Entry> siblingBefore = treeOf(sibling);
    openThroughDialog(m_demoPath);
    ASSERT_TRUE(m_app->ProjectOpen);
    ASSERT_EQ(::renameat2(AT_FDCWD, demo().c_str(), AT_FDCWD, taken.c_str(), RENAME_EXCHANGE), 0);
    ASSERT_TRUE(fs::is_symlink(demo()));
    const std::map<std::string, Entry> held = treeOf(taken);

    EXPECT_EQ(saveAsKopie(), 1);

    EXPECT_TRUE(messages().empty()) << messages()[0];
    EXPECT_EQ(treeOf(kopie()), held);
    EXPECT_EQ(treeOf(taken), held);
    EXPECT_EQ(treeOf(sibling), siblingBefore);
    EXPECT_TRUE(hiddenCopies().empty());
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_EQ(m_app->ProjectParameters().ProjectName, "Kopie");
}

// A project whose folders (the project folder among them) and a file are read-only by their mode
// is copied whole, for root as for a user: the copy's folders stay writable while it is made and
// get the source's modes once it is in place. It opens (without a lock file, which it cannot
// have, as the source could not).
TEST_F(SaveAs, AProjectReadOnlyByModeIsCopiedWithItsModes)
{
    openThroughDialog(m_demoPath);
    fs::permissions(demo() + "/Result.zab", fs::perms(0444));
    setFolderModes(demo(), fs::perms(0555));
    {
        const ModesHold modes;
        EXPECT_EQ(saveAsKopie(), 1);
    }
    EXPECT_TRUE(messages().empty()) << messages()[0];
    EXPECT_EQ(treeOf(kopie()), treeOf(demo()));
    EXPECT_EQ(unsigned(fs::status(kopie()).permissions()) & 0777, 0555u);
    EXPECT_TRUE(hiddenCopies().empty());
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_EQ(m_app->ProjectParameters().ProjectName, "Kopie");
}

// A copy that fails on the source names the source's file, as the owner knows it; one that fails
// on the copy names the copy's place in "Projekte" (ProjectCommands.ACopyThatEndsShort...), never
// the hidden folder it was made in. Nothing of the copy is left.
TEST_F(SaveAs, AFailureOnTheSourceNamesTheSourcesFile)
{
    const struct {
        const char* what;
        std::string place;
        std::function<void()> make;
        const char* cause;
    } cases[] = {
        {"a folder that cannot be listed", demo() + "/Anomalie",
         [this] { fs::permissions(demo() + "/Anomalie", fs::perms(0300)); }, "Keine Berechtigung"},
        {"a FIFO", demo() + "/WrData/Leitung", [this] { ASSERT_EQ(::mkfifo((demo() + "/WrData/Leitung").c_str(), 0600), 0); },
         "Die Operation wird nicht unterstützt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (*m_messages)->clear();
        openThroughDialog(m_demoPath);
        const CProjectParameters old = m_app->ProjectParameters();
        c.make();
        const std::map<std::string, Entry> before = treeOf(projects());
        {
            const ModesHold modes;
            EXPECT_EQ(saveAsKopie(), 1);
        }
        EXPECT_EQ(messages(), copyFailed(c.place, c.cause));
        EXPECT_EQ(treeOf(projects()), before);
        EXPECT_FALSE(m_app->ProjectOpen);
        ExpectSameRecord(m_app->ProjectParameters(), old);
        setFolderModes(demo(), fs::perms(0755));
        fs::remove(demo() + "/WrData/Leitung");
    }
}

// "Projekte" read-only, by its mode or on a read-only mount (the project in it writable): the copy
// is told with its place and the cause as its later steps are, and nothing is made. The row of the
// mount is left out where this process may not mount.
TEST_F(SaveAs, IntoAReadOnlyProjekteFolderTellsThePlaceAndTheCause)
{
    const struct {
        const char* what;
        bool mount;
        const char* cause;
    } cases[] = {
        {"by mode", false, "Keine Berechtigung"},
        {"on a read-only mount", true, "Der Datenträger ist nur lesbar eingebunden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (*m_messages)->clear();
        openThroughDialog(m_demoPath);
        const CProjectParameters old = m_app->ProjectParameters();
        const std::map<std::string, Entry> before = treeOf(projects());
        {
            const ModesHold modes;
            std::unique_ptr<ReadOnlyMount> mount;
            if (c.mount) {
                mount = std::make_unique<ReadOnlyMount>(projects(), std::vector<std::string>{demo()});
                if (!mount->made()) {
                    std::printf("[  NOTE    ] no read-only mount can be made here: %s left out\n", c.what);
                    continue;
                }
            } else {
                ASSERT_EQ(::chmod(projects().c_str(), 0555), 0);
            }
            EXPECT_EQ(saveAsKopie(), 1);
        }
        ::chmod(projects().c_str(), 0755);
        EXPECT_EQ(messages(), copyFailed(kopie(), c.cause));
        EXPECT_EQ(treeOf(projects()), before);
        EXPECT_FALSE(m_app->ProjectOpen);
        ExpectSameRecord(m_app->ProjectParameters(), old);
    }
}

// That box as the real message box shows it (on a read-only mount where this process may mount,
// else by mode); the screenshot lands beside the test program (and in SONNWACHT_SCREENSHOT_DIR
// when set).
TEST_F(SaveAs, TheMessageAboutAReadOnlyProjekteFolderIsLegible)
{
    openThroughDialog(m_demoPath);
    ShownBoxes shown;
    std::string cause = "Der Datenträger ist nur lesbar eingebunden";
    {
        const ModesHold modes;
        const ReadOnlyMount mount(projects(), {demo()});
        if (!mount.made()) {
            ASSERT_EQ(::chmod(projects().c_str(), 0555), 0);
            cause = "Keine Berechtigung";
        }
        shown = runShowingBoxes([this] { saveAsKopie(); }, "sonnwacht_speichern_unter_projekte_nur_lesbar.png");
    }
    EXPECT_TRUE(shown.saved);
    EXPECT_TRUE(shown.fitsTheScreen);
    QStringList expected;
    for (const std::string& text : copyFailed(kopie(), cause))
        expected << QString::fromStdString(text);
    EXPECT_EQ(shown.texts, expected);
}
