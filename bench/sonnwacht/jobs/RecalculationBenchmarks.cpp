// Recalculating all yield files of a project, against one cat and one awk process reading the
// same logger files. The runs after the first find every file consistent: they read every
// logger and yield file, move each yield file back and write only "Result.zab".
#include "DataTestProject.h"

#include "CErtragRecalculation.h"
#include "JobUi.h"
#include "SilentJobUi.h"

#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CTestDataGenerator.h"
#include "sonnwacht/data/CWrDataFile.h"
#include "sonnwacht/data/CWrDayData.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "FullDayFile.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using platform::DateTime;

namespace {

struct ProjectShape {
    int inverters;
    int intervall;
    int years;
};

// A project whose logger files cover `years` whole years up to Today, with one recalculation
// made, so every later run finds the yield files consistent.
class RecalcProject {
public:
    explicit RecalcProject(ProjectShape shape)
        : m_project(shape.inverters, shape.intervall, DateTime(2005 + shape.years, 12, 31, 23, 0, 0))
    {
        const DateTime first(2006, 1, 1);
        SonnwachtContext::project().DateFirstTagesfiles = first;
        SonnwachtContext::project().DateFirstErtragfiles = first;
        const DateTime last = SonnwachtContext::today().date();
        if (shape.inverters == 23) {
            for (DateTime d = first; d <= last; d = d.addDays(1))
                CTestDataGenerator(m_project.wrDataYearFolder(d.year())).WriteDayFile(d);
        } else {
            m_project.wrDataYearFolder(first.year());
            writeFullDay(first, shape.inverters);
            for (DateTime d = first.addDays(1); d <= last; d = d.addDays(1)) {
                m_project.wrDataYearFolder(d.year());
                fs::copy_file(CWrDataFile::PathOf(first), CWrDataFile::PathOf(d), fs::copy_options::overwrite_existing);
            }
        }
        for (DateTime d = first; d <= last; d = d.addDays(1))
            m_loggerFiles.push_back(CWrDataFile::PathOf(d));
        SilentJobUi ui;
        CErtragRecalculation::Recalculate(true, ui);
    }

    const std::vector<std::string>& loggerFiles() const { return m_loggerFiles; }

private:
    DataTestProject m_project;
    std::vector<std::string> m_loggerFiles;
};

int runProcess(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void recalculate(benchmark::State& state, ProjectShape shape)
{
    RecalcProject project(shape);
    SilentJobUi ui;
    for (auto _ : state) {
        if (CErtragRecalculation::Recalculate(true, ui) != 0)
            state.SkipWithError("the run found differences");
    }
    state.counters["days"] = static_cast<double>(project.loggerFiles().size());
}

void catFiles(benchmark::State& state, ProjectShape shape)
{
    RecalcProject project(shape);
    std::vector<std::string> args{"cat"};
    args.insert(args.end(), project.loggerFiles().begin(), project.loggerFiles().end());
    for (auto _ : state) {
        if (runProcess(args) != 0)
            state.SkipWithError("cat failed");
    }
}

void awkSum(benchmark::State& state, ProjectShape shape)
{
    RecalcProject project(shape);
    std::vector<std::string> args{"awk", "-F;", "$1 ~ /^[0-9][0-9]:/ { s += $11 } END { print s }"};
    args.insert(args.end(), project.loggerFiles().begin(), project.loggerFiles().end());
    for (auto _ : state) {
        if (runProcess(args) != 0)
            state.SkipWithError("awk failed");
    }
}

constexpr ProjectShape OneYear23{23, 900, 1};
constexpr ProjectShape TenYears23{23, 900, 10};
constexpr ProjectShape OneYear500{500, 300, 1};

} // namespace

BENCHMARK_CAPTURE(recalculate, year_23x96, OneYear23)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(catFiles, year_23x96, OneYear23)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(awkSum, year_23x96, OneYear23)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(recalculate, ten_years_23x96, TenYears23)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(recalculate, year_500x288, OneYear500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(catFiles, year_500x288, OneYear500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
