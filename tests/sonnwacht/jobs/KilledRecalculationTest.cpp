// A recalculation killed part way and started again loses no file: the next run gives the old
// day-yield files back from "Ertrag_tmp" and ends with the same files as a run never stopped.

#include "CErtragRecalculation.h"
#include "FreshChild.h"
#include "KillingJobUi.h"
#include "RecalculationProject.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> loggerFiles(const RecalculationProject& project)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(project.projectPath() + "WrData")) {
        if (entry.is_regular_file())
            files[entry.path().string()] = RecalculationProject::readFile(entry.path().string());
    }
    return files;
}

class KilledRecalculation : public ::testing::TestWithParam<int> {};

TEST_P(KilledRecalculation, TheNextRunsEndAsAnUninterruptedRun)
{
    RecalculationProject project;
    if (FreshChild::isChild()) {
        // The run on the parent's project, killed at the progress.
        project.adoptDataFolder(FreshChild::value("data"));
        KillingJobUi killing(GetParam());
        CErtragRecalculation::Recalculate(true, killing);
        std::_Exit(0);
    }
    RecordingJobUi ui;
    ASSERT_EQ(CErtragRecalculation::Recalculate(true, ui), RecalculationProject::Days);
    const auto reference = project.yieldFiles();
    const auto logger = loggerFiles(project);
    // Work for the run: a missing file early and a wrong one late.
    fs::remove(project.yekPath(platform::DateTime(2005, 12, 2)));
    project.editYieldFile(platform::DateTime(2006, 1, 8), "2: 480.000;", "2: 1.000;");

    const FreshChild::Ending child = FreshChild::run({{"data", project.dataFolder()}});
    EXPECT_TRUE(child.killedBy(SIGKILL)) << child.describe();

    EXPECT_TRUE(fs::exists(project.projectPath() + "Ertrag_tmp"));
    EXPECT_EQ(loggerFiles(project), logger);
    EXPECT_GE(CErtragRecalculation::Recalculate(true, ui), 0);
    EXPECT_EQ(CErtragRecalculation::Recalculate(true, ui), 0);
    EXPECT_EQ(project.yieldFiles(), reference);
    EXPECT_EQ(loggerFiles(project), logger);
    EXPECT_FALSE(fs::exists(project.projectPath() + "Ertrag_tmp"));
}

INSTANTIATE_TEST_SUITE_P(AtProgress, KilledRecalculation, ::testing::Values(5, 50, 95));

} // namespace
