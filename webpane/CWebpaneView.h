#pragma once
// The browser view of a frame: the page engine with the navigation state the command queue
// waits on, the page texts of the text exports, and the frame's download box.

#include "PageEngine.h"
#include "PageTexts.h"

#include "platform/WindowHandle.h"

#include <array>
#include <functional>
#include <memory>

class CWebpaneDlg1;
class CWebpaneFrame;

class CWebpaneView : public PageEngine {
public:
    explicit CWebpaneView(CWebpaneFrame* frame);
    ~CWebpaneView() override;

    int bPageReady = 1;
    bool bCancelQueue = false;
    bool bRefreshPending = false;
    platform::WindowHandle pParentWnd;
    int nErrorCode = 0;
    CWebpaneFrame* pFrameWnd;

    CWebpaneDlg1& downloadBox();
    bool hasDownloadBoxWindow() const;

    PageTexts& texts() { return m_texts; }
    // The text buffer of Webpane_GetText: the text stays valid until the next call.
    const char* keepText(const std::string& text);

    // Called when a flag the command queue waits on changed.
    std::function<void()> onQueueStateChanged;

private:
    void queueStateChanged()
    {
        if (onQueueStateChanged)
            onQueueStateChanged();
    }
    void onNavigationStarting(const QUrl& url);
    void onDocumentComplete(const QUrl& url);
    void onDownloadEnded();
    void onNavigateError(const QUrl& url, const QString& reason);

    std::unique_ptr<CWebpaneDlg1> m_downloadBox;
    PageTexts m_texts;
    std::array<char, PageTexts::kBufferBytes> m_buffer{};
};
