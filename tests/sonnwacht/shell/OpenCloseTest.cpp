#include "ShellFixture.h"

#include "DataTestProject.h"
#include "DemoProject.h"
#include "EventPump.h"
#include "KillingJobUi.h"
#include "LockStandIns.h"
#include "UnwritableFolder.h"

#include "CErtragRecalculation.h"
#include "JobCodes.h"
#include "Plotwerk.h"

#include "sonnwacht/shell/CMainFrame.h"
#include "sonnwacht/shell/CSonnwachtView.h"
#include "sonnwacht/shell/CommandIds.h"

#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CWrDataFile.h"

#include "ShownMessageBoxes.h"

#include "platform/GuiMessageService.h"
#include "platform/Settings.h"
#include "platform/TextFile.h"
#include "platform/WindowMessage.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <unistd.h>

#include <sys/stat.h>
#include <sys/wait.h>

using OpenProject = DemoShellFixture;

namespace {

std::vector<std::string> recentFiles()
{
    return platform::Settings().recentFiles();
}

// The plant's day chart of January 2006 as the charts handed it over last: one value per day.
std::vector<std::string> plantDaysOfJanuary()
{
    const auto& handOvers = LayoutorDouble::instance().handOvers;
    const auto day = std::find_if(handOvers.rbegin(), handOvers.rend(), [](const ChartHandOver& h) {
        return h.chartNumber == 2 && h.radioChoice == 1;
    });
    std::vector<std::string> days;
    if (day == handOvers.rend() || day->values.columns() != 2)
        return days;
    for (std::size_t i = 0; i < day->values.rows(); ++i)
        days.push_back(day->values.at(i, 1));
    return days;
}

} // namespace

TEST_F(OpenProject, OpensThroughLayoutorWithTheProjectFoldersAndClosesBackToTheDefaults)
{
    openThroughDialog(m_demoPath);

    const LayoutorDouble& layoutor = LayoutorDouble::instance();
    EXPECT_EQ(layoutor.calls, (std::vector<std::string>{"Init", "Show 0", "Open"}));
    EXPECT_EQ(layoutor.lastOpen.chProjectName.str(), "Demo");
    EXPECT_EQ(layoutor.lastOpen.chProjectFolder.str(), dataFolder() + "/Projekte/");
    EXPECT_EQ(layoutor.lastOpen.chSettingsFolder.str(), dataFolder() + "/Programm/");
    EXPECT_FALSE(layoutor.lastOpen.bUseMdiServer);
    EXPECT_TRUE(layoutor.lastOpen.bCreateUserInterface);

    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_EQ(m_app->ProjectParameters().WrNumber, 23);
    EXPECT_EQ(m_app->ProjectParameters().ProjectPath, dataFolder() + "/Projekte/Demo/");
    EXPECT_EQ(windowTitle(), "Demo.xmk - Sonnwacht");
    ASSERT_FALSE(recentFiles().empty());
    EXPECT_EQ(recentFiles().front(), m_demoPath);
    ASSERT_FALSE(m_app->MainFrame->RecentFileActions().empty());
    EXPECT_EQ(m_app->MainFrame->RecentFileActions().front()->text().toStdString(), "&1 " + m_demoPath);
    EXPECT_EQ(m_app->View->CurrentPage(), binFolder() + "/Background.htm");
    EXPECT_TRUE(messages().empty());

    m_app->MainFrame->Action(cmd::ID_FILE_CLOSEPROJECT)->trigger();
    pump();
    const CProjectParameters defaults;
    EXPECT_FALSE(m_app->ProjectOpen);
    EXPECT_EQ(m_app->ProjectParameters().ProjectName, defaults.ProjectName);
    EXPECT_EQ(m_app->ProjectParameters().WrNumber, defaults.WrNumber);
    EXPECT_EQ(m_app->ProjectParameters().Intervall, defaults.Intervall);
    EXPECT_EQ(windowTitle(), "Unbenannt - Sonnwacht");
    EXPECT_EQ(layoutor.calls.back(), "Close");
    EXPECT_FALSE(m_app->MainFrame->Action(cmd::ID_FILE_CLOSEPROJECT)->isEnabled());
    EXPECT_EQ(recentFiles().front(), m_demoPath);

    // Opening the closed project again reads it anew.
    m_app->MainFrame->RecentFileActions().front()->trigger();
    pump();
    EXPECT_EQ(layoutor.count("Open"), 2);
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_EQ(windowTitle(), "Demo.xmk - Sonnwacht");
}

