// The graphic edit field: font size from its height, shrinking, alignment, and the edit cycle.
#include "CKel_Edit1.h"

#include "platform/MessageMap.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Background and text colours the tests look for among the painted pixels. Each differs from the
// field's default red background and zero text colour.
constexpr platform::ColorRef kGreen = platform::Colour::rgb(0, 160, 0);
constexpr platform::ColorRef kBlue = platform::Colour::rgb(0, 0, 200);

// A shown parent window holding the field, recording what the field posts to it.
class EditFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The parent owns the field, the sibling and the message map through Qt parent links, so
        // destroying m_parent frees them all.
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(400, 100);
        m_edit = new CKel_Edit1(m_parent.get());
        // The sibling is there to take focus away from the field, which ends editing.
        m_sibling = new QLineEdit(m_parent.get());
        m_sibling->setGeometry(0, 60, 100, 20);
        auto* map = new platform::MessageMap(m_parent.get());
        // Each WM_KEL_EDIT_NOTIFY the field posts to its parent is stored as a (wParam, lParam)
        // pair for takePosted.
        map->on(WM_KEL_EDIT_NOTIFY, [this](platform::WParam w, platform::LParam l) { m_posted.emplace_back(w, l); });
        // The parent is shown so that the field can take focus and be painted.
        m_parent->show();
    }

    // The field in graph mode on a green background with black text.
    void graphField(const QRect& geometry, const char* text)
    {
        m_edit->setGeometry(geometry);
        // Graph mode comes first because the setters below are ignored outside it, as
        // SettersActInGraphModeOnly checks.
        m_edit->SET_EDIT_GRAPHMODE(1);
        m_edit->SET_EDIT_TEXT(text);
        m_edit->SET_EDIT_BKCOLOR(kGreen);
    }

    // Rendering through grab runs the paint code, which is where the font height is set; tests
    // call it before reading fontHeight.
    QImage paint() { return m_edit->grab().toImage(); }

    std::vector<std::pair<platform::WParam, platform::LParam>> takePosted()
    {
        // Notifications are posted, not sent, so they arrive only once the queued events are
        // delivered. exchange then empties the list for the next check.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return std::exchange(m_posted, {});
    }

    std::unique_ptr<QWidget> m_parent;
    CKel_Edit1* m_edit = nullptr;
    QLineEdit* m_sibling = nullptr;
    std::vector<std::pair<platform::WParam, platform::LParam>> m_posted;
};

// Leftmost and rightmost column holding a pixel that is not the background.
std::pair<int, int> textColumns(const QImage& image, const QColor& background)
{
    // Because left starts at the width and right at -1, an image of background only returns
    // {width, -1}.
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

} // namespace

TEST_F(EditFieldTest, FontHeightFollowsTheFieldHeight)
{
    struct Case { int height; int autoSize; int fontHeight; };
    // With autoSize 1 the font height is negative and follows the field height: 20 gives -16, 10
    // gives -8 and 40 gives -33. With 0 it stays at 16 for a 30-pixel field.
    for (const Case& c : {Case{20, 1, -16}, Case{10, 1, -8}, Case{40, 1, -33}, Case{30, 0, 16}}) {
        graphField(QRect(0, 0, 300, c.height), "Ab");
        m_edit->SET_EDIT_FONT(nullptr, &c.autoSize, nullptr);
        paint();
        EXPECT_EQ(m_edit->fontHeight(), c.fontHeight) << "height " << c.height;
    }
}

TEST_F(EditFieldTest, TooLongTextShrinksUntilItFits)
{
    graphField(QRect(0, 0, 80, 20), "Ein viel zu langer Text");
    const QImage image = paint();
    const int height = m_edit->fontHeight();
    EXPECT_GT(height, 0);
    // 16 is what a 20-pixel field gets for short text; the long text forces the height lower.
    EXPECT_LT(height, 16);
    // The largest cell height that fits: one more would not.
    const auto fits = [](int cellHeight) {
        QFont font("Arial");
        platform::Colour::applyFontHeight(font, cellHeight);
        const QFontMetrics metrics(font);
        return metrics.horizontalAdvance("Ein viel zu langer Text") <= 80 && metrics.height() <= 20;
    };
    // Together the two checks make height the largest cell height whose text is at most 80 pixels
    // wide and 20 high.
    EXPECT_TRUE(fits(height));
    EXPECT_FALSE(fits(height + 1));
    EXPECT_GE(textColumns(image, platform::Colour::toQColor(kGreen)).first, 0);
}

TEST_F(EditFieldTest, FieldTooSmallPaintsOnlyItsBackground)
{
    // A one-pixel height or width leaves no font height that fits, so fontHeight is 0 and nothing
    // but the background is drawn.
    for (const QRect& geometry : {QRect(0, 0, 200, 1), QRect(0, 0, 1, 20)}) {
        graphField(geometry, "WWW");
        const QImage image = paint();
        EXPECT_EQ(m_edit->fontHeight(), 0);
        const auto [left, right] = textColumns(image, platform::Colour::toQColor(kGreen));
        EXPECT_EQ(right, -1) << "text drawn at " << left;
    }
}

