/*
 * Renders the year, month, day and interval charts into real chart windows over a project with
 * written yield and logger files. It checks each window's title and category count and saves a
 * screenshot of each window. SetUp writes the files. The test then routes the chart set's
 * hand-over into PlotwerkChartWindows, so blocks go to the windows rather than to the fixture's
 * record.
 */
#include "ChartTest.h"
#include "PlotwerkChartWindows.h"
#include "YieldFixture.h"

#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "CPlotwerkChartControl.h"
#include "CPlotwerkDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

using platform::DateTime;

namespace {

// Five inverters, 300-second interval, yields from 14 March 2005 to Today, 20 June 2008; the
// charts show 17 May 2008. Only the files the charts read are written.
class ChartScreenshot : public ChartTest {
protected:
    void SetUp() override
    {
        open(5, 300, DateTime(2008, 6, 20, 15, 30), DateTime(2005, 3, 14));
        CProjectParameters& project = SonnwachtContext::project();
        project.Verguetung = 0.5453;
        project.Leistung_PV_kWp = 19.5;
        // Only the date part, so the predicate's day == today compares whole days rather than
        // 15:30.
        const DateTime today = SonnwachtContext::today().date();
        YieldFixture::writeYieldFiles(project.DateFirstErtragfiles, today, [&](const DateTime& day) {
            // A day is the last of its month when the next day is a 1st, e.g. 28 February 2007
            // followed by 1 March.
            const bool lastOfMonth = day.addDays(1).day() == 1;
            const bool shownMonth = day.year() == 2008 && day.month() == 5;
            return lastOfMonth || shownMonth || day == today;
        });
        // The logger data behind the interval chart of the shown day.
        ASSERT_TRUE(YieldFixture::writeLoggerDay(DateTime(2008, 5, 17)));
    }

    static void save(QWidget& host, const char* name)
    {
        // Deferred deletes and pending events are flushed first, so the grab sees the windows as
        // they stand after the refresh.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        const QString folder = QStringLiteral(SW_BUILD_DIR "/screenshots");
        // mkpath creates the folder if absent and succeeds if it already exists.
        QDir().mkpath(folder);
        ASSERT_TRUE(host.grab().toImage().save(folder + "/" + name));
    }
};

} // namespace

TEST_F(ChartScreenshot, YearMonthDayAndIntervalChart)
{
    PlotwerkChartWindows windows;
    for (int number : {4, 200, 2, 1100})
        windows.add(number);
    // Replaces the recording hand-over from open, so take() would find nothing here.
    m_charts->setHandOver([&](int number, CLayoutor_PARAMETERS* rec) { return windows.apply(number, rec); });
    m_charts->SelectedDate = DateTime(2008, 5, 17, 9, 0);
    m_charts->RefreshCharts(true);

    struct Shot {
        int number;
        const char* file;
        const char* title;
        int categories;
    };
    // Categories: 11 years, 12 months, the 31 days of May, and 216 rows at the 300-second
    // interval.
    const Shot shots[] = {
        {4, "yield_chart_year.png", "Ertrag PV-Anlage [ kWh ]", 11},
        {200, "yield_chart_month.png", "Ertrag Wechselrichter - 2008 [ kWh ]", 12},
        {2, "yield_chart_day.png", "Ertrag PV-Anlage - Mai 2008 [ kWh ]", 31},
        {1100, "yield_chart_interval.png", "Ertrag Wechselrichter - 17. Mai 2008 [ kWh ]", 216},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.file);
        CPlotwerkDlg* window = windows.window(shot.number);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle().toStdString(), shot.title);
        const CPlotwerkChartData& data = window->ChartControl().chartData();
        EXPECT_EQ(data.categoryCount(), shot.categories);
        save(windows.host(shot.number), shot.file);
    }
    // The interval chart labels one row in twelve: the hours from 05:00.
    EXPECT_EQ(windows.window(1100)->ChartControl().labelSpacing(), 12);
    // 3600 s / 300 s = 12 rows per hour, so the spacing matches one label per hour.
    EXPECT_EQ(windows.window(1100)->ChartControl().chartData().axisLabels(12).front().text.toStdString(), " 05:00");
}
