/*
 * Keeps the registry of open browser frames and the single application object that holds it.
 * BrowserIndex registers, checks and unregisters frame handles. theWebpaneApp builds the object on
 * its first call, and that constructor switches the page engine's offline mode off.
 */
#include "CWebpaneApp.h"

#include "PageEngine.h"

#include "platform/Trace.h"

#include <algorithm>

namespace {
// The frame list reserves room for 20 handles at first and grows in steps of 10.
constexpr std::size_t kInitialRoom = 20;
constexpr std::size_t kGrowth = 10;
} // namespace

CWebpaneApp::CWebpaneApp()
{
    PageEngine::setOffline(false);
    m_frames.reserve(kInitialRoom);
    m_reserved = kInitialRoom;
}

int CWebpaneApp::BrowserIndex(platform::WindowHandle frame, int mode)
{
    switch (mode) {
    case kRegister:
        // A frame that is already listed is not added a second time, yet the call still returns 1.
        if (std::find(m_frames.begin(), m_frames.end(), frame) != m_frames.end())
            return 1;
        // Room is widened only when the list is full. With 20 frames listed, the 21st raises
        // m_reserved to 30 before it is appended.
        if (m_frames.size() >= m_reserved) {
            m_reserved += kGrowth;
            m_frames.reserve(m_reserved);
        }
        m_frames.push_back(frame);
        return 1;
    case kCheck:
        // A null handle never counts as registered, even if one was pushed.
        return (!frame.isNull() && std::find(m_frames.begin(), m_frames.end(), frame) != m_frames.end()) ? 1 : 0;
    case kUnregister: {
        auto it = std::find(m_frames.begin(), m_frames.end(), frame);
        if (it == m_frames.end())
            return 0;
        m_frames.erase(it);
        return 1;
    }
    default:
        PLATFORM_TRACE("Fehler in Funktion BrowserIndex. Ungültiger Modus!\n");
        return 0;
    }
}

CWebpaneApp& theWebpaneApp()
{
    // A function-local static, so it is built once, on the first call, and every caller gets the
    // same object.
    static CWebpaneApp app;
    return app;
}
