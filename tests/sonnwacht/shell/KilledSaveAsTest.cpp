// "Speichern unter..." killed at each step and at random points: after the next start
// "Projekte" holds no copy, or a whole one whose project file names itself, so opening it takes
// the copy's lock and not the original's; the original stays as it was, and no hidden folder
// of the copy is left.

#include "ShellFixture.h"

#include "EventPump.h"

#include "sonnwacht/shell/CDlg_ProjectParameters.h"
#include "sonnwacht/shell/CMainFrame.h"
#include "sonnwacht/shell/CProjectCommands.h"
#include "sonnwacht/shell/CProjectFolders.h"
#include "sonnwacht/shell/CProjectParamPages.h"

#include "sonnwacht/data/CProjectFile.h"
#include "sonnwacht/data/CProjectParameters.h"

#include "platform/TextFile.h"

#include <QLineEdit>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* g_killStep = "";

void killAtStep(const char* step)
{
    if (std::strcmp(step, g_killStep) == 0)
        std::raise(SIGKILL);
}

struct SaveAsKill {
    const char* name;
    const char* step; // a step of the copy, or
    int afterMs;      // a time after the command starts
};

void PrintTo(const SaveAsKill& kill, std::ostream* out)
{
    *out << kill.name;
}

std::string saveAsKillName(const ::testing::TestParamInfo<SaveAsKill>& info)
{
    return info.param.name;
}

// Every path below a folder with its bytes, links not followed; the lock file left out.
std::map<std::string, std::string> snapshot(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string relative = fs::relative(it->path(), folder).string();
        if (relative == "Sonnwacht.lock")
            continue;
        std::string bytes;
        if (it->is_regular_file())
            platform::TextFile::readBytes(it->path().string(), bytes);
        entries[relative] = bytes;
    }
    return entries;
}

// Whether another open file holds the project's lock file.
bool lockIsHeld(const std::string& projectFolder)
{
    const int fd = ::open((projectFolder + "/Sonnwacht.lock").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

std::vector<std::string> hiddenCopies(const std::string& projects)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(projects)) {
        if (entry.path().filename().string().rfind(".Kopie.", 0) == 0)
            found.push_back(entry.path().string());
    }
    return found;
}

class KilledSaveAs : public DemoShellFixture, public ::testing::WithParamInterface<SaveAsKill> {
protected:
    std::string projects() const { return dataFolder() + "/Projekte"; }

