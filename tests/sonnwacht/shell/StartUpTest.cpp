/*
 * Starts the shell through ShellFixture and checks what the user sees first: the data and working
 * folders, the title, the start page and the single Init call to the Layoutor double. It also
 * checks that each menu path named in bold on the shipped start page and manual leads to a real
 * command. Further tests cover the daily-update time, where the progress window is placed, how the
 * data folder is chosen, and the About box.
 */
#include "ShellFixture.h"

#include "sonnwacht/shell/CMainFrame.h"
#include "sonnwacht/shell/CProgressWindow.h"
#include "sonnwacht/shell/CSonnwachtAboutDlg.h"
#include "sonnwacht/shell/CSonnwachtView.h"
#include "sonnwacht/shell/DataFolderLocator.h"

#include "sonnwacht/data/SonnwachtContext.h"

#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/WindowHandle.h"

#include "EventPump.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>

#include <filesystem>
#include <fstream>
#include <sstream>

using StartUp = ShellFixture;

TEST_F(StartUp, InTheProgramFolderFindsDataShowsTheBackgroundAndStartsLayoutor)
{
    EXPECT_TRUE(std::filesystem::is_directory(dataFolder() + "/Projekte"));
    EXPECT_EQ(m_app->DataFolder, dataFolder());
    EXPECT_EQ(SonnwachtContext::dataFolder(), dataFolder());
    EXPECT_EQ(m_app->WorkingFolder, binFolder());
    EXPECT_EQ(windowTitle(), "Unbenannt - Sonnwacht");
    EXPECT_TRUE(m_app->MainFrame->isMaximized());
    EXPECT_EQ(m_app->View->CurrentPage(), binFolder() + "/Background.htm");
    // The page helper reads the start page while the program goes on: it shows soon after.
    EXPECT_TRUE(pumpUntil([this] { return m_app->View->toPlainText().contains(QString::fromUtf8("Ertragsüberwachung")); }, 30000));
    EXPECT_TRUE(messages().empty());

    const LayoutorDouble& layoutor = LayoutorDouble::instance();
    ASSERT_EQ(layoutor.calls, std::vector<std::string>{"Init"});
    EXPECT_STREQ(layoutor.init.pszAppName, "Sonnwacht");
    EXPECT_EQ(layoutor.init.pParent, m_app->View->Handle());
    EXPECT_EQ(layoutor.init.hViewWnd, m_app->View->Handle());
    EXPECT_EQ(layoutor.init.hFrameWnd, platform::WindowHandle::of(m_app->MainFrame));
    EXPECT_FALSE(m_app->ProjectOpen);
}

namespace {

// A menu text as the user reads it: without its "&" and its shortcut.
QString shown(QString text)
{
    // Removes every '&' and keeps the text before the first tab. "Ö&ffnen...\tCtrl+O" reads as
    // "Öffnen...".
    return text.remove('&').section('\t', 0, 0);
}

// The action of a menu path such as {"Datei", "Neu"} or {"Extras", "Stromzähleranpassung",
// "einfügen"}; null when the frame has no such command.
QAction* commandOf(const CMainFrame& frame, const QStringList& path)
{
    QList<QAction*> actions = frame.menuBar()->actions();
    // Walks one menu level for each path entry. When two actions show the same text, the later one
    // wins, because found is overwritten.
    for (int level = 0; level < path.size(); ++level) {
        QAction* found = nullptr;
        for (QAction* action : actions) {
            if (shown(action->text()) == path[level])
                found = action;
        }
        if (!found)
            return nullptr;
        if (level + 1 == path.size())
            return found;
        // A path that goes on past an action with no submenu has no command.
        if (!found->menu())
            return nullptr;
        actions = found->menu()->actions();
    }
    return nullptr;
}

// Every menu path a shipped page names in bold ("<b>Datei › Neu</b>").
QStringList menuPathsIn(const QString& page)
{
    static const QRegularExpression bold(QString::fromUtf8("<b>([^<]+ › [^<]+)</b>"));
    QStringList paths;
    // simplified() folds line breaks and runs of spaces inside the bold text, so a path wrapped in
    // the HTML still splits cleanly on " › ".
    for (auto it = bold.globalMatch(page); it.hasNext();)
        paths << it.next().captured(1).simplified();
    return paths;
}

QString shippedPage(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The pages are read as raw bytes and converted from Windows-1252, so the "›" and the umlauts
    // compare correctly with the UTF-8 literals.
    return QString::fromStdString(platform::Cp1252::toUtf8(bytes.str()));
}

} // namespace

// The start page and the manual send the user to menu commands: each one they name exists. The
// start page names how a project is made and where mail import is explained.
TEST_F(StartUp, TheStartPageAndTheManualNameMenuCommandsThatExist)
{
    const QString start = shippedPage(binFolder() + "/Background.htm");
    const QString manual = shippedPage(binFolder() + "/Dokumentation/Sonnwacht_Manual_D.htm");
    const QStringList startPaths = menuPathsIn(start);
    EXPECT_TRUE(startPaths.contains(QString::fromUtf8("Datei › Neu"))) << startPaths.join(", ").toStdString();
    EXPECT_TRUE(pumpUntil([this] { return m_app->View->toPlainText().contains("E-Mail-Import einrichten"); }, 30000));
    EXPECT_TRUE(manual.contains("6. E-Mail-Import einrichten"));
    const QStringList manualPaths = menuPathsIn(manual);
    EXPECT_GE(manualPaths.size(), 15);
    // Shows that commandOf returns null for a missing command, so the loop below can tell a real
    // command from a missing one.
    EXPECT_EQ(commandOf(*m_app->MainFrame, {"Datei", "Gibt es nicht"}), nullptr);
    for (const QString& path : startPaths + manualPaths) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_NE(commandOf(*m_app->MainFrame, path.split(QString::fromUtf8(" › "))), nullptr);
    }
}

