// The hand-written project as the user sees it: a board with the pages "Ertrag" and
// "Wechselrichter", two yield charts on the first page; then the second page with its panel.
#include "LayoutorCoreFixture.h"
#include "CTafelixTabBar.h"
#include "Tafelix.h"
#include "platform/OverlayWindow.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>

using LayoutorScreenshot = LayoutorCoreFixture<false>;

namespace {

// Fills chart window chartNumber with one value per label. The grid has a row per value and two
// columns, with only column 1 filled; nValueCount comes from labels, so both lists should be the
// same length.
void setChartData(int chartNumber, const char* title, const char* period, const std::vector<std::string>& labels,
                  const std::vector<const char*>& values)
{
    layoutor::StringGrid grid(values.size(), 2);
    for (std::size_t row = 0; row < values.size(); ++row)
        grid.at(row, 1) = values[row];
    CLayoutor_PARAMETERS rec;
    rec.chKurzbezeichnung = title;
    rec.nChartType = 1;
    rec.arrValues = labels;
    rec.nValueCount = static_cast<int>(labels.size());
    rec.arrLabels = {"Anlage"};
    rec.cstrAxisTitleY = "kWh";
    // pSafeArray points at the local grid, which lives only until this function returns.
    rec.pSafeArray = &grid;
    rec.cstrTitle = period;
    rec.cstrValue1 = "kWh";
    rec.cstrValue2 = "Euro";
    rec.nRadioChoice = 1;
    rec.nButtonFlags[16] = 1;
    rec.codtDate = layoutor::DatedValue(2026, 6, 7);
    EXPECT_TRUE(Layoutor_SetPlotwerkWindows(chartNumber, &rec));
}

void save(QWidget& frame, const char* name)
{
    // Grabs the frame as rendered and writes it next to the test executable; a failed save reports
    // the path.
    const QImage image = frame.grab().toImage();
    const QString path = QCoreApplication::applicationDirPath() + "/" + name;
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

} // namespace

TEST_F(LayoutorScreenshot, SampleProject)
{
    writeSampleProject();
    ASSERT_TRUE(openAndShow()) << ::testing::PrintToString(messages());
    setChartData(2, "Ertrag pro Tag", "Juni 2026", {"01.06.", "02.06.", "03.06.", "04.06.", "05.06.", "06.06.", "07.06."},
                 {"31,2", "28,4", "12,9", "35,0", "33,7", "20,1", "26,8"});
    setChartData(3, "Ertrag pro Monat", "2026", {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun"},
                 {"120,5", "210,3", "480,0", "690,2", "840,7", "910,4"});
    // Processes pending events so the new data and the first page are shown before visibility is
    // checked and the image is taken.
    pump();
    EXPECT_TRUE(windowOf("1.1_1").widget()->isVisible());
    EXPECT_TRUE(windowOf("1.1_2").widget()->isVisible());
    EXPECT_FALSE(windowOf("1.2_1").widget()->isVisible());
    save(frame(), "layoutor_project_ertrag.png");

    // The second page: the panel shows, the charts go.
    CTafelixTabBar* tabs = windowOf("1").widget()->findChild<CTafelixTabBar*>();
    ASSERT_NE(tabs, nullptr);
    // Index 1 is the second tab, "Wechselrichter".
    tabs->setCurrentIndex(1);
    // Polls the panel's visibility instead of checking it once, then pumps again before the second
    // grab.
    ASSERT_TRUE(pumpUntil([&] { return windowOf("1.2_1").widget()->isVisible(); }));
    pump();
    EXPECT_FALSE(windowOf("1.1_1").widget()->isVisible());
    save(frame(), "layoutor_project_wechselrichter.png");
}

TEST_F(LayoutorScreenshot, ProgressWindow)
{
    writeSampleProject();
    ASSERT_TRUE(openAndShow());
    app().BeginProgress("Lade User Interface - Bitte warten...");
    app().SetProgress(40);
    pump();
    // With a progress display started and set to 40, its window is visible; EndProgress must hide
    // it again.
    EXPECT_TRUE(app().ProgressWnd()->isVisible());
    save(frame(), "layoutor_progress.png");
    app().EndProgress();
    EXPECT_FALSE(app().ProgressWnd()->isVisible());
}
