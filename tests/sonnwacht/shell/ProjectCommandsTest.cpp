// "&Neu", "Speichern &unter..." and "Einstellungen" against the recording Layoutor, with the
// settings dialog answered by the test.

#include "ShellFixture.h"

#include "DemoProject.h"
#include "EventPump.h"
#include "ProjectRecords.h"

#include "sonnwacht/shell/CDlg_ProjectParam_Page2.h"
#include "sonnwacht/shell/CDlg_ProjectParameters.h"
#include "sonnwacht/shell/CMainFrame.h"
#include "sonnwacht/shell/CProjectCommands.h"
#include "sonnwacht/shell/CProjectFolders.h"
#include "sonnwacht/shell/CProjectParamPages.h"
#include "sonnwacht/shell/CSonnwachtView.h"
#include "sonnwacht/shell/CommandIds.h"

#include "sonnwacht/charts/CChartSet.h"
#include "sonnwacht/data/CProjectFile.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "ShownMessageBoxes.h"

#include "platform/AtomicFileBatch.h"
#include "platform/GuiMessageService.h"
#include "platform/TextFile.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// Every path below a folder with its bytes (folders with an empty text), links not followed.
std::map<std::string, std::string> snapshot(const std::string& folder)
{
    // Keys are paths relative to the given folder, and the map keeps them sorted, so two snapshots
    // of the same folder compare path by path whatever order the walk took.
    std::map<std::string, std::string> entries;
    std::error_code ec;
    // An error code ends the walk instead of throwing, so a folder that is missing or cannot be
    // read gives an empty or shortened map rather than aborting the test.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string relative = fs::relative(it->path(), folder).string();
        std::string bytes;
        // Only regular files are read. Folders keep an empty text, so adding or removing a folder
        // still changes the snapshot.
        if (it->is_regular_file())
            platform::TextFile::readBytes(it->path().string(), bytes);
        entries[relative] = bytes;
    }
    return entries;
}

using Fill = std::function<void(CDlg_ProjectParameters&)>;

class ProjectCommands : public DemoShellFixture {
protected:
    void SetUp() override
    {
        DemoShellFixture::SetUp();
        // Each job code is appended in order and reported as started, so a test sees which jobs a
        // command asks for (for example job 5) without any job running.
        m_app->StartJob = [this](int code) {
            m_jobs.push_back(code);
            return true;
        };
    }
    // Projekte gets 0755 back before the base teardown, because AProjectIsNeverHalfCreated makes
    // it 0555 and nothing else undoes that.
    void TearDown() override
    {
        ::chmod((dataFolder() + "/Projekte").c_str(), 0755);
        DemoShellFixture::TearDown();
    }
    // Answers the next settings dialogs: each fill, then OK (Cancel when OK's checks fail).
    void answerDialogs(std::vector<Fill> fills)
    {
        // One fill is used for each dialog shown, front first. Fills left over after the command
        // are simply not used.
        m_fills = std::move(fills);
        // Replaces the hook that would show the modal dialog. The lambda fills the pages and
        // presses OK in place of a user.
        m_app->MainFrame->ProjectCommands().RunSettingsDialog = [this](CDlg_ProjectParameters& dialog) {
            // With no fill left the dialog counts as cancelled, so answerDialogs({}) is how tests
            // press Cancel.
            if (m_fills.empty())
                return int(QDialog::Rejected);
            // The fill is copied before erase, because erase destroys the vector's element that a
            // reference would point to.
            Fill fill = m_fills.front();
            m_fills.erase(m_fills.begin());
            fill(dialog);
            // OnOK runs the dialog's own input checks. When they fail, the resulting error box is
            // what the tests read from messages(), and the dialog counts as rejected.
            return dialog.OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
    }
    std::string projects() const { return dataFolder() + "/Projekte"; }
    // symlink_status makes a link count as present even when its target is gone, and nothing is
    // followed outside Projekte.
    bool exists(const std::string& relative) const { return fs::exists(fs::symlink_status(projects() + "/" + relative)); }

    // Job codes in the order StartJob received them, since SetUp of this fixture.
    std::vector<int> m_jobs;
    // Fills not yet used by a shown dialog.
    std::vector<Fill> m_fills;
};

// Defaults give a small project: 5 inverters, 10 rows per chart and an installed power of "5",
// which fits on one chart page.
Fill newProject(const std::string& name, int inverters = 5, int perChart = 10, const char* power = "5")
{
    // Captured by value, so the name and power outlive the call that built the fill.
    return [=](CDlg_ProjectParameters& dialog) {
        dialog.Page1()->NameEdit()->setText(QString::fromStdString(name));
        // The list's entry 0 stands for one inverter. For example, 23 inverters select index 22.
        dialog.Page2()->CountList()->setCurrentIndex(inverters - 1);
        dialog.Page2()->PowerEdit()->setText(power);
        // On a non-editable combo box, Qt's setCurrentText only selects an entry whose text
        // matches, so a number the list does not offer leaves the selection unchanged.
        dialog.Page6()->RowsList()->setCurrentText(QString::number(perChart));
    };
}

} // namespace

