#pragma once
// Layoutor's hidden main window: holds the host's settings (host block) and the project's
// (project block), opens and closes projects, builds and destroys the window tree, shows and
// hides the user interface, receives the element libraries' messages, debounces board changes
// with two timers and hands chart data to the chart windows by Parameter-ID. Every element
// record names it as pOwnerWnd. It is never shown: a plain object with a message map.
//
// Messages: 1029 board changed (page left / page shown), 1031 board or page destroyed
// (0 / its handle), 1033 chart command (re-posted unchanged to the host view).
// Timers: 99 init complete and 88 measurement restart, both 100 ms.
//
// While a description file is buffered it shows that on Layoutor's behalf (BufferingIndicator).

#include "BufferingIndicator.h"
#include "CLayoutorProgressWnd.h"
#include "CLayoutor_PARAMETERS.h"
#include "platform/WindowHandle.h"
#include "platform/WindowMessage.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <vector>


class CLayoutorMainWnd : public QObject, public layoutor::BufferingIndicator {
public:
    static constexpr std::uintptr_t IDT_INIT_COMPLETE = 99;
    static constexpr std::uintptr_t IDT_MEASURE_RESTART = 88;
    static constexpr int kTimerPeriodMs = 100;

    enum Block { HostBlockChoice, ProjectBlockChoice };

    CLayoutorMainWnd();
    ~CLayoutorMainWnd() override;

    platform::WindowHandle Handle() const { return m_handle; }
    CLayoutor_PARAMETERS& HostBlock() { return m_HostBlock; }
    CLayoutor_PARAMETERS& ProjectBlock() { return m_ProjectBlock; }

    bool OpenNewProject(const CLayoutor_PARAMETERS* p);
    bool CloseProject();
    bool ShowUserInterface(bool show, int unused);
    bool SetPlotwerkWindows(int nParameterID, CLayoutor_PARAMETERS* p);
    // -1 without element list; 1 when the first element's window is visible, else 0.
    int GetUserInterfaceState() const;

    bool CreateUserInterface(CLayoutor_PARAMETERS* unused);
    // Completes an element record from a block: the windows, project name and folders always,
    // each of the nineteen style numbers only while the record still holds -1.
    void MergeHostParameters(Block block, CLayoutor_PARAMETERS& record) const;
    bool DestroyAllWindows();
    // Sets the nineteen style numbers of a block to -1 (not set).
    static void ClearStyles(CLayoutor_PARAMETERS& block);

    bool UserInterfaceExists() const { return m_bUserInterfaceExists; }
    bool ProjectLoaded() const { return m_bProjectLoaded; }

    // Message handlers.
    platform::LResult OnActiveBoardChanged(platform::WindowHandle left, platform::WindowHandle shown);
    platform::LResult OnBoardDestroyed(platform::WindowHandle window);
    platform::LResult OnChartCommand(platform::WParam wParam, platform::LParam lParam);
    void OnTimer(std::uintptr_t id);

    // BufferingIndicator
    void begin(const std::string& caption, bool showProgress) override;
    void setPosition(int percent) override;
    void end() override;

private:
    // What one buffering display changed, to be put back by end().
    struct Buffering {
        bool bHookWasOn = false;
        bool bProgressWasShown = false;
        bool bWaitCursor = false;
        QPointer<CLayoutorProgressWnd> pProgress;
    };

    bool loadDescriptionFiles();
    bool createElementWindow(SctLayoutor_PARAMETERS& entry);
    void failUserInterface();
    static void clearProjectNames(CLayoutor_PARAMETERS& block);

    platform::WindowHandle m_handle;
    bool m_bUserInterfaceExists = false;
    CLayoutor_PARAMETERS m_HostBlock;
    CLayoutor_PARAMETERS m_ProjectBlock;
    bool m_bInitBoardChanged = true;
    bool m_bRestartBoardChanged = true;
    bool m_bProjectLoaded = false;
    bool m_bRestartPending = false;
    bool m_bUserInterfaceShown = true;
    std::vector<Buffering> m_Buffering;
};
