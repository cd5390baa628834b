// The built program started offscreen with a project of ten years of yields and 5 or 50 chart
// pages (50 or 500 inverters, 10 per chart, laid out by job 5, its files settled) until the
// project is shown: the program prints "Sonnwacht: angezeigt" when its event loop first waits
// after opening the project (SONNWACHT_END_WHEN_SHOWN) and then ends. In the same iteration,
// the anchors: a bare Qt main window shown (bench-bin/bare_main_window) and the same program
// started without a project. Wall time to the line, CPU time and peak memory of the child.
#include "DemoProject.h"
#include "LayoutorBenchHost.h"
#include "SilentJobUi.h"
#include "YieldFixture.h"

#include "CUserInterfaceDesign.h"

#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "CLayoutor_PARAMETERS.h"
#include "Layoutor.h"

#include "platform/Clock.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using platform::DateTime;

namespace {

constexpr const char* kShownLine = "Sonnwacht: angezeigt";

// Job 5 on a worker thread while this thread serves Layoutor's bridge.
bool layOut(const std::string& data, const CProjectParameters& record, int pages)
{
    CLayoutor_PARAMETERS p;
    p.chProjectName = record.ProjectName;
    p.chProjectFolder = data + "/Projekte/";
    p.chSettingsFolder = data + "/Programm/";
    p.bUseMdiServer = false;
    p.bCreateUserInterface = false;
    if (!Layoutor_OpenNewProject(&p))
        return false;
    bool ok = false;
    bench::onWorker([&] {
        SilentJobUi ui;
        ok = CUserInterfaceDesign(ui, data, record.ProjectPath).DesignUserInterface(pages);
    });
    Layoutor_CloseProject();
    return ok;
}

// A run tree of its own with the project; its files as a start long after job 5 finds them.
class StartProject {
public:
    explicit StartProject(int pages)
    {
        m_root = m_dir.path().toStdString();
        // For profiling the program by hand: SW_KEEP_PROJECT keeps the run tree and names it.
        if (!qEnvironmentVariableIsEmpty("SW_KEEP_PROJECT")) {
            m_dir.setAutoRemove(false);
            std::fprintf(stderr, "run tree of %d pages: %s\n", pages, m_root.c_str());
        }
        fs::create_directories(bin());
        fs::copy(DemoProject::ProgramPagesFolder(), bin(), fs::copy_options::recursive);
        const std::string data = m_root + "/Sonnwacht/Data";

        const DateTime today = platform::Clock::now().date();
        const DateTime first(today.year() - 10, today.month(), 1);
        CProjectParameters record = DemoProject::Record();
        record.ProjectName = "Anlage";
        record.WrNumber = pages * 10;
        for (int i = 0; i < record.WrNumber; ++i)
            record.WrAddresses[static_cast<std::size_t>(i)] = std::to_string(i + 1);
        record.Intervall = 300;
        record.RowsPerChart = 10;
        record.Leistung_PV_kWp = 4.0 * record.WrNumber;
        record.DateFirstTagesfiles = first;
        record.DateFirstErtragfiles = first;
        record.DatumLetzteZaehlerAnpassung = first;
        m_projectFile = DemoProject::Create(data, record);

        CProjectParameters& project = SonnwachtContext::project();
        project = record;
        project.SetPaths();
        YieldFixture::writeYieldFiles(first, today.addDays(-1), [](const DateTime&) { return true; });
        m_ok = !m_projectFile.empty() && YieldFixture::writeLoggerDay(today.addDays(-1))
            && YieldFixture::writeLoggerDay(today) && layOut(data, project, pages);
        const auto past = fs::file_time_type::clock::now() - std::chrono::minutes(1);
        for (const auto& entry : fs::recursive_directory_iterator(m_root + "/Sonnwacht/Data"))
            fs::last_write_time(entry.path(), past);
        project = CProjectParameters();
    }