// Each bad name must give exactly one error box and leave the whole data folder byte for byte as
// it was.
TEST_F(ProjectCommands, BadProjectNamesAreRefusedBeforeAnyFolderIsTouched)
{
    // A file named ".xmk" is what the empty name plus the extension would hit. Since only the name
    // error is expected, the name check runs before any check for an existing project.
    platform::TextFile::writeText(projects() + "/.xmk", "kein Projekt\n");
    // The snapshot covers the data folder, not just Projekte, so a name such as ".." that would
    // escape Projekte is caught too.
    const auto before = snapshot(dataFolder());
    // "a\x01" "b" is split in two because "\x01b" would read as a single hex escape with the value
    // 0x1b rather than 0x01 followed by 'b'.
    const char* const names[] = {"",    ".",   "..",  "a/b", "a\\b", "a\tb", "a\x01" "b", "   ", " \t ", " .. ",
                                 "\"N E U E R    P R O J E K T N A M E\"", "N E U E R    P R O J E K T N A M E"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        (*m_messages)->clear();
        answerDialogs({newProject(name)});
        m_app->MainFrame->ProjectCommands().OnFileNew();
        const auto shown = messages();
        // One box only: no question about an existing project and no creation error come after the
        // name error.
        ASSERT_EQ(shown.size(), 1u);
        // rfind with position 0 is a prefix test. Only the start of the error text is fixed, and
        // whatever follows the tab is not checked.
        EXPECT_EQ(shown[0].rfind("Fehler!\n\nEingabe \"Projektname\" ist fehlerhaft.\t", 0), 0u) << shown[0];
        EXPECT_EQ(snapshot(dataFolder()), before);
    }
}

// The name loses its blanks at both ends once, where it is checked: the project is made, named
// and opened under the trimmed name.
TEST_F(ProjectCommands, BlanksAroundANameAreTrimmedOff)
{
    // Two blanks in front and one after; all of them must go.
    answerDialogs({newProject("  Dach Süd ")});
    m_app->MainFrame->ProjectCommands().OnFileNew();
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_EQ(m_app->ProjectParameters().ProjectName, "Dach Süd");
    // The project file name is built from the trimmed name plus ".xmk".
    EXPECT_EQ(m_app->ProjectParameters().ProjectFileName, "Dach Süd.xmk");
    EXPECT_TRUE(exists("Dach Süd.xmk"));
    EXPECT_TRUE(exists("Dach Süd/WrData"));
    // The untrimmed names must not exist at all, so trimming happens before any folder or file is
    // created.
    EXPECT_FALSE(exists("  Dach Süd .xmk"));
    EXPECT_FALSE(exists("  Dach Süd "));

    // It opens again under that name.
    m_app->CloseProject();
    // Opening again through the dialog checks that the stored record leads back to the trimmed
    // folder, with its trailing slash.
    openThroughDialog(projects() + "/Dach Süd.xmk");
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_EQ(m_app->ProjectParameters().ProjectPath, projects() + "/Dach Süd/");
}

// Save-as with a name of blanks only is refused before the open project is closed.
TEST_F(ProjectCommands, SaveAsUnderANameOfBlanksKeepsTheOpenProject)
{
    // A project has to be open for save-as to have something to keep.
    openThroughDialog(m_demoPath);
    const auto before = snapshot(dataFolder());
    // Only the name is changed; the other pages keep what the dialog loaded.
    answerDialogs({[](CDlg_ProjectParameters& dialog) { dialog.Page1()->NameEdit()->setText("   "); }});
    m_app->MainFrame->ProjectCommands().OnFileSaveAs();
    const auto shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Fehler!\n\nEingabe \"Projektname\" ist fehlerhaft.\t", 0), 0u) << shown[0];
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_EQ(m_app->ProjectParameters().ProjectName, "Demo");
    // Nothing in the data folder was written, removed or closed before the refusal.
    EXPECT_EQ(snapshot(dataFolder()), before);
}

// The deletion itself refuses a name that is no project name, whatever its caller checked.
TEST_F(ProjectCommands, DeleteRefusesNamesThatLeaveTheProjectsFolder)
{
    // The targets are asserted to exist, so an unchanged snapshot afterwards shows a refusal
    // rather than nothing to delete.
    ASSERT_TRUE(fs::is_directory(dataFolder() + "/Programm"));
    ASSERT_TRUE(fs::is_directory(projects() + "/Demo/WrData"));
    const auto before = snapshot(dataFolder());
    // "../Programm" climbs out of Projekte, "Demo/WrData" reaches into a project, and ".." and "."
    // name Projekte's parent and Projekte itself.
    for (const char* name : {"../Programm", "Demo/WrData", "..", "."}) {
        SCOPED_TRACE(name);
        // Delete is called directly, with none of the dialog's checks in front of it.
        EXPECT_FALSE(CProjectFolders::Delete(name));
        EXPECT_EQ(snapshot(dataFolder()), before);
    }
}

