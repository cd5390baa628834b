// Job 5, the automatic layout of the yield display, for 50 chart pages (500 inverters, 10 per
// chart) with the shipped templates and the real Layoutor on an offscreen host window: the
// whole job on a worker thread while the GUI thread serves Layoutor, and its three parts
// (inserting the 547 rows, the design, the eight register moves) as counters in seconds.
#include "CUserInterfaceDesign.h"
#include "JobUi.h"
#include "LayoutorBenchHost.h"
#include "SilentJobUi.h"

#include "CLayoutor_PARAMETERS.h"
#include "Layoutor.h"

#include "platform/TextFile.h"
#include "platform/WindowHandle.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// Passes true, so the host frame is shown; initialiseLayoutorHost runs its setup once per process,
// so later calls from the other benchmarks do nothing and the first call's flag is the one that
// counts.
void initialiseHost()
{
    bench::initialiseLayoutorHost(true);
}

// A fresh project in a temporary directory: the program templates are copied to Data/Programm,
// three settings files are copied from their _org templates into the project folder, and Layoutor
// opens the project without windows.
struct Project {
    QTemporaryDir dir;
    std::string data;
    std::string path;

    Project()
    {
        data = dir.path().toStdString() + "/Data";
        // The path keeps its trailing slash because file names are appended to it directly, here
        // and in ageProjectFiles.
        path = data + "/Projekte/Anlage/";
        std::filesystem::create_directories(path);
        std::filesystem::copy(std::string(SW_SOURCE_DIR) + "/templates/Programm", data + "/Programm",
                              std::filesystem::copy_options::recursive);
        const std::pair<const char*, const char*> copies[] = {
            {"UserInterface_org.xml", "UserInterface_SETTINGS_PJT.xml"},
            {"UserInterface_SETTINGS_SINGLE_org.xml", "UserInterface_SETTINGS_SINGLE.xml"},
            {"DataProperties_org.csv", "DataProperties.csv"}};
        for (const auto& [from, to] : copies)
            platform::TextFile::copyFile(data + "/Programm/" + from, path + to);
        CLayoutor_PARAMETERS p;
        p.chProjectName = "Anlage";
        p.chProjectFolder = data + "/Projekte/";
        p.chSettingsFolder = data + "/Programm/";
        p.bUseMdiServer = false;
        p.bCreateUserInterface = false;
        Layoutor_OpenNewProject(&p);
    }
    // The body closes the Layoutor project before the temporary directory is removed, since
    // members are destroyed after the destructor body.
    ~Project() { Layoutor_CloseProject(); }
};

using bench::onWorker;

