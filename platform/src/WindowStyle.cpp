/*
 * Works out a window's frame thickness from its style bits: one outer frame chosen by priority,
 * plus a client edge, with the caption height added at the top only.
 */
#include "platform/WindowStyle.h"

namespace platform {

int WindowStyle::outerFrameWidth() const
{
    if (m_style & WS_THICKFRAME)
        return SystemMetrics::sizingFrame;
    if ((m_style & WS_DLGFRAME) || (m_style & DS_MODALFRAME) || (m_exStyle & WS_EX_DLGMODALFRAME))
        return SystemMetrics::dialogFrame;
    if (m_style & WS_BORDER)
        return SystemMetrics::border;
    return 0;
}

int WindowStyle::clientEdgeWidth() const
{
    return (m_exStyle & WS_EX_CLIENTEDGE) ? SystemMetrics::edgeX : 0;
}

QMargins WindowStyle::frameMargins() const
{
    // For example, a thick frame with a client edge gives sizingFrame + edgeX on each side.
    const int side = outerFrameWidth() + clientEdgeWidth();
    const int top = side + (hasCaption() ? SystemMetrics::caption : 0);
    return QMargins(side, top, side, side);
}

} // namespace platform