    void saveAsKopie()
    {
        m_app->MainFrame->ProjectCommands().RunSettingsDialog = [](CDlg_ProjectParameters& dialog) {
            dialog.Page1()->NameEdit()->setText("Kopie");
            return dialog.OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        m_app->MainFrame->ProjectCommands().OnFileSaveAs();
    }

    void restartProgram()
    {
        m_app.reset();
        pump();
        m_app = std::make_unique<CSonnwachtApp>();
        ASSERT_TRUE(m_app->InitInstance({}));
        pump();
    }
};

TEST_P(KilledSaveAs, LeavesNoCopyOrAWholeOneThatOpensItself)
{
    const SaveAsKill& kill = GetParam();
    if (FreshChild::isChild()) {
        openThroughDialog(m_demoPath);
        if (*kill.step) {
            g_killStep = kill.step;
            CProjectFolders::setStepHookForTesting(&killAtStep);
        } else {
            std::thread([ms = kill.afterMs] {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                std::raise(SIGKILL);
            }).detach();
        }
        saveAsKopie();
        // Killed at a random point, or here once the copy is done.
        for (;;)
            ::pause();
    }
    const auto original = snapshot(projects() + "/Demo");
    std::string originalFile;
    ASSERT_TRUE(platform::TextFile::readBytes(m_demoPath, originalFile));

    const FreshChild::Ending child = runFreshChild();
    ASSERT_TRUE(child.killedBy(SIGKILL)) << child.describe();
    restartProgram();

    EXPECT_TRUE(hiddenCopies(projects()).empty());
    EXPECT_TRUE(snapshot(projects() + "/Demo") == original);
    std::string fileAfter;
    ASSERT_TRUE(platform::TextFile::readBytes(m_demoPath, fileAfter));
    EXPECT_TRUE(fileAfter == originalFile);
    const bool folder = fs::exists(fs::symlink_status(projects() + "/Kopie"));
    const bool file = fs::exists(fs::symlink_status(projects() + "/Kopie.xmk"));
    ASSERT_EQ(folder, file) << "folder " << folder << ", project file " << file;
    if (std::strcmp(kill.step, "filePlaced") == 0) {
        EXPECT_TRUE(file);
    }
    if (std::strcmp(kill.step, "copied") == 0 || std::strcmp(kill.step, "fileStaged") == 0) {
        EXPECT_FALSE(file);
    }
    if (!file)
        return;

    // A whole copy, whose project file names itself: opening it takes its own lock.
    EXPECT_TRUE(snapshot(projects() + "/Kopie") == original);
    CProjectParameters record;
    ASSERT_TRUE(CProjectFile::ReadWrite("Kopie.xmk", CProjectFile::ReadFile, &record));
    EXPECT_EQ(record.ProjectName, "Kopie");
    openThroughDialog(projects() + "/Kopie.xmk");
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_EQ(m_app->ProjectParameters().ProjectPath, projects() + "/Kopie/");
    EXPECT_TRUE(lockIsHeld(projects() + "/Kopie"));
    EXPECT_FALSE(lockIsHeld(projects() + "/Demo"));
}

INSTANTIATE_TEST_SUITE_P(
    Points, KilledSaveAs,
    ::testing::Values(SaveAsKill{"WithTheProjectFileNotYetNamed", "fileStaged", 0},
                      SaveAsKill{"WithEverythingInItsHiddenFolder", "copied", 0},
                      SaveAsKill{"WithTheFolderInPlace", "folderPlaced", 0},
                      SaveAsKill{"WithTheProjectFileInPlace", "filePlaced", 0}, SaveAsKill{"After1ms", "", 1},
                      SaveAsKill{"After5ms", "", 5}, SaveAsKill{"After20ms", "", 20}, SaveAsKill{"After60ms", "", 60},
                      SaveAsKill{"After150ms", "", 150}),
    saveAsKillName);

class LeftOverCopies : public DemoShellFixture {
protected:
    std::string projects() const { return dataFolder() + "/Projekte"; }
    // A hidden copy folder as a killed copy leaves it, with part of a project in it.
    std::string leaveCopy(const std::string& name) const
    {
        const std::string folder = projects() + "/" + name;
        fs::create_directories(folder + "/Kopie/Ertrag");
        platform::TextFile::writeText(folder + "/Kopie/Result.zab", "halb\n");
        return folder;
    }
};

// A left-over hidden copy goes at the next start and at the next copy; one a running copy still
// holds stays, and so does a project that happens to be named like one.
TEST_F(LeftOverCopies, GoAtTheNextStartAndTheNextCopyUnlessStillHeld)
{
    const std::string atStart = leaveCopy(".Kopie.Ab12Cd");
    const std::string held = leaveCopy(".Kopie.Held00");
    const std::string project = leaveCopy(".Kopie.Projek");
    platform::TextFile::writeText(project + ".xmk", "ein Projekt\n");
    const int lock = ::open(held.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    m_app.reset();
    pump();
    m_app = std::make_unique<CSonnwachtApp>();
    ASSERT_TRUE(m_app->InitInstance({}));
    pump();
    EXPECT_FALSE(fs::exists(atStart));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(project));

    const std::string atCopy = leaveCopy(".Kopie.Xy34Zw");
    openThroughDialog(m_demoPath);
    m_app->MainFrame->ProjectCommands().RunSettingsDialog = [](CDlg_ProjectParameters& dialog) {
        dialog.Page1()->NameEdit()->setText("Zweite");
        return dialog.OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    m_app->MainFrame->ProjectCommands().OnFileSaveAs();
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_EQ(m_app->ProjectParameters().ProjectName, "Zweite");
    EXPECT_FALSE(fs::exists(atCopy));
    EXPECT_TRUE(fs::exists(held));

    ::close(lock);
    CProjectFolders::FinishLeftOverCopies();
    EXPECT_FALSE(fs::exists(held));
    EXPECT_TRUE(fs::exists(project));
}

// What stands in for a second program at a step of a running copy.
std::function<void()> g_atStep;
const char* g_atStepName = "";

void actAtStep(const char* step)
{
    if (g_atStep && std::strcmp(step, g_atStepName) == 0)
        g_atStep();
}

class RunningCopy : public LeftOverCopies {
protected:
    void TearDown() override
    {
        CProjectFolders::setStepHookForTesting(nullptr);
        g_atStep = nullptr;
        LeftOverCopies::TearDown();
    }
    // "Speichern unter..." as "Kopie", with act run at the copy's step.
    void saveAsKopie(const char* step, std::function<void()> act)
    {
        g_atStepName = step;
        g_atStep = std::move(act);
        CProjectFolders::setStepHookForTesting(&actAtStep);
        openThroughDialog(m_demoPath);
        m_app->MainFrame->ProjectCommands().RunSettingsDialog = [](CDlg_ProjectParameters& dialog) {
            dialog.Page1()->NameEdit()->setText("Kopie");
            return dialog.OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        m_app->MainFrame->ProjectCommands().OnFileSaveAs();
        CProjectFolders::setStepHookForTesting(nullptr);
    }
    std::vector<std::string> hiddenCopies() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(projects()))
            if (entry.path().filename().string().rfind(".Kopie.", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    }
};

// Another program cleaning up left-over copies while this copy runs (at its start, say) finds
// the copy's hidden folder held and leaves it: the copy goes through.
TEST_F(RunningCopy, ItsHiddenFolderIsHeldAgainstTheCleanUpOfAnotherProgram)
{
    std::vector<std::string> seen;
    saveAsKopie("copied", [&] {
        seen = hiddenCopies();
        CProjectFolders::FinishLeftOverCopies();
    });
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_EQ(m_app->ProjectParameters().ProjectName, "Kopie");
    EXPECT_TRUE(fs::is_directory(projects() + "/Kopie/Ertrag"));
    EXPECT_TRUE(hiddenCopies().empty());
}

// A folder or project file that appears at the copy's name after the check (another program
// saving under the same name) is never replaced: the copy fails, names the place and why, and
// what appeared stays.
TEST_F(RunningCopy, NeverReplacesWhatAppearsAtItsNameMeanwhile)
{
    const std::string folder = projects() + "/Kopie";
    const std::string file = projects() + "/Kopie.xmk";
    const struct {
        const char* step;
        std::function<void()> appear;
        std::function<void()> check;
        std::string place;
    } cases[] = {
        // An empty folder: a plain rename would put the copy in its place.
        {"copied", [&] { fs::create_directory(folder); },
         [&] {
             EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder)));
             EXPECT_TRUE(fs::is_empty(folder));
             EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
         },
         folder},
        {"folderPlaced", [&] { platform::TextFile::replaceAtomically(file, "fremd"); },
         [&] {
             std::string bytes;
             EXPECT_TRUE(platform::TextFile::readBytes(file, bytes));
             EXPECT_EQ(bytes, "fremd");
             EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
         },
         file},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        (*m_messages)->clear();
        saveAsKopie(c.step, c.appear);
        EXPECT_EQ(messages(), (std::vector<std::string>{"Fehler beim Kopieren des Ordners!\n\nPfad: " + c.place
                                                            + "\nGrund: Das Ziel existiert bereits.",
                                                        "Fehler beim speichern des neuen Projektes!"}));
        c.check();
        EXPECT_TRUE(hiddenCopies().empty());
        std::error_code ec;
        fs::remove_all(folder, ec);
        fs::remove(file, ec);
    }
}

} // namespace
