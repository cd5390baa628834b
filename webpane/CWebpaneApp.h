#pragma once
// The browser library's one application object: the registry of open browser frames
// (BrowserIndex), the frame made last, and the library's start-up, run once on first use:
// the offline switch (our own, no other program's) is turned off. The host's command line is
// not read: Sonnwacht's own argument would otherwise be opened as a page.

#include "platform/WindowHandle.h"

#include <string>
#include <vector>

class CWebpaneApp {
public:
    static constexpr int kRegister = 1;
    static constexpr int kCheck = 2;
    static constexpr int kUnregister = 3;
    static constexpr const char* kSettingsKey = "Webpane Library";

    CWebpaneApp();

    // 1 register (a frame is listed once), 2 check, 3 unregister; any other mode traces
    // "Fehler in Funktion BrowserIndex. Ungültiger Modus!\n" and gives 0.
    int BrowserIndex(platform::WindowHandle frame, int mode);
    std::size_t reservedRoom() const { return m_reserved; }
    std::size_t frameCount() const { return m_frames.size(); }

    platform::WindowHandle lastCreatedFrame() const { return m_lastCreated; }
    void setLastCreatedFrame(platform::WindowHandle frame) { m_lastCreated = frame; }

private:
    std::vector<platform::WindowHandle> m_frames;
    std::size_t m_reserved = 0;
    platform::WindowHandle m_lastCreated;
};

CWebpaneApp& theWebpaneApp();