TEST_F(OpenProject, AFilePickedElsewhereIsReadFromTheProjectsFolder)
{
    const std::string elsewhere = m_root + "/Anderswo/Demo.xmk";
    openThroughDialog(elsewhere);
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_EQ(m_app->ProjectParameters().WrNumber, 23);
    EXPECT_EQ(m_app->ProjectParameters().ProjectPath, dataFolder() + "/Projekte/Demo/");
    EXPECT_EQ(recentFiles().front(), elsewhere);
    EXPECT_TRUE(messages().empty());
}

TEST_F(OpenProject, ABadFileLeavesTheOpenProjectAsItWasWithOneMessage)
{
    openThroughDialog(m_demoPath);
    ASSERT_TRUE(m_app->ProjectOpen);
    const std::vector<std::string> recentBefore = recentFiles();
    const std::string projekte = dataFolder() + "/Projekte/";

    enum Kind { File, Nothing, Fifo, Folder };
    struct Case {
        const char* name;
        const char* fileName;
        Kind kind;
        const char* content;
        const char* messageStart;
    };
    // A FIFO or a folder in the project file's place is not read at all: opening a FIFO would
    // wait for a writer for ever.
    const Case cases[] = {
        {"missing", "Fehlt.xmk", Nothing, nullptr, "Fehler!\n\nDie Projektdatei\n\n"},
        {"FIFO", "Rohr.xmk", Fifo, nullptr, "Fehler!\n\nDie Projektdatei\n\n"},
        {"folder", "Ordner.xmk", Folder, nullptr, "Fehler!\n\nDie Projektdatei\n\n"},
        {"not XML", "Kaputt.xmk", File, "<Projekt><Root_Element>", "Fehler beim Oeffnen der XML-Datei!"},
        {"no settings", "Leer.xmk", File, "<?xml version=\"1.0\"?>\r\n<Projekt/>\r\n", "Fehler!\n\nDie Datei\n\n"},
        {"refused value", "Null.xmk", File,
         "<Projekt><Root_Element><ProjectName>Null</ProjectName><WrNumber>0</WrNumber></Root_Element></Projekt>",
         "Fehler!\n\nDie Projektdatei\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = projekte + c.fileName;
        if (c.kind == File) {
            ASSERT_TRUE(platform::TextFile::replaceAtomically(path, c.content));
        } else if (c.kind == Fifo) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else if (c.kind == Folder) {
            ASSERT_TRUE(std::filesystem::create_directory(path));
        }
        (*m_messages)->clear();
        LayoutorDouble::instance().calls.clear();

        openThroughDialog(projekte + c.fileName);

        const std::vector<std::string> shown = messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].rfind(c.messageStart, 0), 0u) << shown[0];
        if (c.kind != File) {
            EXPECT_NE(shown[0].find(path), std::string::npos);
        }
        EXPECT_EQ(LayoutorDouble::instance().calls, (std::vector<std::string>{"Show 0", "Show 1"}));
        EXPECT_TRUE(m_app->ProjectOpen);
        EXPECT_EQ(m_app->ProjectParameters().ProjectName, "Demo");
        EXPECT_EQ(m_app->ProjectParameters().WrNumber, 23);
        EXPECT_EQ(windowTitle(), "Demo.xmk - Sonnwacht");
        EXPECT_EQ(recentFiles(), recentBefore);
        EXPECT_EQ(LayoutorDouble::instance().userInterfaceState, 1);
    }
}

TEST_F(OpenProject, TheOpenProjectAgainIsNotReadButShowsItsUserInterface)
{
    openThroughDialog(m_demoPath);
    LayoutorDouble::instance().calls.clear();
    // A changed file on disk shows that nothing is read.
    std::filesystem::remove(m_demoPath);
    openThroughDialog(m_demoPath);
    EXPECT_EQ(LayoutorDouble::instance().calls, (std::vector<std::string>{"Show 0", "Show 1"}));
    EXPECT_EQ(LayoutorDouble::instance().userInterfaceState, 1);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(windowTitle(), "Demo.xmk - Sonnwacht");
}

