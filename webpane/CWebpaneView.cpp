/*
 * Connects the page engine's signals to the frame and to the flags the command queue waits on.
 * Navigation start clears bPageReady and starts the frame's animation; completion or stop sets it
 * and notifies the queue. An error sets bCancelQueue and tells the parent window.
 */
#include "CWebpaneView.h"

#include "CWebpaneDlg1.h"
#include "CWebpaneFrame.h"
#include "Webpane.h"

#include "platform/Trace.h"
#include "platform/WindowMessage.h"

#include <cstring>

CWebpaneView::CWebpaneView(CWebpaneFrame* frame) : PageEngine(frame), pFrameWnd(frame)
{
    connect(this, &PageEngine::navigationStarting, this, &CWebpaneView::onNavigationStarting);
    connect(this, &PageEngine::documentComplete, this, &CWebpaneView::onDocumentComplete);
    connect(this, &PageEngine::downloadEnded, this, &CWebpaneView::onDownloadEnded);
    connect(this, &PageEngine::navigateError, this, &CWebpaneView::onNavigateError);
    // A stop is handled like a completed document, so the queue sees bPageReady set again.
    connect(this, &PageEngine::stopped, this, [this] {
        pFrameWnd->onDocumentComplete(address());
        bPageReady = 1;
        queueStateChanged();
    });
    connect(this, &PageEngine::pageReplaced, this, [this] { m_texts.invalidate(); });
}

CWebpaneView::~CWebpaneView() = default;

CWebpaneDlg1& CWebpaneView::downloadBox()
{
    // The download box is created on first use and kept for the view's lifetime.
    if (!m_downloadBox)
        m_downloadBox = std::make_unique<CWebpaneDlg1>(this);
    return *m_downloadBox;
}

bool CWebpaneView::hasDownloadBoxWindow() const
{
    return m_downloadBox && m_downloadBox->hasWindow();
}

const char* CWebpaneView::keepText(const std::string& text)
{
    // Leaves room for the terminator: with a 4-byte buffer, "hello" becomes "hel".
    const std::size_t n = std::min(text.size(), m_buffer.size() - 1);
    std::memcpy(m_buffer.data(), text.data(), n);
    m_buffer[n] = '\0';
    return m_buffer.data();
}

void CWebpaneView::onNavigationStarting(const QUrl&)
{
    pFrameWnd->startAnimation();
    bPageReady = 0;
}

void CWebpaneView::onDocumentComplete(const QUrl& url)
{
    pFrameWnd->onDocumentComplete(url);
    bPageReady = 1;
    queueStateChanged();
}

void CWebpaneView::onDownloadEnded()
{
    // Only a pending refresh marks the page ready here; other download ends change nothing.
    if (bRefreshPending) {
        bRefreshPending = false;
        bPageReady = 1;
        queueStateChanged();
    }
}

void CWebpaneView::onNavigateError(const QUrl& url, const QString&)
{
    bCancelQueue = true;
    PLATFORM_TRACE("NavigateError - Connection to %s failed!\n", displayAddress(url).toUtf8().constData());
    // Posts the stored error code and the frame's handle, only when a parent handle is set.
    if (!pParentWnd.isNull())
        platform::postMessage(pParentWnd, WM_WEBPANE_NAVIGATE_ERROR, nErrorCode,
                              platform::WindowHandle::of(pFrameWnd).toParam());
    queueStateChanged();
}
