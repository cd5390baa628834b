#pragma once
// The download box of a browser frame: a small grey tool window owned by the frame, with the
// download animation, two text lines and the button "Abbrechen". The object lives as long as
// the view; its window exists between show() and close(). Pressing "Abbrechen" posts
// WM_WEBPANE_DOWNLOAD_CANCEL (0, frame) to the view's caller and closes the frame.

#include <QObject>
#include <QPointer>
#include <QWidget>

class CKel_Edit1;
class CWebpaneView;
class DownloadAnimation;
class QPushButton;

class CWebpaneDlg1 : public QObject {
public:
    explicit CWebpaneDlg1(CWebpaneView* view);
    ~CWebpaneDlg1() override;

    // Makes the window when there is none (laid out over the frame), then sets the texts and
    // the caption.
    void show(const char* title, const char* line1, const char* line2);
    void close();
    bool hasWindow() const { return !m_window.isNull(); }

    QWidget* window() const { return m_window; }
    CKel_Edit1* editLine1() const { return m_line1; }
    CKel_Edit1* editLine2() const { return m_line2; }
    QPushButton* btnCancel() const { return m_cancel; }
    DownloadAnimation* animDownload() const { return m_animation; }

private:
    void create();
    void layOut();
    void onCancel();

    CWebpaneView* pView;
    QPointer<QWidget> m_window;
    CKel_Edit1* m_line1 = nullptr;
    CKel_Edit1* m_line2 = nullptr;
    QPushButton* m_cancel = nullptr;
    DownloadAnimation* m_animation = nullptr;
};
