// The yield charts of a project of 10 years and 50 inverters, 10 per chart page: computing the
// blocks of all eight chart objects (file reads included), and handing them to real chart
// windows offscreen.
#include "DataTestProject.h"
#include "PlotwerkChartWindows.h"
#include "YieldFixture.h"

#include "sonnwacht/charts/CChartSet.h"
#include "sonnwacht/charts/CChart_WrPerInterval.h"

#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "Plotwerk.h"

#include "platform/MessageService.h"
#include "platform/ScriptedMessageService.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using platform::DateTime;

const DateTime First(2006, 1, 1);
const DateTime Today(2015, 12, 31, 12, 0);
const DateTime Selected(2015, 6, 17);

// Every day of the ten years has its day-yield file; the selected day its logger file.
class TenYearProject {
public:
    TenYearProject()
        : m_project(50, 300, Today)
    {
        CProjectParameters& project = SonnwachtContext::project();
        project.DateFirstTagesfiles = First;
        project.DateFirstErtragfiles = First;
        project.RowsPerChart = 10;
        project.Verguetung = 0.5;
        project.Leistung_PV_kWp = 200.0;
        project.SetPaths();
        YieldFixture::writeYieldFiles(First, Today, [](const DateTime&) { return true; });
        YieldFixture::writeLoggerDay(Selected);
    }

private:
    DataTestProject m_project;
};

TenYearProject& tenYears()
{
    static TenYearProject project;
    return project;
}

void countPerRefresh(benchmark::State& state, const CChartSet& charts, std::size_t readsBefore, int blocks)
{
    const double refreshes = static_cast<double>(state.iterations());
    state.counters["file_reads_per_refresh"] = static_cast<double>(charts.fileReads() - readsBefore) / refreshes;
    state.counters["blocks_per_refresh"] = blocks / refreshes;
}

// RefreshCharts(true): the year charts are set up anew, every chart reads its files.
void BM_ComputeAllBlocks(benchmark::State& state)
{
    tenYears();
    CChartSet charts;
    int blocks = 0;
    charts.setHandOver([&](int, CLayoutor_PARAMETERS*) { return ++blocks > 0; });
    charts.SelectedDate = Selected;
    const std::size_t before = charts.fileReads();
    for (auto _ : state)
        charts.RefreshCharts(true);
    countPerRefresh(state, charts, before, blocks);
}
BENCHMARK(BM_ComputeAllBlocks)->Unit(benchmark::kMillisecond);

// 59 chart windows: 2 to 5, five pages of each per-inverter kind and of each interval series.
std::unique_ptr<PlotwerkChartWindows> allChartWindows()
{
    auto windows = std::make_unique<PlotwerkChartWindows>();
    for (int number : {2, 3, 4, 5})
        windows->add(number, 800, 400);
    for (int k = 0; k < 5; ++k) {
        for (int base : {100, 200, 300})
            windows->add(base + k, 800, 400);
        for (int s = 0; s < 8; ++s)
            windows->add(400 + 100 * s + k + 1, 800, 400);
    }
    return windows;
}

void dropReplacedChartItems()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The same refresh, its blocks applied to real chart windows; the time the windows take is
// reported apart for the 40 interval windows (216 rows, 10 curves) and the 19 others.
void BM_RefreshIntoChartWindows(benchmark::State& state)
{
    tenYears();
    auto windows = allChartWindows();
    CChartSet charts;
    int blocks = 0;
    std::chrono::steady_clock::duration inInterval{};
    std::chrono::steady_clock::duration inOthers{};
    charts.setHandOver([&](int number, CLayoutor_PARAMETERS* rec) {
        ++blocks;
        const auto start = std::chrono::steady_clock::now();
        const bool applied = windows->apply(number, rec);
        (number >= 400 ? inInterval : inOthers) += std::chrono::steady_clock::now() - start;
        return applied;
    });
    charts.SelectedDate = Selected;
    const std::size_t before = charts.fileReads();
    for (auto _ : state) {
        charts.RefreshCharts(true);
        dropReplacedChartItems();
    }
    countPerRefresh(state, charts, before, blocks);
    const double refreshes = static_cast<double>(state.iterations());
    state.counters["interval_windows_ms"] = std::chrono::duration<double, std::milli>(inInterval).count() / refreshes;
    state.counters["other_windows_ms"] = std::chrono::duration<double, std::milli>(inOthers).count() / refreshes;
}
BENCHMARK(BM_RefreshIntoChartWindows)->Unit(benchmark::kMillisecond);

// Switching between kWh and money: no file is read, every yield chart's block of the other
// choice goes to its windows (4 plant charts, 15 per-inverter pages, 5 interval yield pages).
void BM_SwitchKWhAndMoneyInChartWindows(benchmark::State& state)
{
    tenYears();
    auto windows = allChartWindows();
    CChartSet charts;
    int blocks = 0;
    charts.setHandOver([&](int number, CLayoutor_PARAMETERS* rec) {
        ++blocks;
        return windows->apply(number, rec);
    });
    charts.SelectedDate = Selected;
    charts.RefreshCharts(true);
    dropReplacedChartItems();
    blocks = 0;
    const std::size_t before = charts.fileReads();
    for (auto _ : state) {
        charts.OnPlotwerkCommand(charts.DisplayMode == 1 ? PLOTWERK_CMD_SELECT2 : PLOTWERK_CMD_SELECT1, 2);
        dropReplacedChartItems();
    }
    countPerRefresh(state, charts, before, blocks);
}
BENCHMARK(BM_SwitchKWhAndMoneyInChartWindows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::MessageService::install(std::make_unique<platform::ScriptedMessageService>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
