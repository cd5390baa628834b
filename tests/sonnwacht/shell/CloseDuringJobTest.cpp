// Closing the main window while a job runs: the job is ended first, with the project still
// open, and only then is the project closed. Built twice, once without and once with "Spy.txt"
// in the working folder (SW_WITH_SPY), since Layoutor initialises once per process and its
// window hook closes the project on the frame's close in the second case.
#include "DemoProject.h"
#include "EventPump.h"

#include "sonnwacht/shell/CMainFrame.h"
#include "sonnwacht/shell/CSonnwachtApp.h"

#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "JobCodes.h"
#include "JobRunner.h"
#include "JobUi.h"
#include "Layoutor.h"

#include "platform/Clock.h"
#include "platform/ScriptedMessageService.h"
#include "platform/Settings.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

// Building the windows takes long under the sanitizers on a loaded machine.
constexpr qint64 kSlowBuild = 60000;

TEST(CloseDuringJob, TheJobEndsWhileTheProjectIsStillOpenThenTheProjectCloses)
{
    platform::Clock::setFixed(platform::DateTime(2006, 1, 9, 12, 0, 0));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    const std::string bin = root + "/Sonnwacht/bin";
    fs::create_directories(bin);
    fs::copy(DemoProject::ProgramPagesFolder(), bin, fs::copy_options::recursive);
#ifdef SW_WITH_SPY
    ASSERT_TRUE(platform::TextFile::replaceAtomically(bin + "/Spy.txt", ""));
#endif
    const std::string project = DemoProject::Create(root + "/Sonnwacht/Data", DemoProject::Record());
    ASSERT_FALSE(project.empty());
    for (const std::string& path : platform::Settings().recentFiles())
        platform::Settings().removeRecentFile(path);
    const QString previousFolder = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(bin));

    platform::ScriptedMessageService::Guard messages;
    {
        CSonnwachtApp app;
        ASSERT_TRUE(app.InitInstance({}));
        app.ChooseProjectFile = [project] { return project; };
        app.OnFileOpen();
        ASSERT_TRUE(pumpUntil([] { return Layoutor_GetUserInterfaceState() == 1; }, kSlowBuild));

        // A job that works until it is asked to stop, and notes whether the project was open then.
        std::atomic<bool> running{false};
        std::atomic<int> stateAtStop{-2};
        app.Jobs()->setJob(JOB_RECALC_YIELDFILES, [&](JobUi& ui) {
            running = true;
            while (!ui.stopRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            stateAtStop = Layoutor_GetUserInterfaceState();
        });
        ASSERT_TRUE(app.StartJob(JOB_RECALC_YIELDFILES));
        ASSERT_TRUE(pumpUntil([&] { return running.load(); }, kSlowBuild));

        app.MainFrame->close();
        EXPECT_FALSE(app.Jobs()->busy());
        // -1: no project; the job hid the user interface, so 0.
        EXPECT_EQ(stateAtStop, 0);
        EXPECT_EQ(Layoutor_GetUserInterfaceState(), -1);
        EXPECT_FALSE(app.ProjectOpen);
        pump();
    }
    pump();
    QDir::setCurrent(previousFolder);
    platform::Clock::clearFixed();
    SonnwachtContext::project() = CProjectParameters();
}
