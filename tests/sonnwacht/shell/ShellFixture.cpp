/*
 * Builds a run tree in a temporary folder, starts CSonnwachtApp inside its bin folder and tears
 * both down again for each shell test. SetUp resets the Layoutor double, the clock and the
 * recent-file list, switches the working folder and puts a message guard in place before the
 * application starts. TearDown undoes those steps in reverse order. The helpers rely on SetUp
 * having created m_app and m_messages.
 */
#include "ShellFixture.h"

#include "DemoProject.h"
#include "EventPump.h"
#include "FreshChild.h"

#include "sonnwacht/shell/CMainFrame.h"

#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "platform/Clock.h"
#include "platform/Settings.h"

#include <QDir>

#include <filesystem>

namespace fs = std::filesystem;

void ShellFixture::SetUp()
{
    // Cleared first so that the calls a test checks, such as {"Init"}, come only from this
    // application's start.
    LayoutorDouble::instance().reset();
    platform::Clock::setFixed(platform::DateTime(2006, 1, 9, 12, 0, 0));
    ASSERT_TRUE(m_dir.isValid());
    for (const std::string& path : platform::Settings().recentFiles())
        platform::Settings().removeRecentFile(path);
    if (FreshChild::isChild()) {
        // The fresh child of a kill test works in its parent's run tree.
        m_root = FreshChild::value("shellRoot");
        m_demoPath = FreshChild::value("demoPath");
        ASSERT_FALSE(m_root.empty());
    } else {
        m_root = m_dir.path().toStdString();
        fs::create_directories(binFolder());
        fs::copy(DemoProject::ProgramPagesFolder(), binFolder(), fs::copy_options::recursive);
        if (m_withDemo) {
            m_demoPath = DemoProject::CreateWithData(dataFolder());
            ASSERT_FALSE(m_demoPath.empty());
        }
    }
    // The old folder is kept for TearDown, and the application starts from inside bin, where
    // StartUp expects it to find the data folder.
    m_previousFolder = QDir::currentPath().toStdString();
    QDir::setCurrent(QString::fromStdString(binFolder()));
    // Made before the application, so that any message shown while it starts goes to the guard.
    m_messages = std::make_unique<platform::ScriptedMessageService::Guard>();
    m_app = std::make_unique<CSonnwachtApp>();
    ASSERT_TRUE(m_app->InitInstance({}));
    pump();
}

void ShellFixture::TearDown()
{
    // The application goes while the guard still exists, and the pump handles events left by its
    // shutdown.
    m_app.reset();
    pump();
    m_messages.reset();
    QDir::setCurrent(QString::fromStdString(m_previousFolder));
    platform::Clock::clearFixed();
    SonnwachtContext::project() = CProjectParameters();
    LayoutorDouble::instance().reset();
}

std::string ShellFixture::windowTitle() const
{
    return m_app->MainFrame->windowTitle().toStdString();
}

std::vector<std::string> ShellFixture::messages() const
{
    std::vector<std::string> texts;
    for (const auto& shown : (*m_messages)->shown())
        texts.push_back(shown.text);
    return texts;
}

void ShellFixture::openThroughDialog(const std::string& path)
{
    // The lambda holds its own copy of path, so OnFileOpen gets that answer without a dialog.
    m_app->ChooseProjectFile = [path] { return path; };
    m_app->OnFileOpen();
    pump();
}

FreshChild::Ending ShellFixture::runFreshChild() const
{
    return FreshChild::run({{"shellRoot", m_root}, {"demoPath", m_demoPath}});
}