TEST_F(OpenProject, CancelShowsTheUserInterfaceAgain)
{
    openThroughDialog(m_demoPath);
    LayoutorDouble::instance().calls.clear();
    openThroughDialog("");
    EXPECT_EQ(LayoutorDouble::instance().calls, (std::vector<std::string>{"Show 0", "Show 1"}));
    EXPECT_EQ(LayoutorDouble::instance().userInterfaceState, 1);
}

TEST_F(OpenProject, AFailedLayoutorOpenKeepsTheProjectOpenWithItsMessage)
{
    LayoutorDouble::instance().openSucceeds = false;
    openThroughDialog(m_demoPath);
    EXPECT_EQ(messages(), std::vector<std::string>{"Fehler bei Öffnen des neuen Projektes!"});
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_EQ(windowTitle(), "Demo.xmk - Sonnwacht");
    EXPECT_TRUE(LayoutorDouble::instance().handOvers.empty());
}

TEST_F(OpenProject, TheReopenMessageReopensOnlyWithLParamOne)
{
    openThroughDialog(m_demoPath);
    CSonnwachtApp::ReopenPath = m_demoPath;
    LayoutorDouble::instance().calls.clear();

    platform::postMessage(m_app->View->Handle(), WM_REOPEN_PROJECT, 0, 0);
    platform::postMessage(m_app->View->Handle(), WM_REOPEN_PROJECT, 1, 2);
    pump();
    EXPECT_TRUE(LayoutorDouble::instance().calls.empty());

    platform::postMessage(m_app->View->Handle(), WM_REOPEN_PROJECT, 0, 1);
    pump();
    EXPECT_EQ(LayoutorDouble::instance().calls, (std::vector<std::string>{"Close", "Open"}));
    EXPECT_TRUE(LayoutorDouble::instance().lastOpen.bCreateUserInterface);
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_EQ(windowTitle(), "Demo.xmk - Sonnwacht");
}

TEST_F(OpenProject, TheEightChartsUpdateInOrderWithTheProjectsYields)
{
    openThroughDialog(m_demoPath);
    const auto& handOvers = LayoutorDouble::instance().handOvers;
    ASSERT_FALSE(handOvers.empty());

    // The order of the chart objects: the first block each one hands over.
    std::vector<int> firstSeen;
    for (const ChartHandOver& h : handOvers) {
        const int object = h.chartNumber >= 400 ? 400 : h.chartNumber;
        if (std::find(firstSeen.begin(), firstSeen.end(), object) == firstSeen.end())
            firstSeen.push_back(object);
    }
    EXPECT_EQ(firstSeen, (std::vector<int>{2, 100, 3, 200, 4, 300, 5, 400}));

    // January 2006 on the plant's day chart: nine days of the generator, 121.44 kWh each.
    const std::vector<std::string> january = plantDaysOfJanuary();
    ASSERT_EQ(january.size(), 31u);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(january[i], "121,440") << "day " << i + 1;
    EXPECT_EQ(january[9], "0");
    // The interval charts of one page carry the numbers 400, 500, ..., 1100.
    for (int number = 400; number <= 1100; number += 100) {
        EXPECT_TRUE(std::any_of(handOvers.begin(), handOvers.end(),
                                [number](const ChartHandOver& h) { return h.chartNumber == number; }))
            << number;
    }
}

TEST_F(OpenProject, ChartCommandsReachTheChartsThroughTheView)
{
    openThroughDialog(m_demoPath);
    LayoutorDouble::instance().handOvers.clear();
    // Money on the plant's day chart: every chart shows its money block.
    platform::postMessage(m_app->View->Handle(), WM_PLOTWERK_COMMAND, 2, 2);
    pump();
    const auto& handOvers = LayoutorDouble::instance().handOvers;
    ASSERT_FALSE(handOvers.empty());
    EXPECT_TRUE(std::all_of(handOvers.begin(), handOvers.end(), [](const ChartHandOver& h) {
        return h.radioChoice == 2 || (h.chartNumber >= 400 && h.chartNumber < 1100);
    }));
    EXPECT_TRUE(std::any_of(handOvers.begin(), handOvers.end(),
                            [](const ChartHandOver& h) { return h.chartNumber == 2 && h.radioChoice == 2; }));
}