TEST_F(ProjectCommands, AnExistingProjectIsReplacedOnlyAfterTheOtherChecksAndAYes)
{
    // One snapshot of Projekte serves both refusals below: the failed power check and the answer
    // No.
    const auto demo = snapshot(projects());
    ASSERT_TRUE(exists("Demo/WrData"));
    // Power "0" fails the dialog's check. The only message is that error, with no question about
    // the existing Demo, so the other checks come before that question.
    answerDialogs({newProject("Demo", 5, 10, "0")});
    m_app->MainFrame->ProjectCommands().OnFileNew();
    EXPECT_EQ(messages(), std::vector<std::string>{"Fehler!\n\nEingabe \"Installierte Leistung PV-Anlage\" ist fehlerhaft.\t"});
    EXPECT_EQ(snapshot(projects()), demo);

    (*m_messages)->clear();
    (*m_messages)->queueAnswer(platform::IdNo);
    answerDialogs({newProject("Demo")});
    m_app->MainFrame->ProjectCommands().OnFileNew();
    ASSERT_EQ(messages().size(), 1u);
    // The question is the only box shown; answering No leaves Demo byte for byte unchanged.
    EXPECT_EQ(messages()[0], "Es existiert bereits ein Projekt mit dem Namen\n\n\tDemo.\n\nSoll das vorhandene Projekt gelöscht werden?");
    EXPECT_EQ(snapshot(projects()), demo);

    (*m_messages)->clear();
    (*m_messages)->queueAnswer(platform::IdYes);
    answerDialogs({newProject("Demo")});
    m_app->MainFrame->ProjectCommands().OnFileNew();
    // Only the question box is shown; no error follows it.
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_TRUE(m_app->ProjectOpen);
    // 5 comes from the fill. The demo record has 23 inverters (see
    // SaveAsCopiesTheProjectAndOpensTheCopy), so this shows the record was replaced.
    EXPECT_EQ(m_app->ProjectParameters().WrNumber, 5);
    EXPECT_TRUE(exists("Demo/Result.zab"));
    // The old logger and yield data are gone, not merged into the new project.
    EXPECT_TRUE(fs::is_empty(projects() + "/Demo/WrData"));
    EXPECT_TRUE(fs::is_empty(projects() + "/Demo/Ertrag"));
}

TEST_F(ProjectCommands, AProjectIsNeverHalfCreated)
{
    openThroughDialog(m_demoPath);
    // Kept so the record after the failure can be compared with it field by field.
    const CProjectParameters old = m_app->ProjectParameters();
    const std::string missing = dataFolder() + "/Programm/DataProperties_org.csv";
    // Round 0 fails with a template missing from Programm. Round 1 restores the template and
    // instead makes Projekte read-only, so creating the folder fails.
    fs::rename(missing, missing + ".weg");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1) {
            fs::rename(missing + ".weg", missing);
            ::chmod(projects().c_str(), 0555);
        }
        (*m_messages)->clear();
        answerDialogs({newProject("Neu")});
        m_app->MainFrame->ProjectCommands().OnFileNew();
        // Both causes end in the same single creation error.
        EXPECT_EQ(messages(), std::vector<std::string>{"Fehler beim Erstellen des neuen Projektes!"});
        EXPECT_FALSE(exists("Neu"));
        EXPECT_FALSE(exists("Neu.xmk"));
        // Demo is closed and not reopened after the failure, yet the record in memory is Demo's
        // again.
        EXPECT_FALSE(m_app->ProjectOpen);
        ExpectSameRecord(m_app->ProjectParameters(), old);
    }
}

// 5 inverters at 10 per chart fit on one page. The layout program builds the user interface itself
// on opening, and no job is started.
TEST_F(ProjectCommands, ANewProjectWithOneChartPageOpensWithItsWindows)
{
    answerDialogs({newProject("Klein", 5, 10)});
    m_app->MainFrame->ProjectCommands().OnFileNew();
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_EQ(m_app->ProjectParameters().ProjectName, "Klein");
    EXPECT_TRUE(LayoutorDouble::instance().lastOpen.bCreateUserInterface);
    EXPECT_TRUE(m_jobs.empty());
    // Every file and folder a new project is expected to have, each reported by path when it is
    // missing.
    for (const char* path : {"Klein.xmk", "Klein/Ertrag", "Klein/SonnlogInput", "Klein/Anomalie", "Klein/WrData",
                             "Klein/Result.zab", "Klein/UserInterface_SETTINGS_PJT.xml",
                             "Klein/UserInterface_SETTINGS_SINGLE.xml", "Klein/DataProperties.csv"})
        EXPECT_TRUE(exists(path)) << path;
}

