// The program's main window with the real Layoutor and chart windows: the demo project opened
// through "Ö&ffnen...", its charts filled from the yield files, then closed again. Layoutor
// initialises once per process, so the whole story is one test. The screenshots land beside
// the test program.
#include "DemoProject.h"
#include "EventPump.h"

#include "sonnwacht/shell/CMainFrame.h"
#include "sonnwacht/shell/CSonnwachtApp.h"
#include "sonnwacht/shell/CSonnwachtView.h"

#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "Layoutor.h"

#include "platform/Clock.h"
#include "platform/OverlayLayer.h"
#include "platform/OverlayWindow.h"
#include "platform/ScriptedMessageService.h"
#include "platform/Settings.h"

#include <QChartView>
#include <QCoreApplication>
#include <QDir>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Grabs the widget as it is painted now and writes a PNG beside the test executable; a failed save
// is recorded but does not stop the test.
void save(QWidget& frame, const char* name)
{
    const QString path = QCoreApplication::applicationDirPath() + "/" + name;
    EXPECT_TRUE(frame.grab().toImage().save(path)) << path.toStdString();
}

// Returns the overlay windows of the frame's layer that are visible now, or an empty list when the
// frame has no overlay layer.
std::vector<platform::OverlayWindow*> visibleElementWindows(QWidget* frame)
{
    std::vector<platform::OverlayWindow*> windows;
    if (platform::OverlayLayer* layer = platform::OverlayLayer::forWidget(frame)) {
        for (platform::OverlayWindow* window : layer->windows()) {
            if (window->isVisible())
                windows.push_back(window);
        }
    }
    return windows;
}

} // namespace

TEST(SonnwachtMainWindow, TheDemoProjectOpensIntoItsChartsAndClosesAgain)
{
    // A fixed clock makes "today" 9 January 2006, so the first page shows the January 2006 days
    // from the demo data.
    platform::Clock::setFixed(platform::DateTime(2006, 1, 9, 12, 0, 0));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    fs::create_directories(root + "/Sonnwacht/bin");
    // The program's page files go under bin, which becomes the current folder below; the demo
    // project and its data go under Data.
    fs::copy(DemoProject::ProgramPagesFolder(), root + "/Sonnwacht/bin", fs::copy_options::recursive);
    const std::string project = DemoProject::CreateWithData(root + "/Sonnwacht/Data");
    ASSERT_FALSE(project.empty());
    // Every stored recent-file entry is removed before the app starts.
    for (const std::string& path : platform::Settings().recentFiles())
        platform::Settings().removeRecentFile(path);
    // Kept so the current folder can be put back once the app is gone.
    const QString previousFolder = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(root + "/Sonnwacht/bin"));

    // The guard captures every message the program shows; the open must show none.
    platform::ScriptedMessageService::Guard messages;
    {
        CSonnwachtApp app;
        ASSERT_TRUE(app.InitInstance({}));
        app.MainFrame->showNormal();
        app.MainFrame->setGeometry(0, 0, 1280, 860);
        pump();
        save(*app.MainFrame, "sonnwacht_start.png");

        // With the chooser replaced, OnFileOpen takes the demo project's path and shows no file
        // dialog.
        app.ChooseProjectFile = [project] { return project; };
        app.OnFileOpen();
        // Waits until the element list is shown and at least one overlay window is visible; the
        // twenty extra pumps give the chart windows time to fill before the checks and the
        // screenshot.
        ASSERT_TRUE(pumpUntil([&] { return Layoutor_GetUserInterfaceState() == 1 && !visibleElementWindows(app.MainFrame).empty(); }));
        for (int i = 0; i < 20; ++i)
            pump();
        EXPECT_EQ(messages->count(), 0u) << (messages->count() ? messages->shown()[0].text : std::string());
        EXPECT_EQ(app.MainFrame->windowTitle().toStdString(), "Demo.xmk - Sonnwacht");

        // The first page: the plant's days of January 2006 in a chart window.
        const auto windows = visibleElementWindows(app.MainFrame);
        const bool chartShown = std::any_of(windows.begin(), windows.end(), [](platform::OverlayWindow* w) {
            return w->findChild<QChartView*>() != nullptr;
        });
        EXPECT_TRUE(chartShown);
        save(*app.MainFrame, "sonnwacht_main_window.png");

        // The day values page of the interval charts.
        QTabBar* tabs = nullptr;
        for (platform::OverlayWindow* w : windows) {
            // The assignment in the condition keeps the tab bar of the first window that has one.
            if ((tabs = w->findChild<QTabBar*>()))
                break;
        }
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->count(), 7);
        EXPECT_EQ(tabs->tabText(0).toStdString(), "Monatsertrag");
        // Index 6 is the last of the seven tabs, the day values page; the thirty pumps let its
        // chart draw.
        tabs->setCurrentIndex(6);
        for (int i = 0; i < 30; ++i)
            pump();
        save(*app.MainFrame, "sonnwacht_tageswerte.png");

        // After closing, Layoutor reports no element list (-1), no overlay window stays visible
        // and the title goes back to "Unbenannt".
        app.CloseProject();
        pump();
        EXPECT_EQ(Layoutor_GetUserInterfaceState(), -1);
        EXPECT_TRUE(visibleElementWindows(app.MainFrame).empty());
        EXPECT_EQ(app.MainFrame->windowTitle().toStdString(), "Unbenannt - Sonnwacht");
        app.MainFrame->close();
        pump();
    }
    // The pump after the app is destroyed lets the events posted during its teardown run before
    // the folder and clock are restored.
    pump();
    QDir::setCurrent(previousFolder);
    platform::Clock::clearFixed();
    // The shared project parameters are reset so that later tests in this process do not see the
    // demo project.
    SonnwachtContext::project() = CProjectParameters();
}