TEST_F(OpenProject, FinishesTheFileBatchAKillInterruptedBeforeTheProjectIsRead)
{
    // The journal of a batch that had not yet replaced the project file's new form.
    const std::string projectFile = m_demoPath;
    const std::string replacement = dataFolder() + "/Projekte/.Demo.xmk.batch";
    std::string bytes;
    ASSERT_TRUE(platform::TextFile::readBytes(projectFile, bytes));
    const std::size_t at = bytes.find("<DatumLetzteZaehlerAnpassung>");
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = bytes.find('<', at + 1);
    bytes.replace(at, end - at, "<DatumLetzteZaehlerAnpassung>14.06.2007");
    ASSERT_TRUE(platform::TextFile::replaceAtomically(replacement, bytes));
    const std::string journal = dataFolder() + "/Projekte/Demo/Batch.journal";
    ASSERT_TRUE(platform::TextFile::replaceAtomically(journal, "R\t" + replacement + "\t" + projectFile + "\nEND\n"));

    openThroughDialog(m_demoPath);
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_EQ(m_app->ProjectParameters().DatumLetzteZaehlerAnpassung, platform::DateTime(2007, 6, 14));
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_FALSE(std::filesystem::exists(replacement));
}

// The project folder went away while the project was open: opening it again says which folder
// is missing and opens nothing.
TEST_F(OpenProject, AMissingProjectFolderIsNamedAndNothingIsOpened)
{
    openThroughDialog(m_demoPath);
    ASSERT_TRUE(m_app->ProjectOpen);
    const std::string folder = dataFolder() + "/Projekte/Demo";
    std::filesystem::remove_all(folder);
    m_app->CloseProject();
    const int opens = LayoutorDouble::instance().count("Open");

    openThroughDialog(m_demoPath);
    EXPECT_EQ(messages(), std::vector<std::string>{"Fehler!\n\nDer Projektordner\n\n" + folder + "\n\nist nicht vorhanden."});
    EXPECT_FALSE(m_app->ProjectOpen);
    EXPECT_EQ(LayoutorDouble::instance().count("Open"), opens);
    EXPECT_FALSE(std::filesystem::exists(folder));
}

