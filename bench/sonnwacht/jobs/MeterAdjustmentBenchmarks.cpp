// One meter adjustment over a year of 50 inverters, from the first read to the end of the
// journaled commit, split into its three phases: the logger files (read, adjusted, formatted),
// the yield files (the staged recalculation) and the commit of the batch. Beside it one `cp -r`
// of the same files. Each run alternates the sign of the difference, so the data stays alike.
#include "DataTestProject.h"

#include "CErtragRecalculation.h"
#include "CZaehleranpassung.h"
#include "JobUi.h"
#include "SilentJobUi.h"
#include "StagedProjectFiles.h"

#include "platform/ScriptedMessageService.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CWrDataFile.h"
#include "sonnwacht/data/CWrDayData.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The process environment is passed to posix_spawnp, so cp runs with this process's PATH and
// variables.
extern char** environ;

namespace fs = std::filesystem;
using platform::DateTime;

namespace {

constexpr int kInverters = 50;

// The test-data generator's pattern for 50 inverters: a row per interval up to 24:00, the seven
// measurements 100 + row + energy, energy 5 x (address - 1) Wh.
void writeDay(const DateTime& day, int intervall)
{
    auto record = std::make_unique<CWrDayData>();
    // There is one row per interval: 900 s gives 96 rows and 300 s gives 288.
    const int rows = 86400 / intervall;
    for (int r = 0; r < rows; ++r) {
        for (int j = 0; j < kInverters; ++j) {
            WrIntervalRow& row = record->row(j, r);
            // Each row carries the end of its interval: at 900 s, row 0 is 00:15, and row 95 is
            // 86400 s, which is hour 24, minute 0.
            const int seconds = (r + 1) * intervall;
            row.hour = seconds / 3600;
            row.minute = seconds / 60 % 60;
            row.interval = intervall;
            row.address = j + 1;
            // Energy rises 5 Wh per address: address 1 has 0 Wh and address 50 has 245 Wh.
            const double energy = 5.0 * j;
            row.U_DC_0 = row.I_DC_0 = row.P_DC_WR = row.U_AC_0 = row.I_AC_0 = row.P_AC_WR = row.T_WR =
                100.0 + r + energy;
            row.E_D_WR = energy;
        }
    }
    CWrDataFile::Write(day, record.get(), kInverters);
}

class YearProject {
public:
    // Builds the year once per benchmark: 365 logger files for 2006, then a full recalculation, so
    // the yield files exist before any timed run.
    explicit YearProject(int intervall)
        : m_project(kInverters, intervall, DateTime(2007, 1, 1, 12, 0, 0))
    {
        CProjectParameters& project = SonnwachtContext::project();
        project.DateFirstTagesfiles = DateTime(2006, 1, 1);
        project.DateFirstErtragfiles = DateTime(2006, 1, 1);
        m_project.wrDataYearFolder(2006);
        for (DateTime day(2006, 1, 1); day.year() == 2006; day = day.addDays(1))
            writeDay(day, intervall);
        SilentJobUi ui;
        CErtragRecalculation::Recalculate(true, ui);
    }
    std::string path() const { return m_project.projectPath(); }

private:
    DataTestProject m_project;
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void adjustYear(benchmark::State& state, int intervall)
{
    YearProject project(intervall);
    platform::ScriptedMessageService::Guard messages;
    SilentJobUi ui;
    CZaehleranpassung record;
    record.StartDate = DateTime(2006, 1, 1);
    record.EndDate = DateTime(2006, 12, 31);
    double logger = 0.0;
    double yield = 0.0;
    double commit = 0.0;
    // The difference alternates between +365000 and -365000, so every two runs the data returns to
    // where it started.
    double sign = 1.0;
    for (auto _ : state) {
        record.Difference = sign * 365000.0;
        sign = -sign;
        // A new staging set is made each run, so nothing staged by the previous run remains.
        StagedProjectFiles files;
        // Three separate clocks time the staging, the recalculation and the commit; a failed phase
        // marks the run, but the later phases still run.
        auto start = std::chrono::steady_clock::now();
        if (!record.StageAdjustment(files, ui))
            state.SkipWithError("adjustment refused");
        logger += secondsSince(start);
        start = std::chrono::steady_clock::now();
        CErtragRecalculation::RecalculateStaged(files, ui);
        yield += secondsSince(start);
        start = std::chrono::steady_clock::now();
        if (!files.commit())
            state.SkipWithError("commit failed");
        commit += secondsSince(start);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["logger_s"] = logger / runs;
    state.counters["yield_s"] = yield / runs;
    state.counters["commit_s"] = commit / runs;
}

void copyYear(benchmark::State& state, int intervall)
{
    YearProject project(intervall);
    // The name is joined directly to the project path, in the same way as WrData and Ertrag, so
    // the copy lands beside them.
    const std::string target = project.path() + "copy";
    for (auto _ : state) {
        // The target is emptied each run, so cp copies into a new folder and every run does the
        // same work.
        fs::remove_all(target);
        fs::create_directories(target);
        std::vector<std::string> args = {"cp", "-r", project.path() + "WrData", project.path() + "Ertrag", target};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        // posix_spawnp looks up cp on PATH; if cp cannot start, the error is marked and the loop
        // ends.
        if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cp not started");
            break;
        }
        int status = 0;
        // Waiting for the child keeps the whole copy inside the iteration's time.
        waitpid(pid, &status, 0);
    }
}

} // namespace

// Real time is used because cp works in a child process whose CPU time this process does not
// count; adjustYear is measured the same way, here with 96 rows a day and three runs.
BENCHMARK_CAPTURE(adjustYear, year_50x96_900s, 900)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(copyYear, year_50x96_900s, 900)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// 300 s intervals give 288 rows a day, three times the data, over two runs: one with a positive
// and one with a negative difference.
BENCHMARK_CAPTURE(adjustYear, year_50x288_300s, 300)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(copyYear, year_50x288_300s, 300)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
