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
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <functional>
#include <set>
#include <vector>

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

// The anchor of the hand-over: the same pictures built directly with Qt Charts, one chart view
// per window in a host of the same size, each block's chart made anew in the cheapest order
// (axes with their shown labels and ranges first, then the series, each attached once).
class DirectCharts {
public:
    void add(int number, int width, int height)
    {
        auto host = std::make_unique<QWidget>();
        host->resize(width, height);
        auto* view = new QChartView(new QChart, host.get());
        view->setGeometry(0, 0, width, height);
        view->chart()->setAnimationOptions(QChart::NoAnimation);
        host->show();
        m_views[number] = view;
        m_hosts.push_back(std::move(host));
    }

    bool apply(int number, const CLayoutor_PARAMETERS* rec)
    {
        const auto found = m_views.find(number);
        if (found == m_views.end() || rec->pSafeArray == nullptr)
            return false;
        build(*found->second->chart(), *rec->pSafeArray, rec->nChartType, std::max(1, rec->nLabelSpacing));
        return true;
    }

private:
    static double value(std::string text)
    {
        std::replace(text.begin(), text.end(), ',', '.');
        return std::atof(text.c_str());
    }

    static void build(QChart& chart, const layoutor::StringGrid& grid, int type, int spacing)
    {
        chart.removeAllSeries();
        for (QAbstractAxis* axis : chart.axes()) {
            chart.removeAxis(axis);
            delete axis;
        }
        const int rows = static_cast<int>(grid.rows());
        const int columns = static_cast<int>(grid.columns());
        auto* x = new QCategoryAxis;
        x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
        x->setStartValue(-0.5);
        std::set<QString> used;
        for (int r = 0; r < rows; r += spacing) {
            QString label = QString::fromStdString(grid.at(static_cast<std::size_t>(r), 0));
            while (!used.insert(label).second)
                label += QChar(0x200B);
            x->append(label, std::min(rows, r + spacing) - 0.5);
        }
        x->setRange(-0.5, std::max(1, rows) - 0.5);
        double low = 0.0;
        double high = 0.0;
        for (int r = 0; r < rows; ++r)
            for (int c = 1; c < columns; ++c) {
                const double v = value(grid.at(static_cast<std::size_t>(r), static_cast<std::size_t>(c)));
                low = std::min(low, v);
                high = std::max(high, v);
            }
        auto* y = new QValueAxis;
        y->setRange(low, high > low ? high : low + 1.0);
        y->applyNiceNumbers();
        chart.addAxis(x, Qt::AlignBottom);
        chart.addAxis(y, Qt::AlignLeft);
        const auto attach = [&](QAbstractSeries* series) {
            chart.addSeries(series);
            series->attachAxis(x);
            series->attachAxis(y);
        };
        if (type == 1 || type == 2) {
            auto* bars = new QBarSeries;
            for (int c = 1; c < columns; ++c) {
                auto* set = new QBarSet(QString());
                for (int r = 0; r < rows; ++r)
                    set->append(value(grid.at(static_cast<std::size_t>(r), static_cast<std::size_t>(c))));
                bars->append(set);
            }
            attach(bars);
            return;
        }
        for (int c = 1; c < columns; ++c) {
            auto* line = new QLineSeries;
            QList<QPointF> points;
            for (int r = 0; r < rows; ++r)
                points.append(QPointF(r, value(grid.at(static_cast<std::size_t>(r), static_cast<std::size_t>(c)))));
            line->replace(points);
            attach(line);
        }
    }

    std::vector<std::unique_ptr<QWidget>> m_hosts;
    std::map<int, QChartView*> m_views;
};

template <typename Windows>
void addAllChartWindows(Windows& windows)
{
    for (int number : {2, 3, 4, 5})
        windows.add(number, 800, 400);
    for (int k = 0; k < 5; ++k) {
        for (int base : {100, 200, 300})
            windows.add(base + k, 800, 400);
        for (int s = 0; s < 8; ++s)
            windows.add(400 + 100 * s + k + 1, 800, 400);
    }
}

// Wall and CPU time of this thread (all the windows' work is on it), in milliseconds.
struct Spent {
    double wall = 0.0;
    double cpu = 0.0;
};

double threadCpuMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void timeInto(Spent& spent, const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuMilliseconds();
    work();
    spent.cpu += threadCpuMilliseconds() - cpuStart;
    spent.wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The first and the second hand-over of all eight charts' blocks to 59 new chart windows (the
// time in the windows only), and in the same iteration the same blocks built directly with Qt
// Charts into 59 new chart views: figure and anchor alternate under the same load.
void BM_HandOverToNewChartWindows(benchmark::State& state)
{
    tenYears();
    Spent first, second, direct;
    for (auto _ : state) {
        auto windows = std::make_unique<PlotwerkChartWindows>();
        addAllChartWindows(*windows);
        CChartSet charts;
        Spent* into = &first;
        charts.setHandOver([&](int number, CLayoutor_PARAMETERS* rec) {
            bool applied = false;
            timeInto(*into, [&] { applied = windows->apply(number, rec); });
            return applied;
        });
        charts.SelectedDate = Selected;
        charts.RefreshCharts(true);
        dropReplacedChartItems();
        into = &second;
        charts.RefreshCharts(true);
        dropReplacedChartItems();

        DirectCharts views;
        addAllChartWindows(views);
        CChartSet directSet;
        directSet.setHandOver([&](int number, CLayoutor_PARAMETERS* rec) {
            bool applied = false;
            timeInto(direct, [&] { applied = views.apply(number, rec); });
            return applied;
        });
        directSet.SelectedDate = Selected;
        directSet.RefreshCharts(true);
        dropReplacedChartItems();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["first_ms"] = first.wall / n;
    state.counters["second_ms"] = second.wall / n;
    state.counters["direct_qt_charts_ms"] = direct.wall / n;
    state.counters["first_ratio"] = direct.wall > 0.0 ? first.wall / direct.wall : 0.0;
    // The same in CPU time of the GUI thread, steadier on a loaded machine.
    state.counters["first_cpu_ms"] = first.cpu / n;
    state.counters["second_cpu_ms"] = second.cpu / n;
    state.counters["direct_cpu_ms"] = direct.cpu / n;
    state.counters["first_cpu_ratio"] = direct.cpu > 0.0 ? first.cpu / direct.cpu : 0.0;
}
BENCHMARK(BM_HandOverToNewChartWindows)->Unit(benchmark::kMillisecond)->Iterations(1);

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
