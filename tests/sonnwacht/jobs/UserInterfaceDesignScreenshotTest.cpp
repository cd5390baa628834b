// A new project of 23 inverters at 10 per chart (three chart pages) with the test-data
// generator's days: job 5 lays the display out, the project is reopened with its windows, the
// charts get their data, and the register "Tageswerte" is shown and saved as a picture.
#include "UserInterfaceDesignFixture.h"

#include "CTafelixTabBar.h"
#include "DemoProject.h"

#include "sonnwacht/charts/CChartSet.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "platform/Clock.h"

#include <QImage>
#include <QPixmap>
#include <QTabBar>

namespace {

// The board's own tab bar.
CTafelixTabBar* tabsOf(const std::string& objektId)
{
    platform::WindowHandle h;
    CLayoutorApp::instance().FindWindowByObjektID(h, objektId);
    return h.widget() ? h.widget()->findChild<CTafelixTabBar*>() : nullptr;
}

bool visible(const std::string& objektId)
{
    platform::WindowHandle h;
    CLayoutorApp::instance().FindWindowByObjektID(h, objektId);
    return h.widget() && h.widget()->isVisible();
}

} // namespace

class UserInterfaceDesignScreenshot : public UserInterfaceDesignFixture {
protected:
    void TearDown() override
    {
        UserInterfaceDesignFixture::TearDown();
        SonnwachtContext::project() = CProjectParameters();
        platform::Clock::clearFixed();
    }
};

TEST_F(UserInterfaceDesignScreenshot, TageswerteOfThreeChartPages)
{
    platform::Clock::setFixed(platform::DateTime(2006, 1, 9, 12, 0, 0));
    SonnwachtContext::takeToday();
    // The demo project with its 40 days, made as a new project is made, then at 10 per chart.
    m_data = m_dir.path().toStdString() + "/Demo";
    ASSERT_FALSE(DemoProject::CreateWithData(m_data).empty());
    CProjectParameters& project = SonnwachtContext::project();
    project = DemoProject::Record();
    project.RowsPerChart = 10;
    project.SetPaths();
    ASSERT_EQ(project.ChartCount, 3);
    ASSERT_EQ(project.ProjectPath, projectPathOf(DemoProject::Name));

    m_projectName = DemoProject::Name;
    m_settleBeforeReopen = false;  // the clock stands in 2006
    ASSERT_TRUE(runJob(project.ChartCount));
    EXPECT_TRUE(m_result);
    ASSERT_TRUE(m_reopened) << ::testing::PrintToString(messages());
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    ASSERT_TRUE(pumpUntil([] { return Layoutor_GetUserInterfaceState() == 1; }));

    CChartSet charts;
    charts.setView(platform::WindowHandle::of(layoutorTestHost(false).view));
    charts.setHandOver(&Layoutor_SetPlotwerkWindows);
    charts.SelectedDate = platform::DateTime(2006, 1, 9, 12, 0, 0);
    charts.RefreshCharts(true);

    // The root board's seventh register: "Tageswerte", on it the quantity "Spannung DC" with
    // its first chart page.
    CTafelixTabBar* root = tabsOf("1");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->count(), 7);
    EXPECT_EQ(root->tabText(6).toStdString(), "Tageswerte");
    root->setCurrentIndex(6);
    ASSERT_TRUE(pumpUntil([] { return visible("1.7_1"); }));
    CTafelixTabBar* quantities = tabsOf("1.7_1");
    ASSERT_NE(quantities, nullptr);
    ASSERT_EQ(quantities->count(), 8);
    EXPECT_EQ(quantities->tabText(0).toStdString(), "Spannung DC");
    EXPECT_EQ(quantities->tabText(7).toStdString(), "Ertrag");
    ASSERT_TRUE(pumpUntil([] { return visible("1.7.1.1.1.1_1"); }));
    pump();

    QWidget* frame = layoutorTestHost(false).frame;
    const QImage image = frame->grab().toImage();
    const QString path = QCoreApplication::applicationDirPath() + "/job5_tageswerte.png";
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}
