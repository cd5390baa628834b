// Layoutor in debug mode ("Spy.txt" in the working folder at the initialisation): cursor
// requests, closing the frame, and the re-tiling on a view resize as without it.
#include "CKel_Cursor1.h"
#include "LayoutorCoreFixture.h"
#include "platform/OverlayWindow.h"

#include <QCursor>
#include <QGuiApplication>

using platform::WindowHandle;

namespace {

using LayoutorSpy = LayoutorCoreFixture<true>;

// The shape of Layoutor's cursor; nullopt while the normal cursor shows.
std::optional<Qt::CursorShape> cursorShape()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? std::optional<Qt::CursorShape>(cursor->shape()) : std::nullopt;
}

bool requestCursor(int type)
{
    CLayoutor_PARAMETERS rec;
    rec.nCursorType = type;
    return Layoutor_SetSystemCursor(&rec);
}

} // namespace

TEST_F(LayoutorSpy, CursorRequestsReplaceEachOtherAndSurviveProgress)
{
    ASSERT_FALSE(app().HookNotStarted());
    const struct {
        std::vector<int> requests;
        std::optional<Qt::CursorShape> shape;
    } cases[] = {
        {{4, 2}, Qt::WaitCursor},
        {{2, 1}, std::nullopt},
        {{4, 13}, std::nullopt},
        {{5}, Qt::IBeamCursor},
        {{12, 0}, std::nullopt},
    };
    for (const auto& c : cases) {
        for (int type : c.requests)
            EXPECT_TRUE(requestCursor(type));
        EXPECT_EQ(cursorShape(), c.shape) << ::testing::PrintToString(c.requests);
    }

    // A progress display shows the wait cursor above the request and gives it back.
    ASSERT_TRUE(requestCursor(4));
    app().BeginProgress("Lade User Interface - Bitte warten...");
    EXPECT_EQ(cursorShape(), Qt::WaitCursor);
    app().EndProgress();
    EXPECT_EQ(cursorShape(), Qt::CrossCursor);
    EXPECT_TRUE(requestCursor(1));
    EXPECT_EQ(cursorShape(), std::nullopt);
    EXPECT_EQ(app().Cursor()->objectName().toStdString(), "CurWnd");
}

TEST_F(LayoutorSpy, AViewResizeReTilesTheCharts)
{
    writeSampleProject();
    ASSERT_TRUE(openAndShow());
    auto* chart = platform::OverlayWindow::fromHandle(windowOf("1.1_2"));
    ASSERT_NE(chart, nullptr);
    const QRect before = chart->screenGeometry();
    view().resize(700, 400);
    pump();
    EXPECT_LT(chart->screenGeometry().width(), before.width());
    EXPECT_LT(chart->screenGeometry().left(), before.left());
}

// The project is closed before the frame's own close handler runs.
TEST_F(LayoutorSpy, ClosingTheFrameClosesTheProjectFirst)
{
    writeSampleProject();
    ASSERT_TRUE(openAndShow());
    host().frameCloseSeen = false;
    EXPECT_TRUE(frame().close());
    pump();
    EXPECT_TRUE(host().frameCloseSeen);
    EXPECT_EQ(host().elementsAtFrameClose, 0u);
    EXPECT_TRUE(everyListEmpty());
    frame().show();
}