// Wall-clock span as a double; two points 1500 ms apart give 1.5.
double seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Builds each iteration's project outside the timing. It then runs the whole DesignUserInterface
// on a worker while this thread pumps events.
void BM_Job5(benchmark::State& state)
{
    initialiseHost();
    const int chartCount = static_cast<int>(state.range(0));
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        Project project;
        state.ResumeTiming();
        onWorker([&] {
            SilentJobUi ui;
            // The job is evaluated before the old flag, so it still runs after a failure; once ok
            // is false it stays false.
            ok = CUserInterfaceDesign(ui, project.data, project.path).DesignUserInterface(chartCount) && ok;
        });
    }
    if (!ok)
        state.SkipWithError("job 5 failed");
}
// Runs with 50 and 3 chart pages, three fixed iterations. Real time is reported because the job
// runs on another thread.
BENCHMARK(BM_Job5)->Arg(50)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The three parts of the job after its template copy, each timed on its own.
void BM_Job5Parts(benchmark::State& state)
{
    initialiseHost();
    const int chartCount = static_cast<int>(state.range(0));
    double inserts = 0;
    double design = 0;
    double moves = 0;
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        Project project;
        // Stands in for the job's own template copy, outside the timing, so the parts below start
        // from the unedited template.
        platform::TextFile::copyFile(project.data + "/Programm/UserInterface_org.xml",
                                     project.path + "UserInterface_SETTINGS_SINGLE.xml");
        state.ResumeTiming();
        onWorker([&] {
            SilentJobUi ui;
            CUserInterfaceDesign job(ui, project.data, project.path);
            // Each part is timed inside the worker with its own clock, and the three sums grow
            // across iterations.
            const auto t0 = std::chrono::steady_clock::now();
            ok = job.InsertDataProperties(chartCount) && ok;
            const auto t1 = std::chrono::steady_clock::now();
            CLayoutor_PARAMETERS p;
            p.nArrangement = 1;
            p.bCreateUserInterface = false;
            ok = Layoutor_DesignUserInterface_Auto(&p) && ok;
            const auto t2 = std::chrono::steady_clock::now();
            ok = job.ArrangeTabRegisters() && ok;
            const auto t3 = std::chrono::steady_clock::now();
            inserts += seconds(t0, t1);
            design += seconds(t1, t2);
            moves += seconds(t2, t3);
        });
    }
    if (!ok)
        state.SkipWithError("job 5 failed");
    // Averages over the iterations; with Iterations(3), each counter is its sum divided by 3.
    const double n = static_cast<double>(state.iterations());
    state.counters["inserts_s"] = inserts / n;
    state.counters["design_s"] = design / n;
    state.counters["moves_s"] = moves / n;
}
BENCHMARK(BM_Job5Parts)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Opening the project with its windows right after job 5 (its files a moment old, so read
// straight from the disk) against the same opening once the files have settled (older than
// the 3 seconds after which they are buffered), alternating in each iteration; job 5 itself
// as a counter.
void ageProjectFiles(const Project& project)
{
    // Only the three settings files are dated 30 s back, ten times the 3 s limit.
    const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(30);
    for (const char* name : {"UserInterface_SETTINGS_SINGLE.xml", "UserInterface_SETTINGS_PJT.xml", "DataProperties.csv"})
        std::filesystem::last_write_time(project.path + name, past);
}

// Times only Layoutor_OpenNewProject with windows created; closing falls outside the measurement.
// A failed opening returns -1 so the caller can tell it from a time.
double openWithWindows(const Project& project)
{
    CLayoutor_PARAMETERS p;
    p.chProjectName = "Anlage";
    p.chProjectFolder = project.data + "/Projekte/";
    p.chSettingsFolder = project.data + "/Programm/";
    p.bUseMdiServer = false;
    p.bCreateUserInterface = true;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = Layoutor_OpenNewProject(&p);
    const double elapsed = seconds(start, std::chrono::steady_clock::now());
    Layoutor_CloseProject();
    return ok ? elapsed : -1.0;
}

// Each iteration lays out a new project, then opens it at once, ages its files and opens it again.
// With manual time, only the first opening is the reported iteration time.
void BM_ReopenAfterJob5(benchmark::State& state)
{
    initialiseHost();
    const int chartCount = static_cast<int>(state.range(0));
    double young = 0;
    double settled = 0;
    double job = 0;
    bool ok = true;
    for (auto _ : state) {
        Project project;
        const auto t0 = std::chrono::steady_clock::now();
        onWorker([&] {
            SilentJobUi ui;
            ok = CUserInterfaceDesign(ui, project.data, project.path).DesignUserInterface(chartCount) && ok;
        });
        job += seconds(t0, std::chrono::steady_clock::now());
        // This must come before ageProjectFiles, or both openings would see settled files.
        const double right = openWithWindows(project);
        ageProjectFiles(project);
        const double later = openWithWindows(project);
        ok = ok && right >= 0 && later >= 0;
        young += right;
        settled += later;
        state.SetIterationTime(right);
    }
    if (!ok)
        state.SkipWithError("job 5 or an opening failed");
    const double n = static_cast<double>(state.iterations());
    state.counters["reopen_s"] = young / n;
    state.counters["settled_reopen_s"] = settled / n;
    state.counters["job5_s"] = job / n;
    // With 0.6 s young and 0.4 s settled, the ratio is 1.5; it is 0 when no settled time was
    // summed.
    state.counters["ratio"] = settled > 0 ? young / settled : 0.0;
}
// Runs with 50 and 5 pages, one iteration each.
BENCHMARK(BM_ReopenAfterJob5)->Arg(50)->Arg(5)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