// 23 inverters at 10 per chart need 3 pages (23 / 10 rounded up). That layout is left to job 5,
// and the project is opened without its user interface and marked for reopening.
TEST_F(ProjectCommands, ANewProjectWithSeveralPagesIsLaidOutByJobFiveAndReopened)
{
    answerDialogs({newProject("Gross", 23, 10)});
    m_app->MainFrame->ProjectCommands().OnFileNew();
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_EQ(m_app->ProjectParameters().ChartCount, 3);
    EXPECT_FALSE(LayoutorDouble::instance().lastOpen.bCreateUserInterface);
    EXPECT_EQ(m_jobs, std::vector<int>{5});
    EXPECT_EQ(CSonnwachtApp::ReopenPath, projects() + "/Gross.xmk");

    const int opens = LayoutorDouble::instance().count("Open");
    // Stands in for the reopen after job 5: one more Open, this time building the user interface,
    // and no second job.
    m_app->View->OnReopenProject(0, 1);
    EXPECT_EQ(LayoutorDouble::instance().count("Open"), opens + 1);
    EXPECT_TRUE(LayoutorDouble::instance().lastOpen.bCreateUserInterface);
    EXPECT_EQ(m_jobs, std::vector<int>{5});
}

// An empty answer list makes the dialog report Cancel.
TEST_F(ProjectCommands, CancelOfNewLeavesTheOpenProject)
{
    openThroughDialog(m_demoPath);
    const CProjectParameters old = m_app->ProjectParameters();
    answerDialogs({});
    m_app->MainFrame->ProjectCommands().OnFileNew();
    EXPECT_TRUE(m_app->ProjectOpen);
    ExpectSameRecord(m_app->ProjectParameters(), old);
    // The recording's last call has to be "Show 1" once the dialog is cancelled.
    EXPECT_EQ(LayoutorDouble::instance().calls.back(), "Show 1");
}

// Goes through the menu action, not the handler, so the action's wiring is tested too.
TEST_F(ProjectCommands, SaveAsCopiesTheProjectAndOpensTheCopy)
{
    openThroughDialog(m_demoPath);
    // The copied folder is compared with this snapshot of the source.
    const auto demo = snapshot(projects() + "/Demo");
    std::string demoFile;
    ASSERT_TRUE(platform::TextFile::readBytes(m_demoPath, demoFile));
    std::string startName;
    answerDialogs({[&](CDlg_ProjectParameters& dialog) {
        // Records the name the dialog starts with. It must equal a default-constructed record's
        // name rather than "Demo".
        startName = dialog.Page1()->NameEdit()->text().toStdString();
        dialog.Page1()->NameEdit()->setText("Kopie");
    }});
    // The action's work runs through the event loop; pump() lets it finish before anything is
    // checked.
    m_app->MainFrame->Action(cmd::ID_FILE_SAVE_AS)->trigger();
    pump();
    EXPECT_EQ(startName, CProjectParameters().ProjectName);
    EXPECT_TRUE(messages().empty());
    // The copy matches the source file for file, and the source is still unchanged.
    EXPECT_EQ(snapshot(projects() + "/Kopie"), demo);
    EXPECT_EQ(snapshot(projects() + "/Demo"), demo);
    std::string demoFileAfter, copyFile;
    ASSERT_TRUE(platform::TextFile::readBytes(m_demoPath, demoFileAfter));
    EXPECT_EQ(demoFileAfter, demoFile);
    ASSERT_TRUE(platform::TextFile::readBytes(projects() + "/Kopie.xmk", copyFile));
    // The new name is stored as element text in the copied project file.
    EXPECT_NE(copyFile.find(">Kopie<"), std::string::npos);
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_EQ(m_app->ProjectParameters().ProjectName, "Kopie");
    EXPECT_EQ(m_app->ProjectParameters().ProjectPath, projects() + "/Kopie/");
    // The record's other settings carry over: the demo's 23 inverters.
    EXPECT_EQ(m_app->ProjectParameters().WrNumber, 23);
}

// Save leads to the same save-as dialog, which refuses the open project's own name.
TEST_F(ProjectCommands, SaveIsSaveAsAndTheOwnNameIsRefused)
{
    openThroughDialog(m_demoPath);
    const auto before = snapshot(projects());
    answerDialogs({[](CDlg_ProjectParameters& dialog) { dialog.Page1()->NameEdit()->setText("Demo"); }});
    m_app->MainFrame->Action(cmd::ID_FILE_SAVE)->trigger();
    pump();
    // That refusal is the only box shown.
    EXPECT_EQ(messages(), std::vector<std::string>{"Fehler!\n\nDas Projekt kann nicht unter seinem eigenen Namen gespeichert werden.\t"});
    EXPECT_EQ(snapshot(projects()), before);
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_EQ(m_app->ProjectParameters().ProjectName, "Demo");
}

