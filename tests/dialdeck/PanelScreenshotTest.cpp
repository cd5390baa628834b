#include "PanelFixture.h"

#include "CKel_Edit1.h"
#include "PanelButton.h"
#include "PanelKnob.h"
#include "PanelNumEdit.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>

namespace {

QColor pixelAt(const QImage& image, const QWidget* control, QPoint inControl, const QWidget* root)
{
    return image.pixelColor(control->mapTo(root, inControl));
}

} // namespace

using PanelScreenshot = PanelFixture;

TEST_F(PanelScreenshot, KnobPanelAndButtonPanelAsTheUserSeesThem)
{
    host.resize(800, 400);
    CLayoutor_PARAMETERS knobRec = record(1, "Eingabe", 1, 0, 200);
    knobRec.nArrangement = 2;
    knobRec.nGraficElementNo = 1;
    knobRec.chName = "Wechselrichter 1";
    knobRec.chKurzbezeichnung = "Leistung";
    CLayoutor_PARAMETERS buttonRec = record(2, "Eingabe");
    buttonRec.nArrangement = 2;
    buttonRec.nGraficElementNo = 2;
    buttonRec.chName = "Wechselrichter 2";
    buttonRec.chKurzbezeichnung = "Freigabe";
    CDialdeckDlg* knobPanel = create(knobRec);
    CDialdeckDlg* buttonPanel = create(buttonRec);
    ASSERT_TRUE(knobPanel && buttonPanel);

    CLayoutor_PARAMETERS push;
    push.dValue = 0.6;
    Dialdeck_UpdateValue(knobPanel->handle(), &push);
    Dialdeck_UpdateValue(buttonPanel->handle(), &push);
    ASSERT_TRUE(buttonPanel->Button()->isOn());

    const QImage image = host.grab().toImage();
    const QString path = QCoreApplication::applicationDirPath() + "/dialdeck_panels.png";
    ASSERT_TRUE(image.save(path));

    // Both labels on their red ground, both numeric displays white.
    for (const CDialdeckDlg* panel : {knobPanel, buttonPanel}) {
        const CKel_Edit1* label = panel->Label();
        EXPECT_EQ(pixelAt(image, label, QPoint(4, label->height() / 2), &host), QColor(255, 0, 0));
        const dialdeck::PanelNumEdit* edit = panel->NumEdit();
        EXPECT_EQ(pixelAt(image, edit, QPoint(6, 6), &host), QColor(255, 255, 255));
    }
    EXPECT_EQ(knobPanel->NumEdit()->text().toStdString(), "120,00 kW");
    EXPECT_EQ(buttonPanel->NumEdit()->text().toStdString(), " - Ein");

    // The switch is on: its track is green left of the thumb.
    const dialdeck::PanelButton* button = buttonPanel->Button();
    const QPoint trackLeft(button->width() / 2 - button->height() * 3 / 10, button->height() / 2);
    EXPECT_EQ(pixelAt(image, button, trackLeft, &host), QColor(40, 200, 60));
    // The knob's face is not the dialog's ground at its centre.
    const dialdeck::PanelKnob* knob = knobPanel->Knob();
    EXPECT_NE(pixelAt(image, knob, knob->rect().center(), &host),
              pixelAt(image, knobPanel, QPoint(knobPanel->clientRect().left() + 3, knobPanel->height() - 6), &host));
}

// The panel's caption shows a maximize box beside the close box; a click on it fills the
// parent with the panel, the next brings it back to its tile.
TEST_F(PanelScreenshot, CaptionMaximizeBoxMaximizesAndRestores)
{
    host.resize(800, 400);
    CLayoutor_PARAMETERS rec = record(1, "Anzeige", 1, 0, 200);
    rec.nArrangement = 2;
    rec.nGraficElementNo = 1;
    rec.nTitle = 1;
    rec.chName = "Wechselrichter 1";
    CDialdeckDlg* panel = create(rec);
    ASSERT_NE(panel, nullptr);
    panel->setWindowTitle(QStringLiteral("Leistung Wechselrichter 1"));
    ASSERT_TRUE(panel->windowStyle().hasCaption());
    const QRect box = panel->maximizeBoxRect();
    ASSERT_FALSE(box.isEmpty());
    EXPECT_LT(box.right(), panel->closeBoxRect().left());
    const QRect tile = panel->screenGeometry();
    const QRect parentArea = *platform::OverlayWindow::screenClientRectOf(hostHandle());

    const QImage caption = panel->grab().toImage();
    ASSERT_TRUE(caption.save(QCoreApplication::applicationDirPath() + "/dialdeck_panel_caption.png"));
    // The box is drawn in the face colour, not in the caption's.
    EXPECT_NE(caption.pixelColor(box.left() + 2, box.top() + 2), caption.pixelColor(box.left() - 4, box.top() + 2));

    QTest::mouseClick(panel, Qt::LeftButton, {}, box.center());
    EXPECT_TRUE(panel->IsMaximized());
    EXPECT_EQ(panel->screenGeometry(), parentArea);
    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->maximizeBoxRect().center());
    EXPECT_FALSE(panel->IsMaximized());
    EXPECT_EQ(panel->screenGeometry(), tile);
}
