#pragma once
// A browser frame: an ordinary top-level window with the browser view, a menu, a tool bar, the
// address box with the download animation, a status bar and the favourites menu, and the
// command queue of the frame. Webpane_ShowFrame switches it between this full browser and a
// bare window.

#include "CWebpaneCommandQueue.h"
#include "WebpaneFindDialog.h"

#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPointer>
#include <QRect>

#include <map>
#include <string>
#include <vector>

class CWebpaneView;
class DownloadAnimation;
class QAction;
class QComboBox;
class QDialog;
class QLabel;
class QMenu;
class QToolBar;

class CWebpaneFrame : public QMainWindow {
public:
    CWebpaneFrame();
    ~CWebpaneFrame() override;

    CWebpaneView* view() const { return m_view; }
    CWebpaneCommandQueue& queue() { return *m_queue; }

    // The title given by the caller; the caption shows the page title and this title.
    void setFrameTitle(const QString& title);
    void startAnimation();
    void onDocumentComplete(const QUrl& url);

    // Carries out one queued command on the view.
    void carryOut(const QueuedCommand& command);
    // Writes the page to path, creating the path's last folder level; silent on failure.
    void saveEmptyDocument(const std::string& path);

    // Full browser (1) or bare frame (0); other values and a state already shown do nothing.
    void showControls(int show);
    bool controlsShown() const { return m_controlsShown; }

    // The action of a command id (menus, tool bar, favourites), or nullptr.
    QAction* action(int id) const;
    QComboBox* addressBox() const { return m_address; }
    QMenu* favoritesMenu() const { return m_favoritesMenu; }
    QToolBar* toolBar() const { return m_toolBar; }
    QToolBar* addressBar() const { return m_addressBar; }
    DownloadAnimation* animation() const { return m_animation; }
    QString statusText() const;
    const std::vector<std::string>& favoriteAddresses() const { return m_favoriteUrls; }
    QPrintPreviewDialog* printPreview() const { return m_printPreview; }
    QPlainTextEdit* sourceWindow() const { return m_sourceWindow; }
    WebpaneFindDialog* findDialog() const { return m_findDialog; }

    // Navigates to the address box text when it differs from the one at the start of the edit;
    // with remember, a new address joins the box's list.
    void navigateFromAddressBox(bool remember = true);

protected:
    void closeEvent(QCloseEvent* event) override;
    // A file dropped on the frame is opened as its page.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildAddressBar();
    void buildStatusBar();
    void buildFavorites();
    QAction* addCommand(int id, const QString& text, const QString& prompt = {});
    void onCommand(int id);
    void openFile();
    void saveAs();
    void print();
    void showPrintPreview();
    void showProperties();
    void showSource();
    void showFind();
    void addFavorite();
    void organizeFavorites();
    void showInternetOptions();
    void navigateToSetting(const char* key, const char* fallback);
    void updateCaption();

    CWebpaneView* m_view;
    CWebpaneCommandQueue* m_queue;
    QString m_frameTitle;
    std::map<int, QAction*> m_actions;
    QToolBar* m_toolBar = nullptr;
    QToolBar* m_addressBar = nullptr;
    QComboBox* m_address = nullptr;
    DownloadAnimation* m_animation = nullptr;
    QMenu* m_favoritesMenu = nullptr;
    QMenu* m_fontMenu = nullptr;
    QLabel* m_status = nullptr;
    std::vector<std::string> m_favoriteUrls;
    QString strEditStartAddress;
    bool m_controlsShown = true;
    QPointer<QPrintPreviewDialog> m_printPreview;
    QPointer<QPlainTextEdit> m_sourceWindow;
    QPointer<WebpaneFindDialog> m_findDialog;
};