TEST_F(ProjectCommands, ACopyThatFailsLeavesNoTrace)
{
    openThroughDialog(m_demoPath);
    // Kept to check that the failed copy restores the record in memory.
    const CProjectParameters old = m_app->ProjectParameters();
    // The project file goes away while the project is open: the folder copy succeeds, the
    // copy of the project file fails.
    std::string demoFile;
    ASSERT_TRUE(platform::TextFile::readBytes(m_demoPath, demoFile));
    // Removing the project file while it is open lets the folder copy succeed and makes the copy
    // of the file fail.
    fs::remove(m_demoPath);
    answerDialogs({[](CDlg_ProjectParameters& dialog) { dialog.Page1()->NameEdit()->setText("Kopie"); }});
    m_app->MainFrame->ProjectCommands().OnFileSaveAs();
    EXPECT_EQ(messages(), std::vector<std::string>{"Fehler beim speichern des neuen Projektes!"});
    EXPECT_FALSE(exists("Kopie"));
    EXPECT_FALSE(exists("Kopie.xmk"));
    // The failure leaves no project open, but the record is Demo's again.
    EXPECT_FALSE(m_app->ProjectOpen);
    ExpectSameRecord(m_app->ProjectParameters(), old);
}

// The files below a project folder in the order its copy takes them: each folder's entries sorted
// by name, a folder's files before the next entry of its parent; the project's lock file, which
// the copy leaves out, left out.
void filesInCopyOrder(const fs::path& folder, std::vector<fs::path>& files, bool top = true)
{
    // Full paths, so sorting and the later lookup compare whole paths.
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder))
        entries.push_back(entry.path());
    // fs::path compares element by element, which gives the by-name order the copy is taken to
    // follow.
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
        // With symlink_status a link is neither entered as a folder nor listed as a file.
        if (fs::is_directory(fs::symlink_status(entry)))
            filesInCopyOrder(entry, files, false);
        else if (fs::is_regular_file(fs::symlink_status(entry)) && !(top && entry.filename() == "Sonnwacht.lock"))
            files.push_back(entry);
    }
}

// A copy whose write ends short and then fails (a full disk; the copy of a logger day file, the
// largest file of a project) is told with the system's cause, not as a failing disk; a copy that
// fails otherwise with its own. Nothing of the copy is left. The write fails through the batch's
// test seam as the system would fail it.
TEST_F(ProjectCommands, ACopyThatEndsShortIsToldWithItsCause)
{
    // A logger day file, enlarged below to be the project's largest file.
    const std::string logger = "WrData/2005/int_kwr_051209.txt";
    fs::create_directories(projects() + "/Demo/WrData/2005");
    // 100000 digits plus CRLF make 100002 bytes. The file is in place before the project is
    // opened.
    ASSERT_TRUE(platform::TextFile::replaceAtomically(projects() + "/Demo/" + logger, std::string(100000, '7') + "\r\n"));
    openThroughDialog(m_demoPath);
    std::vector<fs::path> order;
    // The file's index in this order gives the count of writes the copy makes before reaching it.
    filesInCopyOrder(projects() + "/Demo", order);
    const auto at = std::find(order.begin(), order.end(), fs::path(projects() + "/Demo/" + logger));
    ASSERT_NE(at, order.end());
    const struct {
        int error;
        const char* cause;
    } cases[] = {
        {ENOSPC, "Auf dem Datenträger ist kein Speicherplatz mehr verfügbar"},
        {EDQUOT, "Das Speicherkontingent auf dem Datenträger ist erschöpft"},
        {EIO, "Ein-/Ausgabefehler"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        (*m_messages)->clear();
        const auto before = snapshot(projects());
        platform::AtomicFileBatch::WriteFault fault;
        // nth counts from 1 with one write per file. If the logger is the fourth file, at -
        // begin() is 3 and nth is 4.
        fault.nth = static_cast<int>(at - order.begin()) + 1;
        fault.error = c.error;
        platform::AtomicFileBatch::setWriteFaultForTesting(fault);
        answerDialogs({[](CDlg_ProjectParameters& dialog) { dialog.Page1()->NameEdit()->setText("Kopie"); }});
        m_app->MainFrame->ProjectCommands().OnFileSaveAs();
        // Cleared at once so later reopening and the next rounds write normally.
        platform::AtomicFileBatch::setWriteFaultForTesting({});
        const auto shown = messages();
        // Two boxes: first the cause with the path, then the general save error.
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1], "Fehler beim speichern des neuen Projektes!");
        // The copy is made in a hidden folder of its own; "Pfad:" names the file at the copy's
        // place, as the owner knows it.
        EXPECT_EQ(shown[0], "Fehler beim Kopieren des Ordners!\n\nPfad: " + projects() + "/Kopie/" + logger
                      + "\nGrund: " + c.cause + ".");
        // Nothing is left in Projekte, not even the hidden folder the copy worked in.
        EXPECT_EQ(snapshot(projects()), before);
        // A failed save-as leaves no project open, so Demo is opened again for the next round.
        openThroughDialog(m_demoPath);
    }
}

