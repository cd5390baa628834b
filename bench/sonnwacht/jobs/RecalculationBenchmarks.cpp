// Recalculating all yield files of a project, against reading the same logger files with
// read() in this process. Each iteration reads the files (the anchor) and then recalculates, so
// figure and anchor alternate under the same load; the time is the recalculation's, the
// counters give the anchor and the ratio. The runs after the first find every file consistent:
// they read every logger and yield file, move each yield file back and write only "Result.zab".
//
//   jobs_benchmarks --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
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
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::DateTime;

namespace {

struct ProjectShape {
    int inverters;
    int intervall;
    int days;
};

// Distinct full days of 500 inverters; the other days are hard links to them, so a year of
// 11 MB files needs neither 4 GB of disk and page cache nor the time to write them, while the
// files read still far exceed the processor's caches.
constexpr int DistinctFullDays = 8;

// A project whose logger files cover `days` days from 1 January 2006 up to Today, with one
// recalculation made, so every later run finds the yield files consistent.
class RecalcProject {
public:
    explicit RecalcProject(ProjectShape shape)
        : m_project(shape.inverters, shape.intervall, DateTime(2006, 1, 1, 23, 0, 0).addDays(shape.days - 1))
    {
        const DateTime first(2006, 1, 1);
        SonnwachtContext::project().DateFirstTagesfiles = first;
        SonnwachtContext::project().DateFirstErtragfiles = first;
        const DateTime last = SonnwachtContext::today().date();
        int n = 0;
        for (DateTime d = first; d <= last; d = d.addDays(1), ++n) {
            m_project.wrDataYearFolder(d.year());
            if (shape.inverters == 23)
                CTestDataGenerator(m_project.wrDataYearFolder(d.year())).WriteDayFile(d);
            else if (n < DistinctFullDays)
                writeFullDay(d, shape.inverters);
            else
                fs::create_hard_link(CWrDataFile::PathOf(first.addDays(n % DistinctFullDays)), CWrDataFile::PathOf(d));
            m_loggerFiles.push_back(CWrDataFile::PathOf(d));
        }
        SilentJobUi ui;
        CErtragRecalculation::Recalculate(true, ui);
    }

    const std::vector<std::string>& loggerFiles() const { return m_loggerFiles; }

private:
    DataTestProject m_project;
    std::vector<std::string> m_loggerFiles;
};

// What "cat files > /dev/null" does without starting a process: each file read in 128 KB blocks.
long long readAll(const std::vector<std::string>& paths, std::vector<char>& buffer)
{
    long long total = 0;
    for (const std::string& path : paths) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ssize_t got = 0;
        while (fd >= 0 && (got = ::read(fd, buffer.data(), buffer.size())) > 0)
            total += got;
        if (fd >= 0)
            ::close(fd);
    }
    return total;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::unique_ptr<RecalcProject>& projectHolder()
{
    static std::unique_ptr<RecalcProject> project;
    return project;
}

// The project of the shape, made once for all repetitions (one project is open at a time); it
// goes at exit before the open project's context it resets.
const RecalcProject& projectOf(ProjectShape shape)
{
    std::unique_ptr<RecalcProject>& project = projectHolder();
    static int days = 0;
    static int inverters = 0;
    if (!project || days != shape.days || inverters != shape.inverters) {
        project.reset();
        project = std::make_unique<RecalcProject>(shape);
        days = shape.days;
        inverters = shape.inverters;
        static const bool removedAtExit = std::atexit([] { projectHolder().reset(); }) == 0;
        (void)removedAtExit;
    }
    return *project;
}

// CPU time of all threads of this process.
double processCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void recalculate(benchmark::State& state, ProjectShape shape)
{
    const RecalcProject& project = projectOf(shape);
    SilentJobUi ui;
    std::vector<char> buffer(128 * 1024);
    double readSeconds = 0.0;
    double recalcSeconds = 0.0;
    double allThreadsCpu = 0.0;
    long long bytes = 0;
    for (auto _ : state) {
        const auto readStart = std::chrono::steady_clock::now();
        bytes = readAll(project.loggerFiles(), buffer);
        readSeconds += secondsSince(readStart);

        const auto start = std::chrono::steady_clock::now();
        const double cpuBefore = processCpuSeconds();
        if (CErtragRecalculation::Recalculate(true, ui) != 0)
            state.SkipWithError("the run found differences");
        const double seconds = secondsSince(start);
        allThreadsCpu += processCpuSeconds() - cpuBefore;
        recalcSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["days"] = static_cast<double>(project.loggerFiles().size());
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["read_ms"] = 1000.0 * readSeconds / iterations;
    state.counters["cpu_all_threads_ms"] = 1000.0 * allThreadsCpu / iterations;
    state.counters["ratio"] = readSeconds > 0.0 ? recalcSeconds / readSeconds : 0.0;
}

constexpr ProjectShape OneYear23{23, 900, 365};
constexpr ProjectShape TenYears23{23, 900, 3652};
constexpr ProjectShape OneYear500{500, 300, 365};

} // namespace

BENCHMARK_CAPTURE(recalculate, year_23x96, OneYear23)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(recalculate, ten_years_23x96, TenYears23)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK_CAPTURE(recalculate, year_500x288, OneYear500)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
