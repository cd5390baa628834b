/*
 * Test helper for real chart windows. Each window is created inside its own shown host widget and
 * kept under its chart number. apply() finds that window again and hands it a parameter block. The
 * destructor destroys all chart windows before the hosts, with Qt events processed after each
 * step.
 */
#include "PlotwerkChartWindows.h"

#include "CPlotwerkDlg.h"
#include "Plotwerk.h"

#include <QCoreApplication>

PlotwerkChartWindows::PlotwerkChartWindows() = default;

PlotwerkChartWindows::~PlotwerkChartWindows()
{
    // Windows go first, while their host widgets still exist; the events run afterwards handle
    // what their destruction queued.
    Plotwerk_DestroyAllWindows(0);
    QCoreApplication::processEvents();
    m_hosts.clear();
    QCoreApplication::processEvents();
}

CPlotwerkDlg* PlotwerkChartWindows::add(int chartNumber, int width, int height)
{
    auto host = std::make_unique<QWidget>();
    host->resize(width, height);
    host->show();
    CLayoutor_PARAMETERS rec;
    rec.pOwnerWnd = platform::WindowHandle::of(&m_owner);
    rec.nParameterID = chartNumber;
    rec.nArrangement = 1;
    rec.nGraficElementNo = 1;
    rec.nVisible = 1;
    rec.nTitle = 0;
    rec.nFrame = 0;
    // A visible window without title or frame, owned by m_owner and placed as a child of the host.
    const platform::WindowHandle handle = Plotwerk_CreateWindow(platform::WindowHandle::of(host.get()), &rec);
    CPlotwerkDlg* window = handle.as<CPlotwerkDlg>();
    m_hosts[chartNumber] = std::move(host);
    m_windows[chartNumber] = window;
    Plotwerk_SetInitComplete();
    QCoreApplication::processEvents();
    return window;
}

bool PlotwerkChartWindows::apply(int chartNumber, CLayoutor_PARAMETERS* rec)
{
    const auto found = m_windows.find(chartNumber);
    if (found == m_windows.end() || found->second == nullptr)
        return false;
    Plotwerk_SetSingleWindow(found->second->handle(), rec);
    return true;
}
