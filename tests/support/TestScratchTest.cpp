// A test program writes nothing into the home or the temporary folder it was started with: its
// home, configuration and temporary files lie in a scratch folder of its own, removed at its
// end, and the folder of a killed test program goes at the next start.
#include "TestScratch.h"

#include "platform/JournalKey.h"
#include "platform/Paths.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* kProbe = "SW_SCRATCH_PROBE";

// What tests and the code under test write: the user's journal key, a file in the home, a
// configuration folder, a temporary folder left behind and the program's private temporary folder.
void writeEverywhere()
{
    EXPECT_FALSE(platform::JournalKey::ofUser().empty());
    std::ofstream(std::string(std::getenv("HOME")) + "/.probe") << "x";
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    QTemporaryDir left;
    left.setAutoRemove(false);
    std::ofstream(left.filePath("file").toStdString()) << "x";
    EXPECT_FALSE(platform::Paths::privateTempFolder().empty());
}

std::set<std::string> entries(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// This test once more as a program of its own, started with home and temporary folder at the
// given places; what the probe does is mode ("end" or "kill").
QProcess::ExitStatus runProbe(const std::string& mode, const std::string& home, const std::string& tmp,
                              std::string& output)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys()) {
        if (name.startsWith("XDG_") || name.startsWith("SW_") || name.startsWith("GTEST_"))
            environment.remove(name);
    }
    environment.insert("HOME", QString::fromStdString(home));
    environment.insert("TMPDIR", QString::fromStdString(tmp));
    environment.insert(kProbe, QString::fromStdString(mode));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::MergedChannels);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    probe.start(QString::fromStdString(fs::read_symlink("/proc/self/exe").string()),
                {QString("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    probe.waitForFinished(-1);
    output = probe.readAll().toStdString();
    return probe.exitStatus();
}

} // namespace

TEST(TestScratchTest, AProgramLeavesTheHomeAndTheTemporaryFolderAsItFoundThem)
{
    if (const char* mode = std::getenv(kProbe)) {
        writeEverywhere();
        if (std::string(mode) == "kill")
            std::raise(SIGKILL);
        return;
    }
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::string home = temp.filePath("home").toStdString();
    const std::string tmp = temp.filePath("tmp").toStdString();
    fs::create_directory(home);
    fs::create_directory(tmp);
    fs::permissions(tmp, fs::perms::all | fs::perms::sticky_bit);

    // Killed: the home stays empty, its scratch folder stays behind.
    std::string output;
    EXPECT_EQ(runProbe("kill", home, tmp, output), QProcess::CrashExit) << output;
    EXPECT_EQ(entries(home), std::set<std::string>{});
    const std::set<std::string> left = entries(tmp);
    ASSERT_EQ(left.size(), 1u) << output;
    EXPECT_EQ(left.begin()->rfind(std::string(TestScratch::kPrefix) + "-", 0), 0u) << *left.begin();

    // The next start takes the killed program's folder along, and its own at its end.
    EXPECT_EQ(runProbe("end", home, tmp, output), QProcess::NormalExit) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    EXPECT_EQ(entries(home), std::set<std::string>{});
    EXPECT_EQ(entries(tmp), std::set<std::string>{});
}