TEST_F(StartUp, TheNextDailyUpdateIsTodayAtHalfPastTenEvenLateAtNight)
{
    // Setting the clock to 23:00 and calling FindDataFolder again makes it work out its values
    // from that time.
    platform::Clock::setFixed(platform::DateTime(2006, 1, 9, 23, 0, 0));
    m_app->FindDataFolder();
    EXPECT_EQ(m_app->Today(), platform::DateTime(2006, 1, 9, 23, 0, 0));
    // The update time stays on the same day at 22:30, even though that time has already passed.
    EXPECT_EQ(m_app->NextUpdateTime, platform::DateTime(2006, 1, 9, 22, 30, 0));
    EXPECT_TRUE(m_app->ShutdownAfterUpdate);
    EXPECT_FALSE(m_app->DailyUpdate);
}

TEST(ProgressRect, CentresAFifthOfTheViewAtLeastFiftyHigh)
{
    struct Case {
        int width, height;
        QRect expected;
    };
    const Case cases[] = {
        {1000, 800, QRect(300, 368, 400, 64)},
        {1000, 300, QRect(300, 138, 400, 50)},
        {801, 601, QRect(240, 276, 320, 50)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSonnwachtApp::ProgressRect(c.width, c.height), c.expected) << c.width << " x " << c.height;
}

TEST_F(StartUp, TheProgressWindowSitsInTheViewNotOnTheScreen)
{
    m_app->MainFrame->showNormal();
    pump();
    // The frame grows by exactly the difference, so the view ends up 1000 x 800, matching the
    // first ProgressRect case.
    const QSize grow = QSize(1000, 800) - m_app->View->size();
    m_app->MainFrame->resize(m_app->MainFrame->size() + grow);
    // Moving the frame off the origin makes screen coordinates differ from view coordinates, so a
    // window placed relative to the screen would fail.
    m_app->MainFrame->move(37, 21);
    pump();
    ASSERT_EQ(m_app->View->size(), QSize(1000, 800));
    ASSERT_NE(m_app->ProgressWindow, nullptr);
    m_app->PlaceProgressWindow(m_app->ProgressWindow);
    const auto view = platform::OverlayWindow::screenClientRectOf(m_app->View->Handle());
    ASSERT_TRUE(view.has_value());
    const QRect window = m_app->ProgressWindow->screenGeometry();
    // Shifted back into view coordinates, the window's place equals ProgressRect(1000, 800).
    // Placing it does not show it.
    EXPECT_EQ(window.translated(-view->topLeft()), QRect(300, 368, 400, 64));
    EXPECT_FALSE(m_app->ProgressWindow->isVisible());
}

TEST(DataFolderLocator, TakesThePathUpToTheFirstSonnwachtFolder)
{
    struct Case {
        const char* working;
        const char* program;
        const char* expectedWorking;
        const char* expectedData;
        bool notice;
    };
    const Case cases[] = {
        {"/A/Sonnwacht/B", "/opt/x", "/A/Sonnwacht/B", "/A/Sonnwacht/Data", false},
        {"/A/Sonnwacht/B/Sonnwacht/C", "/opt/x", "/A/Sonnwacht/B/Sonnwacht/C", "/A/Sonnwacht/Data", false},
        {"/A/Sonnwacht", "/opt/x", "/A/Sonnwacht", "/A/Sonnwacht/Data", false},
        // Names are compared exactly.
        {"/A/sonnwacht/B", "/opt/Sonnwacht/bin", "/opt/Sonnwacht/bin", "/opt/Sonnwacht/Data", false},
        {"/A/Sonnwachter/B", "/opt/bin", "/opt/bin", "/home/u/.local/share/Sonnwacht/Data", true},
    };
    for (const Case& c : cases) {
        const DataFolderChoice choice = DataFolderLocator::choose(c.working, c.program, "/home/u/.local/share");
        EXPECT_EQ(choice.workingFolder, c.expectedWorking) << c.working;
        EXPECT_EQ(choice.dataFolder, c.expectedData) << c.working;
        EXPECT_EQ(!choice.notice.empty(), c.notice) << c.working;
        if (c.notice) {
            EXPECT_NE(choice.notice.find(c.expectedData), std::string::npos);
        }
    }
}

TEST(AboutBox, ShowsTheVersion)
{
    CSonnwachtAboutDlg dialog;
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Info über Sonnwacht");
    auto* version = dialog.findChild<QLabel*>("VersionLine");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text().toStdString(), "Sonnwacht Version 1.1.0");
    auto* ok = dialog.findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_TRUE(ok->isDefault());
}
