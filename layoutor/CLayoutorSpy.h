#pragma once
// Layoutor's window hook: watches the host's frame and view.
//   - A resize of the view places every board, panel and chart in its tile again. While the
//     hook is switched off (a long operation runs) a resize is remembered and the windows are
//     placed once when it is switched on again. Element windows live on an overlay layer over
//     the host, so a move of the frame needs nothing.
//   - Only in debug mode ("Spy.txt" in the working folder at initialisation): closing the frame
//     closes the project first; the frame's own close handling runs afterwards all the same.
// Everything stays inside this process.
//
// Usage:
//   spy.Start(frame, view, debugMode);
//   { CLayoutorSpy::Pause pause(spy); ...long operation... }   // off, then back as it was

#include "platform/WindowHandle.h"

#include <QObject>
#include <QPointer>

#include <functional>

class CLayoutorSpy : public QObject {
public:
    // Called on a frame close in debug mode (closes the project).
    using CloseProjectFn = std::function<void()>;

    explicit CLayoutorSpy(CloseProjectFn closeProject);

    // Watches the windows and switches the hook on; debugMode adds the frame's close handling.
    void Start(platform::WindowHandle frame, platform::WindowHandle view, bool debugMode);
    // Switches the hook on or off; always true. Switching on places the windows once when a
    // resize came while it was off.
    bool SetHookState(bool on);
    bool IsOn() const { return m_bRunning; }
    bool IsDebugMode() const { return m_bDebugMode; }
    // Closes the project and ends the frame's close handling.
    void Stop();
    // Places every board, panel and chart in its tile again (a fresh record each).
    static void SetAllWindows();

    // Switches the hook off for its lifetime and then back to the state it found.
    class Pause {
    public:
        explicit Pause(CLayoutorSpy& spy) : m_spy(spy), m_bWasOn(spy.IsOn()) { m_spy.SetHookState(false); }
        ~Pause() { m_spy.SetHookState(m_bWasOn); }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        CLayoutorSpy& m_spy;
        bool m_bWasOn;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CloseProjectFn m_closeProject;
    QPointer<QObject> m_frame;
    QPointer<QObject> m_view;
    bool m_bRunning = false;
    bool m_bDebugMode = false;
    bool m_bResizePending = false;
};
