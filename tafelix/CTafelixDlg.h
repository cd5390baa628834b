#pragma once
// A board: a window filled by one tab control whose tabs are the board's register pages.
// It reports every reported tab change to its owner window and repaints the selected tab's
// header once more shortly after a tab change or an activation change (timer 99).

#include "CElementWindow.h"

#include <QSize>
#include <QString>

#include <optional>

class CTafelixApp;
class CTafelixTabBar;
class CTafelixRegisterDlg;

class CTafelixDlg : public CElementWindow {
public:
    static constexpr std::uintptr_t IDT_REPAINT_HEADER = 99;

    explicit CTafelixDlg(CTafelixApp& app);

    // Copies the record, becomes the library-wide owner's board, starts without frame styles,
    // hidden and placed in its tile.
    bool Create(platform::WindowHandle parent, const CLayoutor_PARAMETERS* rec);
    bool SetProperties(CLayoutor_PARAMETERS* rec) override;
    void LayoutControls() override;

    // The tab-change handling: start the repaint timer, place the page at the selected tab and
    // report (page shown last, that page) to the owner window.
    void OnSelChangeTab();

    CTafelixTabBar& TabBar() const { return *m_tabBar; }
    QWidget& TabControl() const { return *m_tabControl; }
    // The page at the selected tab; null when there is none.
    platform::WindowHandle SelectedPage() const;
    platform::WindowHandle LastShownPage() const { return m_lastShownPage; }
    // Tab item operations that never run the tab-change handling by themselves.
    void InsertTabItem(int index, const QString& text);
    void DeleteTabItem(int index);
    void SelectTabItem(int index);
    // The selected item's rectangle in tab-control coordinates (empty when none is selected).
    QRect SelectedItemRect() const;
    std::uintptr_t RepaintTimerId() const { return m_nTimerId; }

    // The header font height for a text in a header rectangle: 16 when it fits, else the
    // first shrunken (negative) height that fits, or 0 when nothing fits (draw no text).
    static int HeaderFontHeight(const QString& text, const QSize& rect);
    // The rectangle of a control given in per mille of a frame from -1000 to +1000 on both
    // axes: size sx, sy and centre cx, cy, over a client area of w x h.
    static QRect ControlRect(int w, int h, int sx, int sy, int cx, int cy);

    void OnParentLeft() override;
    void OnParentShown() override;
    bool ShowsWithParent() const override { return true; }

protected:
    bool windowMessage(platform::WindowMessageEvent& message) override;
    void onDestroy() override;
    void onClose() override;
    void onTimer(std::uintptr_t id) override;
    void onActivationChanged(bool active) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void StartRepaintTimer();
    // Sizes the tab rows to the tab control's width and places the selected page below them.
    void FitTabBar();
    void OnPaint(QPainter& tabPainter);
    void ReportToLibraryOwner(platform::WindowHandle left, platform::WindowHandle shown);

    CTafelixApp& m_app;
    QWidget* m_tabControl;
    CTafelixTabBar* m_tabBar;
    std::uintptr_t m_nTimerId = 0;
    platform::WindowHandle m_lastShownPage;
};
