#pragma once
// Window style bits as the element windows keep them, and the frame they give.
// Windows on the overlay layer draw their caption and frame themselves from these bits.
//
// Usage:
//   platform::WindowStyle s;                       // no caption, no frame
//   s.modify(0, WS_CAPTION | WS_SYSMENU);           // remove, add
//   s.modifyEx(WS_EX_WINDOWEDGE, WS_EX_CLIENTEDGE);
//   QMargins m = s.frameMargins();                 // caption and frame around the client area
// SystemMetrics holds the fixed sizes the layouts rely on (edge sizes, caption height).

#include <QMargins>

#include <cstdint>

namespace platform {

inline constexpr std::uint32_t WS_BORDER = 0x00800000;
inline constexpr std::uint32_t WS_DLGFRAME = 0x00400000;
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000; // WS_BORDER | WS_DLGFRAME
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000;
inline constexpr std::uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr std::uint32_t WS_MAXIMIZEBOX = 0x00010000;
inline constexpr std::uint32_t DS_MODALFRAME = 0x00000080;

inline constexpr std::uint32_t WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr std::uint32_t WS_EX_WINDOWEDGE = 0x00000100;
inline constexpr std::uint32_t WS_EX_CLIENTEDGE = 0x00000200;

struct SystemMetrics {
    static constexpr int edgeX = 2;       // a 3-D edge, horizontally
    static constexpr int edgeY = 2;       // a 3-D edge, vertically
    static constexpr int border = 1;      // a thin border
    static constexpr int dialogFrame = 3; // dialog and modal frames
    static constexpr int sizingFrame = 4; // a thick (sizing) frame
    static constexpr int caption = 18;    // caption bar height
};

class WindowStyle {
public:
    WindowStyle() = default;
    WindowStyle(std::uint32_t style, std::uint32_t exStyle) : m_style(style), m_exStyle(exStyle) {}

    std::uint32_t style() const { return m_style; }
    std::uint32_t exStyle() const { return m_exStyle; }
    void setStyle(std::uint32_t style) { m_style = style; }
    void setExStyle(std::uint32_t exStyle) { m_exStyle = exStyle; }
    void modify(std::uint32_t remove, std::uint32_t add) { m_style = (m_style & ~remove) | add; }
    void modifyEx(std::uint32_t remove, std::uint32_t add) { m_exStyle = (m_exStyle & ~remove) | add; }

    // A caption bar needs both caption bits.
    bool hasCaption() const { return (m_style & WS_CAPTION) == WS_CAPTION; }
    bool hasSystemMenu() const { return hasCaption() && (m_style & WS_SYSMENU); }
    // The maximize box sits beside the close box of the system menu.
    bool hasMaximizeBox() const { return hasSystemMenu() && (m_style & WS_MAXIMIZEBOX); }
    // Width of the outer frame line(s), without the client edge.
    int outerFrameWidth() const;
    // Width of the sunken client edge (0 or SystemMetrics::edgeX).
    int clientEdgeWidth() const;
    // Everything between the window's outline and its client area.
    QMargins frameMargins() const;

    friend bool operator==(const WindowStyle&, const WindowStyle&) = default;

private:
    std::uint32_t m_style = 0;
    std::uint32_t m_exStyle = 0;
};

} // namespace platform