namespace {

// Another program's hold on a project: an advisory lock on the lock file in its folder.
class ForeignLock {
public:
    explicit ForeignLock(const std::string& folder)
        : m_fd(::open((folder + "/Sonnwacht.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
    }
    ~ForeignLock() { release(); }
    bool take() { return m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0; }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

} // namespace

TEST_F(OpenProject, AProjectOpenInAnotherProgramIsNotOpenedAgain)
{
    const std::string folder = dataFolder() + "/Projekte/Demo";
    {
        ForeignLock other(folder);
        ASSERT_TRUE(other.take());
        openThroughDialog(m_demoPath);
        EXPECT_EQ(messages(), std::vector<std::string>{
                                  "Fehler!\n\nDas Projekt\n\n\tDemo\n\nist bereits in einem anderen Sonnwacht-Programm "
                                  "geöffnet. Ein Projekt kann nur in einem Programm zugleich geöffnet sein."});
        EXPECT_FALSE(m_app->ProjectOpen);
        EXPECT_EQ(LayoutorDouble::instance().count("Open"), 0);
        EXPECT_EQ(windowTitle(), "Unbenannt - Sonnwacht");
    }
    // Once the other program let go, it opens, and now this program holds it.
    (*m_messages)->clear();
    openThroughDialog(m_demoPath);
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_FALSE(ForeignLock(folder).take());
    // Reopening it (as after the automatic layout) keeps it this program's.
    CSonnwachtApp::ReopenPath = m_demoPath;
    m_app->View->OnReopenProject(0, 1);
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(ForeignLock(folder).take());
    // Closing it lets go.
    m_app->CloseProject();
    EXPECT_TRUE(ForeignLock(folder).take());
}

// A program started by another thread (the page helper) shares every descriptor of ours from
// its fork until it starts its program, the lock's too; closing the project lets go of the lock
// all the same, else reopening it at once would find it "in another program".
TEST_F(OpenProject, ClosingLetsGoWhileAStartingChildSharesTheLocksDescriptor)
{
    const std::string folder = dataFolder() + "/Projekte/Demo";
    openThroughDialog(m_demoPath);
    ASSERT_TRUE(m_app->ProjectOpen);
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    m_app->CloseProject();
    EXPECT_TRUE(ForeignLock(folder).take());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

namespace {

std::string notALockFileMessage(const std::string& lockFile)
{
    return "Fehler!\n\nDas Projekt\n\n\tDemo\n\nwird nicht geöffnet: Die Sperrdatei\n\n\t" + lockFile
        + "\n\nist keine gewöhnliche Datei dieses Benutzers (sondern ein Link, ein Ordner oder die Datei eines "
          "anderen Benutzers). Ohne sie wäre das Projekt nicht davor geschützt, zugleich in einem anderen "
          "Sonnwacht-Programm geöffnet zu werden.";
}

// Whether a process of another user (nobody, 65534) can open the file for reading; only root can
// ask (false otherwise).
bool anotherUserCanOpen(const std::string& path)
{
    if (::geteuid() != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(::open(path.c_str(), O_RDONLY | O_CLOEXEC) >= 0 ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

// Only a regular file of this user locks a project. A link (to a file outside or dangling), a
// folder, a FIFO, a second name of another file or a file of another user in the lock file's
// place would give no lock, or one that others could take: it is named, the project is not
// opened, and nothing is made or written through a link.
TEST_F(OpenProject, SomethingElseInTheLockFilesPlaceIsNamedAndNothingIsOpened)
{
    const std::string lockFile = dataFolder() + "/Projekte/Demo/Sonnwacht.lock";
    const std::string outside = m_root + "/draussen.txt";
    const std::string missing = m_root + "/fehlt.txt";
    for (const LockStandIn& c : lockStandIns(lockFile, outside, missing)) {
        ASSERT_TRUE(platform::TextFile::replaceAtomically(outside, "fremd"));
        ASSERT_TRUE(::chmod(outside.c_str(), 0644) == 0);
        std::filesystem::remove_all(lockFile);
        ASSERT_TRUE(c.make()) << c.name;
        (*m_messages)->clear();

        openThroughDialog(m_demoPath);
        EXPECT_EQ(messages(), std::vector<std::string>{notALockFileMessage(lockFile)}) << c.name;
        EXPECT_FALSE(m_app->ProjectOpen) << c.name;
        EXPECT_EQ(LayoutorDouble::instance().count("Open"), 0) << c.name;
        EXPECT_EQ(windowTitle(), "Unbenannt - Sonnwacht") << c.name;
        std::string bytes;
        ASSERT_TRUE(platform::TextFile::readBytes(outside, bytes));
        EXPECT_EQ(bytes, "fremd") << c.name;
        struct stat st {};
        ASSERT_EQ(::stat(outside.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u) << c.name;
        EXPECT_FALSE(std::filesystem::exists(missing)) << c.name;
    }
    // A lock file of ours in its place again: the project opens.
    std::filesystem::remove_all(lockFile);
    (*m_messages)->clear();
    openThroughDialog(m_demoPath);
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(m_app->ProjectOpen);
}

// A lock file of ours that others may open (0644, as earlier versions made it) would let another
// user take the lock and keep the project closed to its owner: opening makes it 0600.
TEST_F(OpenProject, ALockFileOthersCouldOpenIsMadePrivate)
{
    // Every folder on the way open to others, so only the lock file's own mode keeps them out.
    for (std::string folder : {m_root, m_root + "/Sonnwacht", dataFolder(), dataFolder() + "/Projekte",
                               dataFolder() + "/Projekte/Demo"})
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0) << folder;
    const std::string lockFile = dataFolder() + "/Projekte/Demo/Sonnwacht.lock";
    const int fd = ::open(lockFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fchmod(fd, 0644), 0);
    ::close(fd);
    if (::geteuid() == 0) {
        ASSERT_TRUE(anotherUserCanOpen(lockFile)) << "the check must see a file others may open";
    }

    openThroughDialog(m_demoPath);
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(m_app->ProjectOpen);
    struct stat st {};
    ASSERT_EQ(::lstat(lockFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_FALSE(anotherUserCanOpen(lockFile));
    EXPECT_FALSE(ForeignLock(dataFolder() + "/Projekte/Demo").take());
}

// A second project that cannot be opened leaves the open project its lock all the while, and
// the second project's lock is let go: whether its interrupted batch cannot be finished,
// another program has it open, or a link stands in its lock file's place.
TEST_F(OpenProject, TheOpenProjectKeepsItsLockWhenASecondCannotBeOpened)
{
    CProjectParameters record = DemoProject::Record();
    record.ProjectName = "Zweit";
    const std::string second = DemoProject::Create(dataFolder(), record);
    ASSERT_FALSE(second.empty());
    const std::string demoFolder = dataFolder() + "/Projekte/Demo";
    const std::string secondFolder = dataFolder() + "/Projekte/Zweit";
    const std::string yearFolder = secondFolder + "/Ertrag/2005";
    const std::string yield = yearFolder + "/1_12_2005.yek";
    const std::string temporary = yearFolder + "/.1_12_2005.yek.batch-1-1";
    const std::string journal = secondFolder + "/Batch.journal";
    std::filesystem::create_directories(yearFolder);
    ASSERT_TRUE(platform::TextFile::replaceAtomically(yield, "alt"));
    ASSERT_TRUE(platform::TextFile::replaceAtomically(temporary, "neu"));
    ASSERT_TRUE(platform::TextFile::replaceAtomically(journal, "R\t" + temporary + "\t" + yield + "\nEND\n"));

    openThroughDialog(m_demoPath);
    ASSERT_TRUE(m_app->ProjectOpen);
    const auto expectDemoStillOpenAndLocked = [&](const char* why) {
        EXPECT_TRUE(m_app->ProjectOpen) << why;
        EXPECT_EQ(m_app->ProjectParameters().ProjectName, "Demo") << why;
        EXPECT_EQ(windowTitle(), "Demo.xmk - Sonnwacht") << why;
        EXPECT_EQ(LayoutorDouble::instance().count("Open"), 1) << why;
        EXPECT_FALSE(ForeignLock(demoFolder).take()) << why;
    };
    {
        UnwritableFolder locked(yearFolder);
        openThroughDialog(second);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_NE(messages()[0].find("\n\nZweit\n\n"), std::string::npos) << messages()[0];
        expectDemoStillOpenAndLocked("batch");
        EXPECT_TRUE(ForeignLock(secondFolder).take()) << "the second project's lock is let go";
    }
    {
        ForeignLock other(secondFolder);
        ASSERT_TRUE(other.take());
        (*m_messages)->clear();
        openThroughDialog(second);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_NE(messages()[0].find("ist bereits in einem anderen"), std::string::npos) << messages()[0];
        expectDemoStillOpenAndLocked("held elsewhere");
    }
    std::filesystem::remove(secondFolder + "/Sonnwacht.lock");
    ASSERT_EQ(::symlink((m_root + "/fehlt").c_str(), (secondFolder + "/Sonnwacht.lock").c_str()), 0);
    (*m_messages)->clear();
    openThroughDialog(second);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("Sperrdatei"), std::string::npos) << messages()[0];
    expectDemoStillOpenAndLocked("link");

    // Once it can be opened, the second project takes the lock of its own and Demo's goes.
    std::filesystem::remove(secondFolder + "/Sonnwacht.lock");
    (*m_messages)->clear();
    openThroughDialog(second);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(m_app->ProjectParameters().ProjectName, "Zweit");
    EXPECT_FALSE(ForeignLock(secondFolder).take());
    EXPECT_TRUE(ForeignLock(demoFolder).take());
}

// An earlier version prepared the meter adjustment's project file through a scratch copy beside
// it; what a kill left of it goes when the project is opened, links removed, never followed.
TEST_F(OpenProject, OpeningRemovesWhatAKilledAdjustmentOfAnEarlierVersionLeft)
{
    const std::string projects = dataFolder() + "/Projekte";
    const std::string victim = dataFolder() + "/victim.txt";
    ASSERT_TRUE(platform::TextFile::replaceAtomically(victim, "unberührt"));
    ASSERT_TRUE(platform::TextFile::replaceAtomically(projects + "/..Demo.xmk.adjust.Ab12Cd", "halb"));
    std::filesystem::create_symlink(victim, projects + "/.Demo.xmk.adjust");
    // Names of other files stay.
    for (const char* kept : {"..Demo.xmk.adjust.long-name", ".Anlage.xmk.adjust", "Demo.xmk.adjust"})
        ASSERT_TRUE(platform::TextFile::replaceAtomically(projects + "/" + kept, "fremd"));

    openThroughDialog(m_demoPath);
    EXPECT_TRUE(m_app->ProjectOpen);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(projects))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"Demo", "Demo.xmk", "..Demo.xmk.adjust.long-name", ".Anlage.xmk.adjust",
                                            "Demo.xmk.adjust"}));
    std::string bytes;
    ASSERT_TRUE(platform::TextFile::readBytes(victim, bytes));
    EXPECT_EQ(bytes, "unberührt");
}

// The message a second program shows, as the real message box shows it; the screenshot lands
// beside the test program (and in SONNWACHT_SCREENSHOT_DIR when set).
TEST_F(OpenProject, TheMessageAboutAProjectOpenElsewhereIsLegible)
{
    ForeignLock other(dataFolder() + "/Projekte/Demo");
    ASSERT_TRUE(other.take());
    const ShownBoxes shown = runShowingBoxes([this] { openThroughDialog(m_demoPath); }, "sonnwacht_projekt_gesperrt.png");
    EXPECT_TRUE(shown.saved);
    const QString& text = shown.text;
    EXPECT_TRUE(text.startsWith("Fehler!\n\nDas Projekt\n\n\tDemo\n\nist bereits")) << text.toStdString();
    EXPECT_FALSE(m_app->ProjectOpen);
}

// A recalculation killed part way has changed day-yield files in place and kept the old ones
// aside: opening the project gives back the old files, and the old "Result.zab" with them, so the
// charts show the yields as before without a recalculation.
TEST_F(OpenProject, GivesBackTheFilesAKilledRecalculationHadChanged)
{
    openThroughDialog(m_demoPath);
    if (FreshChild::isChild()) {
        // The run on the parent's project, killed half-way.
        KillingJobUi killing(50);
        CErtragRecalculation::Recalculate(true, killing);
        std::_Exit(0);
    }
    const std::string project = dataFolder() + "/Projekte/Demo/";
    // A first run writes every file as a run writes it.
    RecordingJobUi ui;
    ASSERT_GE(CErtragRecalculation::Recalculate(true, ui), 0);
    // Work for the killed run: an early day without logger data, which changes the later files.
    ASSERT_TRUE(std::filesystem::remove(CWrDataFile::PathOf(platform::DateTime(2005, 12, 2))));
    const auto yields = DataTestProject::snapshotOf(project + "Ertrag");
    const auto result = DataTestProject::readFile(project + "Result.zab");

    m_app->CloseProject();
    const FreshChild::Ending child = runFreshChild();
    EXPECT_TRUE(child.killedBy(SIGKILL)) << child.describe();
    ASSERT_TRUE(std::filesystem::exists(project + ".Ertrag.alt"));
    ASSERT_FALSE(DataTestProject::snapshotOf(project + "Ertrag") == yields);

    LayoutorDouble::instance().handOvers.clear();
    openThroughDialog(m_demoPath);
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_FALSE(std::filesystem::exists(project + ".Ertrag.alt"));
    EXPECT_TRUE(DataTestProject::snapshotOf(project + "Ertrag") == yields);
    EXPECT_TRUE(DataTestProject::readFile(project + "Result.zab") == result);
    const std::vector<std::string> january = plantDaysOfJanuary();
    ASSERT_EQ(january.size(), 31u);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(january[i], "121,440") << "day " << i + 1;
    EXPECT_TRUE(messages().empty());
}
