#pragma once
// A host window with an owner that records the chart commands, and chart windows made
// through the library's exports.

#include "CPlotwerkDlg.h"
#include "Plotwerk.h"

#include "platform/MessageMap.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

class ChartWindowFixture : public ::testing::Test {
public:
    using Posted = std::vector<std::pair<platform::WParam, platform::LParam>>;

protected:
    void SetUp() override
    {
        m_host = std::make_unique<QWidget>();
        m_host->resize(1000, 500);
        m_host->show();
        m_owner = std::make_unique<QObject>();
        auto* map = new platform::MessageMap(m_owner.get());
        map->on(WM_PLOTWERK_COMMAND, [this](platform::WParam w, platform::LParam l) { m_posted.emplace_back(w, l); });
    }

    void TearDown() override
    {
        Plotwerk_DestroyAllWindows(0);
        QCoreApplication::processEvents();
        m_host.reset();
        QCoreApplication::processEvents();
    }

    // A record that fills the host with one frameless chart, as the manager gives it.
    CLayoutor_PARAMETERS chartRecord(int parameterId = 4) const
    {
        CLayoutor_PARAMETERS rec;
        rec.pOwnerWnd = platform::WindowHandle::of(m_owner.get());
        rec.nParameterID = parameterId;
        rec.nArrangement = 1;
        rec.nGraficElementNo = 1;
        rec.nVisible = 1;
        rec.nTitle = 0;
        rec.nFrame = 0;
        return rec;
    }

    CPlotwerkDlg* createChart(CLayoutor_PARAMETERS rec)
    {
        const platform::WindowHandle handle = Plotwerk_CreateWindow(platform::WindowHandle::of(m_host.get()), &rec);
        return handle.as<CPlotwerkDlg>();
    }

    // A chart that is shown, as after the manager's init complete.
    CPlotwerkDlg* createShownChart(CLayoutor_PARAMETERS rec)
    {
        CPlotwerkDlg* chart = createChart(std::move(rec));
        Plotwerk_SetInitComplete();
        QCoreApplication::processEvents();
        return chart;
    }

    Posted takePosted()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return std::exchange(m_posted, {});
    }

    QWidget& host() { return *m_host; }

private:
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<QObject> m_owner;
    Posted m_posted;
};
