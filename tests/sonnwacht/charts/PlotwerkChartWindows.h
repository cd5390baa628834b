#pragma once
// Real chart windows for the yield charts, each filling a host window of its own, and the
// hand-over that the user-interface manager makes: a block goes to every window carrying its
// chart number, each window receiving the same array.

#include "CLayoutor_PARAMETERS.h"

#include <QObject>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

class CPlotwerkDlg;

class PlotwerkChartWindows {
public:
    PlotwerkChartWindows();
    ~PlotwerkChartWindows();

    // A shown chart window with the chart number in a host of the given size.
    CPlotwerkDlg* add(int chartNumber, int width = 1200, int height = 540);
    // Applies the block to the windows with the chart number; true when there was one.
    bool apply(int chartNumber, CLayoutor_PARAMETERS* rec);
    QWidget& host(int chartNumber) { return *m_hosts.at(chartNumber); }
    CPlotwerkDlg* window(int chartNumber) { return m_windows.at(chartNumber); }

private:
    QObject m_owner; // receives the chart commands, which nobody reads here
    std::map<int, std::unique_ptr<QWidget>> m_hosts;
    std::map<int, CPlotwerkDlg*> m_windows;
};
