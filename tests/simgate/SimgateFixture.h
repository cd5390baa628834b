#pragma once
// A project folder with MDI.xml and the model archive, the test double as model server, a fake
// scp (and ssh-keyscan) first on the program search path, and Simgate's upload pointed at the
// test's own known-hosts file. The start-up is reset at the end while the server still runs.

#include "CSimgateApp.h"
#include "MdiTestServer.h"
#include "Simgate.h"
#include "SimgateTestFiles.h"

#include "platform/ScriptedMessageService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace simgate_test {

class SimgateFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(server.IsRunning()) << "no free test address 127.0.16.x:5000";
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString();
        project = root + "/Anlage/";
        scpDir = root + "/scp";
        QDir().mkpath(QString::fromStdString(project));
        QDir().mkpath(QString::fromStdString(scpDir));
        WriteMdiXml(FixtureWith("MDI_motor.xml", "127.0.16.250", server.Address()));
        ASSERT_TRUE(WriteAll(project + "Motor.tgz", "archive"));

        record.pszAppName = "Testprogramm";
        record.chProjectFolder = root + "/";
        record.chProjectName = "Anlage";

        server.AddArchive(MdiTestServer::Motor());

        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        UsePath(FixturePath("fake-scp") + ":" + FixturePath("fake-keyscan") + ":" + oldPath);
        ::setenv("FAKE_SCP_DIR", scpDir.c_str(), 1);
        ::setenv("FAKE_SCP_MODE", "ok", 1);
        ::setenv("FAKE_KEYSCAN_FILE", "/dev/null", 1);

        simgate::ScpOptions& options = CSimgateApp::Instance().UploadOptions();
        savedOptions = options;
        options.ownKnownHostsFile = root + "/known_hosts";
        options.otherKnownHostsFiles = {};
    }

    void TearDown() override
    {
        if (CSimgateApp::Instance().IsInitialised())
            Simgate_ResetMdiServer(0);
        CSimgateApp::Instance().UploadOptions() = savedOptions;
        CSimgateApp::Instance().SetDimRetryPause(std::chrono::milliseconds(500));
        UsePath(oldPath);
    }

    static void UsePath(const std::string& path) { ::setenv("PATH", path.c_str(), 1); }

    void WriteMdiXml(const std::string& text) { ASSERT_TRUE(WriteAll(project + "MDI.xml", text)); }

    static SctLayoutor_PARAMETERS Row(int parameterId, const char* kind)
    {
        SctLayoutor_PARAMETERS row;
        row.nParameterID = parameterId;
        row.chParameterart = kind;
        row.chObjektID = "1." + std::to_string(parameterId);
        return row;
    }

    int StartUp() { return Simgate_InitMdiServer(&record, &rows, &newRows, &oldRows); }

    // The arguments of the fake scp's call n (1-based) and its other recorded lines.
    std::vector<std::string> ScpLines(int n, const std::string& key) const
    {
        std::vector<std::string> lines;
        std::istringstream in(ReadAll(scpDir + "/call-" + std::to_string(n)));
        std::string line;
        while (std::getline(in, line))
            if (line.rfind(key + "=", 0) == 0)
                lines.push_back(line.substr(key.size() + 1));
        return lines;
    }
    int ScpCalls() const { return std::atoi(ReadAll(scpDir + "/count").c_str()); }

    MdiTestServer server;
    QTemporaryDir dir;
    std::string root, project, scpDir, oldPath;
    CLayoutor_PARAMETERS record;
    SimgateRows rows, newRows, oldRows;
    simgate::ScpOptions savedOptions;
    platform::ScriptedMessageService::Guard messages;
};

} // namespace simgate_test
