#pragma once
// Job 5 against the real Layoutor: a data folder with the shipped templates in "Programm", a
// project made from them as a new project is made, opened without windows as the shell opens
// it before the layout; the job runs on a JobRunner whose WM_REOPEN_PROJECT reopens the
// project with its windows.

#include "CUserInterfaceDesign.h"
#include "JobCodes.h"
#include "JobRunner.h"
#include "RecordingJobUi.h"

#include "LayoutorCoreFixture.h"
#include "UserInterfaceDocument.h"

#include "platform/Clock.h"
#include "platform/MessageMap.h"

#include <QElapsedTimer>

class UserInterfaceDesignFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        layoutorTestHost(false);
        ASSERT_TRUE(m_dir.isValid());
        m_data = m_dir.path().toStdString() + "/Data";
        std::filesystem::create_directories(programm());
        std::filesystem::create_directories(projectPath());
        std::filesystem::copy(std::string(SW_SOURCE_DIR) + "/templates/Programm", programm(),
                              std::filesystem::copy_options::recursive);
        copy("UserInterface_org.xml", "UserInterface_SETTINGS_PJT.xml");
        copy("UserInterface_SETTINGS_SINGLE_org.xml", "UserInterface_SETTINGS_SINGLE.xml");
        copy("DataProperties_org.csv", "DataProperties.csv");

        m_receiver = new QObject;
        auto* map = new platform::MessageMap(m_receiver);
        map->on(WM_REOPEN_PROJECT, [this](platform::WParam, platform::LParam l) {
            ++m_reopenMessages;
            if (l == 1)
                m_reopened = m_settleBeforeReopen ? reopenSettled() : reopen(true);
            return platform::LResult(0);
        });
        m_runner.setReopenTarget(platform::WindowHandle::of(m_receiver));
        m_messages->clear();
    }
    void TearDown() override
    {
        Layoutor_CloseProject();
        pump();
        delete m_receiver;
    }

    std::string programm() const { return m_data + "/Programm/"; }
    std::string projectPathOf(const std::string& name) const { return m_data + "/Projekte/" + name + "/"; }
    std::string projectPath() const { return projectPathOf(m_projectName); }
    std::string single() const { return projectPath() + "UserInterface_SETTINGS_SINGLE.xml"; }

    void copy(const std::string& from, const std::string& to)
    {
        std::string bytes;
        ASSERT_TRUE(platform::TextFile::readBytes(programm() + from, bytes));
        ASSERT_TRUE(platform::TextFile::replaceAtomically(projectPath() + to, bytes));
    }

    bool reopen(bool withWindows)
    {
        CLayoutor_PARAMETERS p;
        p.chProjectName = m_projectName;
        p.chProjectFolder = m_data + "/Projekte/";
        p.chSettingsFolder = programm();
        p.bUseMdiServer = false;
        p.bCreateUserInterface = withWindows;
        return Layoutor_OpenNewProject(&p);
    }

    // Reopens as a moment later: the description files written by the job count as settled
    // (more than 3 seconds old), so they are read through the buffers once. Right after the
    // job each element is read from the file, which for 50 pages takes minutes under the
    // sanitizers; what the reopen finds is the same.
    bool reopenSettled()
    {
        const platform::DateTime now = platform::Clock::now();
        platform::Clock::setFixed(now.addSeconds(10));
        const bool ok = reopen(true);
        platform::Clock::clearFixed();
        return ok;
    }

    // Runs job 5 for that many chart pages and waits until the project is open again.
    bool runJob(int chartCount)
    {
        if (!reopen(false))
            return false;
        m_runner.setJob(JOB_DESIGN_USERINTERFACE, [this, chartCount](JobUi& jobUi) {
            CUserInterfaceDesign design(jobUi, m_data, projectPath());
            m_result = design.DesignUserInterface(chartCount);
        });
        if (!m_runner.start(JOB_DESIGN_USERINTERFACE))
            return false;
        QElapsedTimer timer;
        timer.start();
        while ((m_runner.busy() || m_reopenMessages == 0) && timer.elapsed() < 300000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return !m_runner.busy() && m_reopenMessages == 1;
    }

    std::vector<std::string> messages()
    {
        std::vector<std::string> texts;
        for (const auto& shown : m_messages.service().shown())
            texts.push_back(shown.text);
        return texts;
    }

    // "id|title|parameter" of every element of the SINGLE file, in file order.
    std::vector<std::string> tree() const
    {
        layoutor::UserInterfaceDocument doc;
        std::vector<std::string> list;
        if (!doc.Load(single()))
            return list;
        for (std::size_t i = 0; i < doc.Size(); ++i) {
            CLayoutor_PARAMETERS r;
            doc.ReadAt(i, r);
            list.push_back(r.chObjektID.str() + "|" + r.chName.str() + "|" + std::to_string(r.nParameterID));
        }
        return list;
    }

    QTemporaryDir m_dir;
    std::string m_data;
    std::string m_projectName = "Anlage";
    platform::ScriptedMessageService::Guard m_messages;
    RecordingJobUi m_ui;
    JobRunner m_runner{m_ui};
    QObject* m_receiver = nullptr;
    int m_reopenMessages = 0;
    bool m_reopened = false;
    bool m_settleBeforeReopen = true;
    bool m_result = false;
};
