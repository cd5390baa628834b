/*
 * Shows and removes a frame's download box. show builds the window on first use through create,
 * which makes the widgets and calls layOut to size them from the frame's size, and then sets the
 * texts and the caption. close hides the window, schedules its deletion and drops the child
 * pointers. onCancel tells the view's caller about the cancel, then closes both the frame and the
 * box.
 */
#include "CWebpaneDlg1.h"

#include "CKel_Edit1.h"
#include "CWebpaneFrame.h"
#include "CWebpaneView.h"
#include "DownloadAnimation.h"
#include "Webpane.h"

#include "platform/Colour.h"
#include "platform/WindowMessage.h"

#include <QPushButton>

namespace {

// The same grey fills the window background and both text lines.
constexpr int kGrey = 192;

} // namespace

CWebpaneDlg1::CWebpaneDlg1(CWebpaneView* view) : pView(view) {}

CWebpaneDlg1::~CWebpaneDlg1()
{
    close();
}

void CWebpaneDlg1::show(const char* title, const char* line1, const char* line2)
{
    if (!m_window)
        create();
    // A null text or title becomes an empty string.
    m_line1->SET_EDIT_TEXT(line1 ? line1 : "");
    m_line2->SET_EDIT_TEXT(line2 ? line2 : "");
    m_window->setWindowTitle(QString::fromUtf8(title ? title : ""));
    m_window->update();
}

void CWebpaneDlg1::close()
{
    if (m_window) {
        // m_window is cleared before hiding, so hasWindow already reports false. The children go
        // with the window through deleteLater, which is why the raw child pointers are reset
        // below.
        QWidget* window = m_window;
        m_window = nullptr;
        window->hide();
        window->deleteLater();
    }
    m_line1 = m_line2 = nullptr;
    m_cancel = nullptr;
    m_animation = nullptr;
}

void CWebpaneDlg1::create()
{
    // The box's parent is the frame, so it stays with the frame and is destroyed along with it.
    auto* window = new QWidget(pView->pFrameWnd, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                                     | Qt::CustomizeWindowHint);
    window->setWindowTitle(QStringLiteral("Webpane"));
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(kGrey, kGrey, kGrey));
    window->setPalette(palette);
    m_window = window;
    m_line1 = new CKel_Edit1(window);
    m_line2 = new CKel_Edit1(window);
    m_line1->setReadOnly(true);
    m_line2->setReadOnly(true);
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), window);
    QObject::connect(m_cancel, &QPushButton::clicked, this, [this] { onCancel(); });
    m_animation = new DownloadAnimation(QSize(48, 48), window);
    layOut();
    window->show();
    window->raise();
    m_animation->play();
}

void CWebpaneDlg1::layOut()
{
    CWebpaneFrame* frame = pView->pFrameWnd;
    const int W = frame->width();
    const int H = frame->height();
    const QPoint P = frame->mapToGlobal(QPoint(0, 0));
    // Example: a 900 by 600 frame gives a 297 by 252 box placed at frame origin plus (302, 174),
    // which centres it.
    const int w = int(0.33 * W);
    const int h = int(0.42 * H);
    m_window->setGeometry(P.x() + W / 2 - w / 2, P.y() + H / 2 - h / 2, w, h);

    for (CKel_Edit1* line : {m_line1, m_line2}) {
        line->SET_EDIT_GRAPHMODE(1);
        QFont font(QStringLiteral("XdefaultFontX"));
        font.setWeight(QFont::Normal);
        platform::Colour::applyFontHeight(font, 16);
        const int autoSize = 1;
        const unsigned alignment = CKel_Edit1::ALIGN_CENTRE;
        line->SET_EDIT_FONT(&font, &autoSize, &alignment);
        line->SET_EDIT_BKCOLOR(platform::Colour::rgb(kGrey, kGrey, kGrey));
    }
    const int cw = w;
    const int ch = h;
    // The two lines sit at 45% and 60% of the box height, each 7.5% tall. For a box 252 high, that
    // is y 113 and y 151, each 18 pixels tall.
    m_line1->setGeometry(0, int(0.45 * ch), cw, int(0.075 * ch));
    m_line2->setGeometry(0, int(0.60 * ch), cw, int(0.075 * ch));
    const int bw = int(0.35 * cw);
    const int bh = int(0.13 * ch);
    // For a 297 by 252 box, the button is 103 by 32 at y = 126 + 75 = 201, inside the lower
    // quarter.
    m_cancel->setGeometry(cw / 2 - bw / 2, ch / 2 + int(0.6 * (ch / 2)), bw, bh);
    const QSize a = m_animation->sizeHint();
    m_animation->setGeometry(cw / 2 - a.width() / 2, int(0.1 * ch), a.width(), a.height());
}

void CWebpaneDlg1::onCancel()
{
    CWebpaneFrame* frame = pView->pFrameWnd;
    const platform::WindowHandle frameHandle = platform::WindowHandle::of(frame);
    // Both messages are posted, not sent, so the caller learns of the cancel and the frame closes
    // only after this handler returns. The frame handle travels as the message's second parameter.
    platform::postMessage(pView->pParentWnd, WM_WEBPANE_DOWNLOAD_CANCEL, 0, frameHandle.toParam());
    platform::postMessage(frameHandle, platform::WM_CLOSE);
    close();
}