TEST_F(EditFieldTest, AlignmentPlacesTheText)
{
    struct Case { unsigned code; unsigned after; const char* where; };
    // Codes 0, 2 and 6 are kept and 4 is stored as 6. Left text must start within 3 pixels of the
    // left edge, right text must end at 295 or later, and centred text must have its middle within
    // 3 pixels of 150.
    for (const Case& c : {Case{0, 0, "left"}, Case{2, 2, "right"}, Case{6, 6, "centre"}, Case{4, 6, "centre"}}) {
        graphField(QRect(0, 0, 300, 20), "Mitte");
        m_edit->SET_EDIT_FONT(nullptr, nullptr, &c.code);
        const QImage image = paint();
        EXPECT_EQ(m_edit->alignment(), c.after);
        const auto [left, right] = textColumns(image, platform::Colour::toQColor(kGreen));
        ASSERT_GE(right, 0);
        const std::string where = c.where;
        if (where == "left")
            EXPECT_LE(left, 3);
        else if (where == "right")
            EXPECT_GE(right, 295);
        else
            EXPECT_NEAR((left + right) / 2.0, 150.0, 3.0) << "code " << c.code;
    }
}

TEST_F(EditFieldTest, SettersActInGraphModeOnly)
{
    // These calls come before graph mode, so each of them is ignored and the defaults checked
    // below remain.
    m_edit->SET_EDIT_BKCOLOR(kGreen);
    m_edit->SET_EDIT_TEXTCOL(kBlue);
    m_edit->SET_EDIT_TEXT("nicht");
    const unsigned right = 2;
    m_edit->SET_EDIT_FONT(nullptr, nullptr, &right);
    m_edit->SET_EDIT_EDITMODE();
    EXPECT_EQ(m_edit->backgroundColour(), platform::Colour::rgb(255, 0, 0));
    EXPECT_EQ(m_edit->textColour(), 0u);
    EXPECT_EQ(m_edit->graphText(), "default text");
    EXPECT_EQ(m_edit->alignment(), 6u);
    EXPECT_FALSE(m_edit->isEditMode());

    // Entering graph mode puts the graph text in the line edit, disables it and lets mouse events
    // pass through.
    m_edit->SET_EDIT_GRAPHMODE(1);
    EXPECT_EQ(m_edit->text(), "default text");
    EXPECT_FALSE(m_edit->isEnabled());
    EXPECT_TRUE(m_edit->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(EditFieldTest, GraphModeTwiceKeepsEditingAllowed)
{
    m_edit->SET_EDIT_GRAPHMODE(1);
    m_edit->SET_EDIT_GRAPHMODE(1);
    EXPECT_TRUE(m_edit->isEditingAllowed());

    // A field that is disabled before graph mode does not switch to edit mode.
    CKel_Edit1 disabled;
    disabled.setEnabled(false);
    disabled.SET_EDIT_GRAPHMODE(1);
    disabled.SET_EDIT_EDITMODE();
    EXPECT_FALSE(disabled.isEditMode());
    EXPECT_TRUE(disabled.isGraphMode());
}

TEST_F(EditFieldTest, EditCycleTakesTheTypedTextAndNotifiesTheParentOnce)
{
    // Keyboard focus, and with it the edit cycle, needs an active window.
    QApplication::setActiveWindow(m_parent.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_parent.get()));
    graphField(QRect(10, 10, 200, 30), "alt");
    m_edit->SET_EDIT_TEXTCOL(kBlue);
    paint();

    m_edit->SET_EDIT_EDITMODE();
    EXPECT_TRUE(m_edit->isEditMode());
    EXPECT_FALSE(m_edit->isGraphMode());
    EXPECT_TRUE(m_edit->isEnabled());
    EXPECT_TRUE(m_edit->hasFocus());
    m_edit->selectAll();
    QTest::keyClicks(m_edit, "neu");
    EXPECT_EQ(m_edit->text(), "neu");

    // Losing focus to the sibling ends editing: the field goes back to graph mode with the typed
    // text and its colours.
    m_sibling->setFocus();
    EXPECT_TRUE(m_edit->isGraphMode());
    EXPECT_EQ(m_edit->graphText(), "neu");
    EXPECT_EQ(m_edit->backgroundColour(), kGreen);
    EXPECT_EQ(m_edit->textColour(), kBlue);

    const QImage image = paint();
    // Painting twice still posts just one notification, carrying 110 and 100.
    paint();
    EXPECT_EQ(takePosted(), (std::vector<std::pair<platform::WParam, platform::LParam>>{{110, 100}}));
    EXPECT_FALSE(m_edit->isEditMode());
    EXPECT_EQ(image.pixelColor(1, 1), platform::Colour::toQColor(kGreen));
    // Counts the pixels in exactly the text colour; more than 10 shows that the typed text was
    // drawn in blue.
    int textPixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            textPixels += image.pixelColor(x, y) == platform::Colour::toQColor(kBlue) ? 1 : 0;
    EXPECT_GT(textPixels, 10);
    // The image is saved to the build folder so it can be looked at by eye.
    image.save(QDir(QStringLiteral(SW_BUILD_DIR)).filePath(QStringLiteral("kel_edit_after_edit.png")));
}