namespace {

// The step hooks are plain function pointers and cannot capture, so the folder of the copy reaches
// them through this global, set in the test.
std::string g_projectsOfTheCopy;

// Puts a folder at the new project file's name in the copy's hidden folder, once the file is
// written beside it: the rename that names it fails for real.
void folderAtTheProjectFilesName(const char* step)
{
    // Acts only on the "fileStaged" step; every other step passes untouched.
    if (std::strcmp(step, "fileStaged") != 0)
        return;
    // The hidden folder is found by its ".Kopie." prefix. A folder with a child, "fremd", placed
    // at the file's name stops the rename onto that name.
    for (const auto& entry : fs::directory_iterator(g_projectsOfTheCopy))
        if (entry.path().filename().string().rfind(".Kopie.", 0) == 0)
            fs::create_directories(entry.path() / "Kopie.xmk" / "fremd");
}

// The fault that faultFromFileStaged installs, set by the test before the command runs.
platform::AtomicFileBatch::WriteFault g_faultFromFileStaged;

// Makes the writes fail from the project file's commit on, once the file is staged: the recovery
// before the copy syncs the project folder too.
void faultFromFileStaged(const char* step)
{
    // Installed only at "fileStaged", so the recovery that syncs Projekte before the copy still
    // succeeds and only the sync after staging fails.
    if (std::strcmp(step, "fileStaged") == 0)
        platform::AtomicFileBatch::setWriteFaultForTesting(g_faultFromFileStaged);
}

} // namespace

// A step after the folder copy that fails is told as the folder copy's own failures are, with
// the copy's place in "Projekte" (the hidden folder the step worked in is gone when the box is
// read) and the cause: the new project file's write and sync, the sync of the hidden folder that
// holds its name, the rename that names it there, and the two renames that put the copy in place.
// Nothing of the copy is left and no project is open. The writes fail through the batch's seam
// and the renames into place through the copy's own, as the system would fail them.
TEST_F(ProjectCommands, AStepAfterTheFolderCopyIsToldWithThePlaceAndTheCause)
{
    // Demo is open, so each case has a project to save under a new name.
    openThroughDialog(m_demoPath);
    const CProjectParameters old = m_app->ProjectParameters();
    std::vector<fs::path> files;
    // Its size gives the count of file writes the folder copy makes.
    filesInCopyOrder(projects() + "/Demo", files);
    // Read by folderAtTheProjectFilesName, which cannot capture.
    g_projectsOfTheCopy = projects();
    // With nth 0 the fault is chosen by path (Projekte); otherwise by count, with no path. For
    // example, files.size() + 1 picks the first write after every copied file, which is the
    // project file's.
    const auto writeFault = [this](platform::AtomicFileBatch::WriteFault::Operation operation, int nth, int error) {
        platform::AtomicFileBatch::WriteFault fault;
        fault.operation = operation;
        fault.path = nth == 0 ? projects() : std::string();
        fault.nth = nth;
        fault.error = error;
        platform::AtomicFileBatch::setWriteFaultForTesting(fault);
    };
    // Makes one of the two final renames fail with the given error.
    const auto renameFault = [](CProjectFolders::RenameFault::Rename rename, int error) {
        CProjectFolders::RenameFault fault;
        fault.rename = rename;
        fault.error = error;
        CProjectFolders::setRenameFaultForTesting(fault);
    };
    using Operation = platform::AtomicFileBatch::WriteFault::Operation;
    using Rename = CProjectFolders::RenameFault::Rename;
    const struct {
        const char* step;
        std::function<void()> fail;
        const char* place; // in "Projekte"
        const char* cause;
    } cases[] = {
        // The copy's files are written first, one write each.
        {"writing the project file", [&] { writeFault(Operation::Write, int(files.size()) + 1, ENOSPC); },
         "Kopie.xmk", "Auf dem Datenträger ist kein Speicherplatz mehr verfügbar"},
        {"syncing the project file", [&] { writeFault(Operation::Sync, 0, EIO); }, "Kopie.xmk", "Ein-/Ausgabefehler"},
        {"syncing the hidden folder",
         [&] {
             g_faultFromFileStaged = {Operation::SyncFolder, projects(), 0, EDQUOT};
             // The hook delays the fault until the file is staged; installed at once it would hit
             // the sync made before the copy.
             CProjectFolders::setStepHookForTesting(&faultFromFileStaged);
         },
         "Kopie", "Das Speicherkontingent auf dem Datenträger ist erschöpft"},
        {"naming the project file", [] { CProjectFolders::setStepHookForTesting(&folderAtTheProjectFilesName); },
         "Kopie.xmk", "Dort steht ein Ordner"},
        {"placing the folder", [&] { renameFault(Rename::Folder, EROFS); }, "Kopie",
         "Der Datenträger ist nur lesbar eingebunden"},
        {"placing the project file", [&] { renameFault(Rename::ProjectFile, EIO); }, "Kopie.xmk",
         "Ein-/Ausgabefehler"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        (*m_messages)->clear();
        const auto before = snapshot(projects());
        // The case's fault or hook is installed before the command runs.
        c.fail();
        answerDialogs({[](CDlg_ProjectParameters& dialog) { dialog.Page1()->NameEdit()->setText("Kopie"); }});
        m_app->MainFrame->ProjectCommands().OnFileSaveAs();
        // All three seams are cleared after every case, whichever one the case used.
        platform::AtomicFileBatch::setWriteFaultForTesting({});
        CProjectFolders::setRenameFaultForTesting({});
        CProjectFolders::setStepHookForTesting(nullptr);
        // Exactly two boxes. The path names the copy's place in Projekte, never the hidden folder.
        EXPECT_EQ(messages(), (std::vector<std::string>{"Fehler beim Kopieren des Ordners!\n\nPfad: " + projects() + "/"
                                                            + c.place + "\nGrund: " + c.cause + ".",
                                                        "Fehler beim speichern des neuen Projektes!"}));
        // Whatever step failed, Projekte is left byte for byte as it was.
        EXPECT_EQ(snapshot(projects()), before);
        EXPECT_FALSE(m_app->ProjectOpen);
        ExpectSameRecord(m_app->ProjectParameters(), old);
        // Demo is opened again for the next case.
        openThroughDialog(m_demoPath);
    }
}

// The box of such a step as the real message box shows it; the screenshot lands beside the test
// program (and in SONNWACHT_SCREENSHOT_DIR when set).
TEST_F(ProjectCommands, TheMessageAboutAFailedStepOfTheCopyIsLegible)
{
    openThroughDialog(m_demoPath);
    platform::AtomicFileBatch::WriteFault fault;
    fault.operation = platform::AtomicFileBatch::WriteFault::Operation::Sync;
    // A Sync fault chosen by the Projekte path, with no count set, which gives the Kopie.xmk place
    // in the text below.
    fault.path = projects();
    fault.error = ENOSPC;
    platform::AtomicFileBatch::setWriteFaultForTesting(fault);
    answerDialogs({[](CDlg_ProjectParameters& dialog) { dialog.Page1()->NameEdit()->setText("Kopie"); }});
    // Runs the command with the real message boxes and saves a screenshot under this file name.
    const ShownBoxes shown = runShowingBoxes([this] { m_app->MainFrame->ProjectCommands().OnFileSaveAs(); },
                                             "sonnwacht_speichern_unter_fehler.png");
    platform::AtomicFileBatch::setWriteFaultForTesting({});
    EXPECT_TRUE(shown.saved);
    // The box must fit on the screen, even with the long path in it.
    EXPECT_TRUE(shown.fitsTheScreen);
    const QStringList& texts = shown.texts;
    // Both boxes were shown: the cause first, then the general error.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0].toStdString(), "Fehler beim Kopieren des Ordners!\n\nPfad: " + projects()
                                          + "/Kopie.xmk\nGrund: Auf dem Datenträger ist kein Speicherplatz mehr verfügbar.");
    EXPECT_EQ(texts[1].toStdString(), "Fehler beim speichern des neuen Projektes!");
}

