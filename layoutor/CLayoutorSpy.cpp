/*
 * Implements the window hook as a Qt event filter on the frame and view objects. A view resize
 * places every element window again, or is only remembered while the hook is off. In debug mode a
 * frame close runs the close-project callback. The QPointer members become null when a watched
 * object is destroyed, so the filter then matches no events.
 */
#include "CLayoutorSpy.h"

#include "CLayoutor_PARAMETERS.h"
#include "Dialdeck.h"
#include "Plotwerk.h"
#include "Tafelix.h"

#include <QEvent>

CLayoutorSpy::CLayoutorSpy(CloseProjectFn closeProject) : m_closeProject(std::move(closeProject))
{
    setObjectName(QStringLiteral("CLayoutorSpy"));
}

void CLayoutorSpy::Start(platform::WindowHandle frame, platform::WindowHandle view, bool debugMode)
{
    m_frame = frame.object();
    m_view = view.object();
    if (m_frame)
        m_frame->installEventFilter(this);
    // When frame and view are the same object it is filtered only once.
    if (m_view && m_view != m_frame)
        m_view->installEventFilter(this);
    m_bDebugMode = debugMode;
    m_bRunning = true;
}

bool CLayoutorSpy::SetHookState(bool on)
{
    m_bRunning = on;
    // A resize remembered while the hook was off places the windows once now and clears the mark.
    if (on && m_bResizePending) {
        m_bResizePending = false;
        SetAllWindows();
    }
    return true;
}

void CLayoutorSpy::Stop()
{
    // An empty callback is skipped; debug mode ends either way.
    if (m_closeProject)
        m_closeProject();
    m_bDebugMode = false;
}

void CLayoutorSpy::SetAllWindows()
{
    CLayoutor_PARAMETERS boards;
    Tafelix_SetAllWindows(&boards);
    CLayoutor_PARAMETERS panels;
    Dialdeck_SetAllWindows(&panels);
    CLayoutor_PARAMETERS charts;
    Plotwerk_SetAllWindows(&charts);
}

// Never swallows an event: the frame and the view handle everything themselves afterwards.
bool CLayoutorSpy::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Resize) {
        if (m_bRunning)
            SetAllWindows();
        else
            m_bResizePending = true;
    } else if (watched == m_frame && event->type() == QEvent::Close && m_bDebugMode && m_bRunning) {
        Stop();
    }
    return false;
}
