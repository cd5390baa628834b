#pragma once
// A project run against the model-server test double: the hand-written "Messung" project (one
// page with input panels 5 and 1 and display panels 9, 12 and 7, the last with rate 50), its
// MDI.xml pointed at the double on 127.0.24.N:5000, the model archive, a fake scp first on the
// program search path and the shipped design template in the settings folder. The double
// holds the archive of "Motor" with an output for parameter 7 unless a test changes the model
// before opening.

#include "LayoutorCoreFixture.h"

#include "CDialdeckDlg.h"
#include "CLayoutorMeasureMDI.h"
#include "CSimgateApp.h"
#include "MdiTestServer.h"
#include "PanelNumEdit.h"

#include "platform/WindowTimers.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdlib>

class LayoutorMeasureFixture : public LayoutorCoreFixture<false> {
protected:
    void SetUp() override
    {
        LayoutorCoreFixture<false>::SetUp();
        ASSERT_TRUE(server.IsRunning()) << "no free test address 127.0.24.x:5000";
        for (const char* name : {"DataProperties.csv", "UserInterface_SETTINGS_SINGLE.xml"})
            writeBytes(projectFolder() + name, fixture(std::string("Messung/") + name));
        writeBytes(projectFolder() + "UserInterface_SETTINGS_PJT.xml", fixture("Anlage/UserInterface_SETTINGS_PJT.xml"));
        writeBytes(settingsFolder() + "UserInterface_SETTINGS_PRG.xml", fixture("Anlage/UserInterface_SETTINGS_PRG.xml"));
        writeBytes(settingsFolder() + "UserInterface_org.xml", shipped("UserInterface_org.xml"));
        writeMdiXml("Messung/MDI.xml");
        writeBytes(projectFolder() + "Motor.tgz", "archive");

        model = simgate_test::MdiTestServer::Motor();
        model.outputs.push_back("P_7_Temperatur");
        model.outputValues[3] = 61.5;

        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        const std::string data = std::string(SW_TEST_DATA_DIR) + "/simgate/";
        ::setenv("PATH", (data + "fake-scp:" + data + "fake-keyscan:" + oldPath).c_str(), 1);
        ::setenv("FAKE_SCP_DIR", (m_root + "scp").c_str(), 1);
        ::setenv("FAKE_SCP_MODE", "ok", 1);
        ::setenv("FAKE_KEYSCAN_FILE", "/dev/null", 1);
        simgate::ScpOptions& options = CSimgateApp::Instance().UploadOptions();
        savedOptions = options;
        options.ownKnownHostsFile = m_root + "known_hosts";
        options.otherKnownHostsFiles = {};
        CSimgateApp::Instance().SetDimRetryPause(std::chrono::milliseconds(20));
    }

    void TearDown() override
    {
        // Closing resets the model-server client while the double still answers.
        LayoutorCoreFixture<false>::TearDown();
        CSimgateApp::Instance().UploadOptions() = savedOptions;
        CSimgateApp::Instance().SetDimRetryPause(std::chrono::milliseconds(500));
        ::setenv("PATH", oldPath.c_str(), 1);
    }

    static std::string shipped(const std::string& name)
    {
        std::string bytes;
        EXPECT_TRUE(platform::TextFile::readBytes(std::string(SW_SOURCE_DIR) + "/templates/Programm/" + name, bytes));
        return bytes;
    }
    void writeMdiXml(const std::string& fixtureName)
    {
        std::string text = fixture(fixtureName);
        const std::string standIn = "127.0.24.250";
        text.replace(text.find(standIn), standIn.size(), server.Address());
        writeBytes(projectFolder() + "MDI.xml", text);
    }
    std::string projectFile(const std::string& name) const
    {
        std::string bytes;
        platform::TextFile::readBytes(projectFolder() + name, bytes);
        return bytes;
    }
    // The project's data-properties file with one text replaced.
    void editDataProperties(const std::string& from, const std::string& to)
    {
        std::string text = projectFile("DataProperties.csv");
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        writeBytes(projectFolder() + "DataProperties.csv", text);
    }
    void appendDataProperties(const std::string& row) { writeBytes(projectFolder() + "DataProperties.csv", projectFile("DataProperties.csv") + row + "\r\n"); }
    // The data-properties row of a Parameter-ID as written, without its line end.
    std::string dataPropertiesRow(int id) const
    {
        const std::string text = "\n" + projectFile("DataProperties.csv");
        const std::string start = "\n" + std::to_string(id) + ";";
        const std::size_t at = text.find(start);
        if (at == std::string::npos)
            return std::string();
        return text.substr(at + 1, text.find("\r\n", at) - at - 1);
    }

    bool openWithModelServer()
    {
        server.AddArchive(model);
        CLayoutor_PARAMETERS p = openRecord();
        p.bUseMdiServer = true;
        return Layoutor_OpenNewProject(&p);
    }

    CLayoutorMeasureMDI& measure() { return *app().MeasureWnd(); }

    // Events are processed until cond holds, for at most 20 s.
    template <typename Cond>
    static bool waitFor(Cond cond)
    {
        QElapsedTimer timer;
        timer.start();
        while (!cond() && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return cond();
    }
    static void pumpFor(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Measuring runs with the lists of the page shown and no restart after a board change is
    // pending.
    void waitUntilQuiet()
    {
        ASSERT_TRUE(waitFor([&] {
            return measure().IsMeasuring() && anyListFilled()
                && !platform::WindowTimers::isRunning(mainWnd().Handle(), CLayoutorMainWnd::IDT_MEASURE_RESTART);
        }));
    }

    std::vector<std::string> requestsStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& text : server.RequestTexts())
            if (text.rfind(prefix, 0) == 0)
                found.push_back(text);
        return found;
    }
    bool requested(const std::string& text) const
    {
        const auto texts = server.RequestTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // How many entries of all eight measurement lists name the Objekt-ID.
    int listed(const std::string& objektId)
    {
        int n = 0;
        for (int i = 0; i < CLayoutorMeasureMDI::kListCount; ++i)
            for (const auto& entry : measure().MeasureList(i))
                n += entry.chObjektID.view() == objektId ? 1 : 0;
        return n;
    }
    std::vector<int> listedIds(int classIndex, bool display)
    {
        std::vector<int> ids;
        for (const auto& entry : measure().MeasureList(CLayoutorMeasureMDI::ListIndex(classIndex, display)))
            ids.push_back(entry.nParameterID);
        return ids;
    }
    bool anyListFilled()
    {
        for (int i = 0; i < CLayoutorMeasureMDI::kListCount; ++i)
            if (!measure().MeasureList(i).empty())
                return true;
        return false;
    }
    bool timerRuns(int classIndex)
    {
        return platform::WindowTimers::isRunning(measure().Handle(), CLayoutorMeasureMDI::TimerOfClass(classIndex));
    }
    bool shown(const std::string& text)
    {
        const auto texts = messages();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // What the user types into the numeric display of a panel, taken over with Return.
    void typeInto(const std::string& objektId, const char* text)
    {
        auto* panel = windowOf(objektId).as<CDialdeckDlg>();
        ASSERT_NE(panel, nullptr) << objektId;
        panel->NumEdit()->clear();
        QTest::keyClicks(panel->NumEdit(), text);
        QTest::keyClick(panel->NumEdit(), Qt::Key_Return);
        ASSERT_TRUE(panel->NumEditChanged()) << objektId;
    }

    simgate_test::MdiTestServer server{"127.0.24."};
    simgate_test::MdiTestServer::Model model;
    std::string oldPath;
    simgate::ScpOptions savedOptions;
};