// ---- Einstellungen ----

class Settings : public ProjectCommands {
protected:
    // Opens a project of this many inverters and per-chart rows made from the demo record.
    void openProject(const std::string& name, int inverters, int perChart)
    {
        // Starts from the demo record and changes only the name, inverter count and rows per
        // chart.
        CProjectParameters record = DemoProject::Record();
        record.ProjectName = name;
        record.WrNumber = inverters;
        record.RowsPerChart = perChart;
        for (int i = 0; i < static_cast<int>(record.WrAddresses.size()); ++i)
            record.WrAddresses[static_cast<std::size_t>(i)] = i < inverters ? std::to_string(i + 1) : "-1";
        const std::string path = DemoProject::Create(dataFolder(), record);
        // An empty path means the project could not be created.
        ASSERT_FALSE(path.empty());
        openThroughDialog(path);
        ASSERT_TRUE(m_app->ProjectOpen);
        // Clears what opening the project recorded, so tests see only the settings command.
        LayoutorDouble::instance().handOvers.clear();
        LayoutorDouble::instance().calls.clear();
    }
    std::set<int> chartsHandedOver() const
    {
        // A set, so charts handed over more than once count once.
        std::set<int> numbers;
        for (const ChartHandOver& handOver : LayoutorDouble::instance().handOvers)
            numbers.insert(handOver.chartNumber);
        return numbers;
    }
    void settings(Fill fill)
    {
        // One dialog answered with this fill, then the settings command runs.
        answerDialogs({std::move(fill)});
        m_app->MainFrame->ProjectCommands().OnExtrasSettings();
    }
};

TEST_F(Settings, OnlyTheInstalledPowerUpdatesOnlyTheKwpChart)
{
    openProject("Anlage", 8, 10);
    // The comma is accepted as the decimal separator: "7,5" becomes 7.5.
    settings([](CDlg_ProjectParameters& dialog) { dialog.Page2()->PowerEdit()->setText("7,5"); });
    EXPECT_TRUE(messages().empty());
    // Only chart 5 is handed over, and the project is not reopened.
    EXPECT_EQ(chartsHandedOver(), std::set<int>{5});
    EXPECT_EQ(m_app->ProjectParameters().Leistung_PV_kWp, 7.5);
    EXPECT_EQ(LayoutorDouble::instance().count("Open"), 0);
}

