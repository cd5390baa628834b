// The download box: its layout over the frame, its texts and its cancel button.
#include "BrowserFixture.h"
#include "Screenshot.h"

#include "CKel_Edit1.h"
#include "CWebpaneDlg1.h"
#include "DownloadAnimation.h"

#include <QPushButton>

namespace {

using DownloadBoxTest = BrowserFixture;

TEST_F(DownloadBoxTest, LaidOutOverTheInvisibleDataBrowser)
{
    const platform::WindowHandle frame = makeFrame(6);
    CWebpane_PARAMETERS rec = record();
    Webpane_ShowDownloadBox(frame, &rec);
    CWebpaneDlg1& box = frameOf(frame)->view()->downloadBox();
    ASSERT_TRUE(box.hasWindow());
    QWidget* window = box.window();
    const QSize client = frameOf(frame)->size();
    const int w = int(0.33 * client.width());
    const int h = int(0.42 * client.height());
    EXPECT_EQ(window->size(), QSize(w, h));
    EXPECT_EQ(window->windowTitle(), "Webbrowser 1");
    EXPECT_EQ(box.editLine1()->graphText(), "Download in progress!");
    EXPECT_EQ(box.editLine2()->graphText(), "Please wait...");
    EXPECT_TRUE(box.editLine1()->isGraphMode());
    EXPECT_EQ(box.editLine1()->alignment(), CKel_Edit1::ALIGN_CENTRE);
    EXPECT_EQ(box.editLine1()->backgroundColour(), platform::Colour::rgb(192, 192, 192));
    EXPECT_EQ(box.editLine1()->geometry(), QRect(0, int(0.45 * h), w, int(0.075 * h)));
    EXPECT_EQ(box.editLine2()->geometry(), QRect(0, int(0.60 * h), w, int(0.075 * h)));
    const int bw = int(0.35 * w);
    // The button is centred with integer halves and starts 60% of the way into the lower half.
    // With w = 330 and h = 294: bw = int(115.5) = 115, x = 165 - 57 = 108, y = 147 + int(88.2) =
    // 235, height int(38.22) = 38.
    EXPECT_EQ(box.btnCancel()->geometry(), QRect(w / 2 - bw / 2, h / 2 + int(0.6 * (h / 2)), bw, int(0.13 * h)));
    EXPECT_EQ(box.btnCancel()->text(), "Abbrechen");
    EXPECT_TRUE(box.animDownload()->isPlaying());
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(192, 192, 192));
}

// A show while the box already has a window reuses the same widget and only sets the caption and
// both text lines from the record.
TEST_F(DownloadBoxTest, ASecondShowOnlyReplacesTextsAndCaption)
{
    const platform::WindowHandle frame = makeFrame(6);
    CWebpane_PARAMETERS rec = record();
    Webpane_ShowDownloadBox(frame, &rec);
    CWebpaneDlg1& box = frameOf(frame)->view()->downloadBox();
    QWidget* first = box.window();
    rec.pszTitle = "Sonnwacht";
    rec.pszBoxText1 = "Tagesertrag wird aktualisiert.";
    rec.pszBoxText2 = "Bitte warten...";
    Webpane_ShowDownloadBox(frame, &rec);
    EXPECT_EQ(box.window(), first);
    EXPECT_EQ(first->windowTitle(), "Sonnwacht");
    EXPECT_EQ(box.editLine1()->graphText(), "Tagesertrag wird aktualisiert.");
    EXPECT_EQ(box.editLine2()->graphText(), "Bitte warten...");

    // Closing drops the window, so hasWindow() turns false, and a later show builds a new one.
    Webpane_CloseDownloadBox(frame, &rec);
    EXPECT_FALSE(box.hasWindow());
    Webpane_CloseDownloadBox(frame, &rec); // without a window nothing happens
    Webpane_ShowDownloadBox(frame, &rec);
    EXPECT_TRUE(box.hasWindow());
}

// The cancel button reports to the caller with wParam 0 and the frame's handle in lParam, and the
// frame is then closed. Both steps are polled with waitFor rather than checked at once.
TEST_F(DownloadBoxTest, CancelTellsTheCallerAndClosesTheFrame)
{
    const platform::WindowHandle frame = makeFrame(6);
    CWebpane_PARAMETERS rec = record();
    Webpane_ShowDownloadBox(frame, &rec);
    frameOf(frame)->view()->downloadBox().btnCancel()->click();
    // The count must be exactly one, so a single click sends one message.
    ASSERT_TRUE(waitFor([&] { return count(WM_WEBPANE_DOWNLOAD_CANCEL) == 1; }));
    const Received* cancel = first(WM_WEBPANE_DOWNLOAD_CANCEL);
    EXPECT_EQ(cancel->message.wParam, 0);
    EXPECT_EQ(cancel->message.lParam, frame.toParam());
    EXPECT_TRUE(waitFor([&] { return Webpane_CheckBrowserFrame(frame, &rec) == 0; }));
}

TEST_F(DownloadBoxTest, Screenshot)
{
    const platform::WindowHandle frame = makeFrame(5, {0, 0, 1000, 700});
    CWebpane_PARAMETERS rec = record();
    rec.pszTitle = "Sonnwacht";
    rec.pszBoxText1 = "Tagesertrag wird aktualisiert.";
    rec.pszBoxText2 = "Bitte warten...";
    Webpane_ShowDownloadBox(frame, &rec);
    QWidget* window = frameOf(frame)->view()->downloadBox().window();
    // The event loop runs for 300 ms before the grab, so the image is taken after the box has had
    // time to paint.
    settle(300);
    EXPECT_TRUE(saveScreenshot(window->grab().toImage(), "webpane-download-box.png"));
}

} // namespace
