#pragma once
// The yield charts of the program: the eight chart objects and their shared state (display
// mode, selected date), the rebuild of all charts, the dispatch of the chart windows' commands
// and the check of a picked date. Lives on the GUI thread; RefreshCharts may be called from the
// worker thread and then runs on the GUI thread while the worker waits.
//
// Usage:
//   CChartSet charts;
//   charts.setView(viewHandle);                                  // pParent of every block
//   charts.setHandOver(&Layoutor_SetPlotwerkWindows);            // where blocks go
//   charts.setJobRunning([&] { return jobBusy; });               // commands wait for no job
//   charts.RefreshCharts(true);                                  // after opening a project
//   map.on(WM_PLOTWERK_COMMAND, [&](WParam w, LParam l) { charts.OnPlotwerkCommand(int(w), int(l)); });

#include "sonnwacht/charts/CChartFileCache.h"

#include "platform/DateTime.h"
#include "platform/WindowHandle.h"

#include <functional>
#include <memory>

class CLayoutor_PARAMETERS;
class CChartObject;
class CChart_PlantPerYear;
class CChart_PlantPerYearKWp;
class CChart_WrPerYear;
class CChart_PlantPerMonth;
class CChart_WrPerMonth;
class CChart_PlantPerDay;
class CChart_WrPerDay;
class CChart_WrPerInterval;

class CChartSet {
public:
    // (chart number, block): applies the block to every chart window with that Parameter-ID.
    using HandOver = std::function<bool(int, CLayoutor_PARAMETERS*)>;

    // SelectedDate and PreviousSelectedDate start at the platform clock's now.
    CChartSet();
    ~CChartSet();
    CChartSet(const CChartSet&) = delete;
    CChartSet& operator=(const CChartSet&) = delete;

    void setHandOver(HandOver handOver) { m_handOver = std::move(handOver); }
    void setView(platform::WindowHandle view) { m_view = view; }
    platform::WindowHandle view() const { return m_view; }
    // While it answers true, chart commands are ignored. Unset: never.
    void setJobRunning(std::function<bool()> isJobRunning) { m_isJobRunning = std::move(isJobRunning); }
    bool isJobRunning() const { return m_isJobRunning && m_isJobRunning(); }

    // Rebuilds all charts; reset runs every object's set-up again (after a project was opened
    // or its settings or yield files changed). From a worker thread it runs on the GUI thread.
    void RefreshCharts(bool reset);
    // A chart window's command (code 1-10 or a picked date as minus the days since 1700-01-01)
    // with its chart number, or CHART_CMD_SYNC from a chart object. Result 0.
    long OnPlotwerkCommand(int code, int chartNumber);
    // True when a picked date may be shown; otherwise says why in a message box.
    bool CheckSelectedDate(const platform::DateTime& picked) const;

    // 1 kWh, 2 money.
    int DisplayMode = 1;
    platform::DateTime SelectedDate;
    platform::DateTime PreviousSelectedDate;

    // For the chart objects.
    void handOver(int chartNumber, CLayoutor_PARAMETERS* block) const;
    CChartFileCache& files() { return m_files; }
    // Files read so far by all charts.
    std::size_t fileReads() const { return m_files.reads(); }

    CChart_PlantPerDay& plantPerDay() { return *m_plantPerDay; }
    CChart_WrPerDay& wrPerDay() { return *m_wrPerDay; }
    CChart_PlantPerMonth& plantPerMonth() { return *m_plantPerMonth; }
    CChart_WrPerMonth& wrPerMonth() { return *m_wrPerMonth; }
    CChart_PlantPerYear& plantPerYear() { return *m_plantPerYear; }
    CChart_WrPerYear& wrPerYear() { return *m_wrPerYear; }
    CChart_PlantPerYearKWp& plantPerYearKWp() { return *m_plantPerYearKWp; }
    CChart_WrPerInterval& wrPerInterval() { return *m_wrPerInterval; }

private:
    void refreshOnGuiThread(bool reset);
    void chooseDisplayMode(int code, int chartNumber);
    void keepInStep(int chartNumber);
    void followMonthCharts(int chartNumber, bool sameYear);
    void followDayCharts(int chartNumber, bool sameMonth);
    CChartObject* ownerOf(int chartNumber);

    HandOver m_handOver;
    platform::WindowHandle m_view;
    std::function<bool()> m_isJobRunning;
    CChartFileCache m_files;

    std::unique_ptr<CChart_PlantPerDay> m_plantPerDay;
    std::unique_ptr<CChart_WrPerDay> m_wrPerDay;
    std::unique_ptr<CChart_PlantPerMonth> m_plantPerMonth;
    std::unique_ptr<CChart_WrPerMonth> m_wrPerMonth;
    std::unique_ptr<CChart_PlantPerYear> m_plantPerYear;
    std::unique_ptr<CChart_WrPerYear> m_wrPerYear;
    std::unique_ptr<CChart_PlantPerYearKWp> m_plantPerYearKWp;
    std::unique_ptr<CChart_WrPerInterval> m_wrPerInterval;
};