TEST_F(Settings, OnlyTheIntervalRefreshesEveryChart)
{
    openProject("Anlage", 8, 10);
    settings([](CDlg_ProjectParameters& dialog) { dialog.Page5()->IntervalList()->setCurrentText("300"); });
    EXPECT_TRUE(messages().empty());
    const std::set<int> numbers = chartsHandedOver();
    // Checks membership only; other charts may be handed over as well.
    for (int chart : {2, 3, 4, 5, 100, 200, 300, 400})
        EXPECT_TRUE(numbers.count(chart)) << chart;
    EXPECT_EQ(LayoutorDouble::instance().count("Open"), 0);
    EXPECT_EQ(m_app->ProjectParameters().Intervall, 300);
}

TEST_F(Settings, RowsPerChartWithTheSamePageCountRefreshesWithReset)
{
    // 25 inverters need 3 pages at 10 per chart (2.5 rounded up) and still 3 at 12 (about 2.08
    // rounded up).
    openProject("Anlage", 25, 10);
    settings([](CDlg_ProjectParameters& dialog) { dialog.Page6()->RowsList()->setCurrentText("12"); });
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(m_app->ProjectParameters().ChartCount, 3);
    // The same page count means charts are refreshed, with no job and no reopen.
    EXPECT_TRUE(chartsHandedOver().count(101));
    EXPECT_TRUE(chartsHandedOver().count(2));
    EXPECT_TRUE(m_jobs.empty());
    EXPECT_EQ(LayoutorDouble::instance().count("Open"), 0);
}

TEST_F(Settings, AnotherPageCountResetsTheUserInterfaceFilesAndRunsJobFive)
{
    // 8 inverters at 10 per chart fit on 1 page; at 5 per chart they need 2.
    openProject("Anlage", 8, 10);
    const std::string own = projects() + "/Anlage/UserInterface_SETTINGS_PJT.xml";
    // An own version of the file shows whether it gets reset.
    ASSERT_TRUE(platform::TextFile::writeText(own, "<eigen/>\n"));
    // The list offers 10 to 500 per chart; a project file may hold fewer (5 here).
    const CProjectParameters old = m_app->ProjectParameters();
    // The dialog's list cannot select 5, so the record is changed directly and ApplySettings is
    // called with the old record.
    m_app->ProjectParameters().RowsPerChart = 5;
    ASSERT_TRUE(m_app->ProjectParameters().SetPaths());
    CProjectParameters written = m_app->ProjectParameters();
    // The changed record is also written to Anlage.xmk, so the file and the record in memory agree
    // before the change is applied.
    ASSERT_TRUE(CProjectFile::ReadWrite("Anlage.xmk", CProjectFile::WriteFile, &written));
    EXPECT_TRUE(m_app->MainFrame->ProjectCommands().ApplySettings(old));
    EXPECT_TRUE(messages().empty());
    std::string reset, shipped;
    ASSERT_TRUE(platform::TextFile::readBytes(own, reset));
    ASSERT_TRUE(platform::TextFile::readBytes(dataFolder() + "/Programm/UserInterface_org.xml", shipped));
    // The own file is replaced by the shipped UserInterface_org.xml.
    EXPECT_EQ(reset, shipped);
    EXPECT_EQ(m_jobs, std::vector<int>{5});
    EXPECT_TRUE(m_app->ProjectOpen);
    // 8 inverters at 5 per chart give 2 pages.
    EXPECT_EQ(m_app->ProjectParameters().ChartCount, 2);
    EXPECT_FALSE(LayoutorDouble::instance().lastOpen.bCreateUserInterface);
}

TEST_F(Settings, AnUnwritableProjectFileKeepsTheOldSettings)
{
    openProject("Anlage", 8, 10);
    const CProjectParameters old = m_app->ProjectParameters();
    ::chmod((projects() + "/Anlage.xmk").c_str(), 0444);
    settings([](CDlg_ProjectParameters& dialog) { dialog.Page1()->TariffEdit()->setText("0,9"); });
    // Asserted first, because back() on an empty vector is undefined.
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back(), "Fehler beim Speichern der Projektparameter!");
    // The record keeps the old settings despite the change entered in the dialog.
    ExpectSameRecord(m_app->ProjectParameters(), old);
    EXPECT_TRUE(m_app->ProjectOpen);
    // No chart was handed over for the failed change.
    EXPECT_TRUE(LayoutorDouble::instance().handOvers.empty());
}

TEST_F(Settings, CancelLeavesRecordAndProject)
{
    openProject("Anlage", 8, 10);
    const CProjectParameters old = m_app->ProjectParameters();
    answerDialogs({});
    m_app->MainFrame->ProjectCommands().OnExtrasSettings();
    ExpectSameRecord(m_app->ProjectParameters(), old);
    EXPECT_TRUE(m_app->ProjectOpen);
    // Nothing reached the recording at all, since openProject cleared it.
    EXPECT_TRUE(LayoutorDouble::instance().calls.empty());
}