    bool ok() const { return m_ok; }
    std::string bin() const { return m_root + "/Sonnwacht/bin"; }
    std::string config() const { return m_root + "/config"; }
    const std::string& projectFile() const { return m_projectFile; }

private:
    QTemporaryDir m_dir;
    std::string m_root;
    std::string m_projectFile;
    bool m_ok = false;
};

StartProject& startProject(int pages)
{
    static std::map<int, std::unique_ptr<StartProject>> projects;
    auto& project = projects[pages];
    if (!project) {
        bench::initialiseLayoutorHost(false);
        project = std::make_unique<StartProject>(pages);
    }
    return *project;
}

// User and system time of a running process so far, from /proc.
double cpuSecondsOf(pid_t pid)
{
    std::string stat;
    if (FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
        char buffer[1024];
        stat.assign(buffer, std::fread(buffer, 1, sizeof buffer, file));
        std::fclose(file);
    }
    // Fields 14 and 15 (utime, stime) in clock ticks; the name in parentheses may hold blanks.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return 0.0;
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                    &stime) != 2)
        return 0.0;
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

struct ChildRun {
    double shownSeconds = -1.0;  // to the line; negative when it never came
    double shownCpuSeconds = 0.0; // user and system time up to the line
    double cpuSeconds = 0.0;     // user and system time of the whole run
    double peakMB = 0.0;         // largest resident set
    std::string output;
};

// Starts the program in the folder with the project (if any), reads its output until it ends.
ChildRun runUntilShown(const char* program, const std::string& folder, const std::string& config,
                       const std::string& projectFile)
{
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e)
        envStrings.emplace_back(*e);
    envStrings.push_back("QT_QPA_PLATFORM=offscreen");
    envStrings.push_back("XDG_CONFIG_HOME=" + config);
    envStrings.push_back("SONNWACHT_END_WHEN_SHOWN=1");
    std::vector<char*> envp;
    for (std::string& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string programText = program;
    std::string fileText = projectFile;
    std::vector<char*> argv{programText.data()};
    if (!fileText.empty())
        argv.push_back(fileText.data());
    argv.push_back(nullptr);

    ChildRun run;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        if (::chdir(folder.c_str()) != 0)
            ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) {
        run.output.append(buffer, static_cast<std::size_t>(n));
        if (run.shownSeconds < 0 && run.output.find(kShownLine) != std::string::npos) {
            run.shownSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            run.shownCpuSeconds = cpuSecondsOf(pid);
        }
    }
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    if (pid > 0)
        ::wait4(pid, &status, 0, &usage);
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

void BM_StartToShownProject(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    StartProject& project = startProject(pages);
    if (!project.ok()) {
        state.SkipWithError("the project could not be made");
        return;
    }
    double shown = 0, shownCpu = 0, cpu = 0, peak = 0, bare = 0, barePeak = 0, empty = 0;
    for (auto _ : state) {
        const ChildRun window = runUntilShown(SW_BARE_WINDOW, project.bin(), project.config(), {});
        const ChildRun noProject = runUntilShown(SW_PROGRAM, project.bin(), project.config(), {});
        const ChildRun run = runUntilShown(SW_PROGRAM, project.bin(), project.config(), project.projectFile());
        for (const ChildRun* r : {&window, &noProject, &run}) {
            if (r->shownSeconds < 0) {
                state.SkipWithError(("no \"" + std::string(kShownLine) + "\":\n" + r->output).c_str());
                return;
            }
        }
        state.SetIterationTime(run.shownSeconds);
        shown += run.shownSeconds;
        shownCpu += run.shownCpuSeconds;
        cpu += run.cpuSeconds;
        peak += run.peakMB;
        bare += window.shownSeconds;
        barePeak += window.peakMB;
        empty += noProject.shownSeconds;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["shown_s"] = shown / n;
    state.counters["shown_cpu_s"] = shownCpu / n;
    state.counters["cpu_s"] = cpu / n;
    state.counters["peak_MB"] = peak / n;
    state.counters["bare_window_s"] = bare / n;
    state.counters["bare_peak_MB"] = barePeak / n;
    state.counters["no_project_s"] = empty / n;
    state.counters["ratio"] = bare > 0 ? shown / bare : 0.0;
}
BENCHMARK(BM_StartToShownProject)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace
