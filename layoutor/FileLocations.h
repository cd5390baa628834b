#pragma once
// Where Layoutor's description files lie, read from the main window's two long-lived records
// at the moment of each access: the host block (host window, application name, settings
// folder) and the project block (project name and folder). While no project block is set no
// project is open, and no project file is read or written anywhere; so it is while the
// project block holds no absolute folder (a fresh record's "C:\\" among them).

#include <string>

class CLayoutor_PARAMETERS;

namespace platform {
class DateTime;
}

namespace layoutor {

class BufferingIndicator;

class FileLocations {
public:
    // Either block may be null: the host block before initialisation, the project block while
    // no project is open. The blocks stay owned by the caller.
    void SetBlocks(const CLayoutor_PARAMETERS* pHostBlock, const CLayoutor_PARAMETERS* pProjectBlock);
    void SetBufferingIndicator(BufferingIndicator* pIndicator) { m_pIndicator = pIndicator; }

    // chProjectFolder + chProjectName, ending with "/"; empty while no project is open.
    std::string ProjectFolder() const;
    // chSettingsFolder of the host block, ending with "/"; empty without a host block.
    std::string SettingsFolder() const;
    // The caption of Layoutor's message boxes: the host's application name.
    std::string Caption() const;
    // What to show while buffering; null while the main window supplies none.
    BufferingIndicator* Indicator() const { return m_pIndicator; }
    // True when the host block names a host window (the progress window's place).
    bool HasHostWindow() const;

    // The file's modification time in local time, to the second. False when it cannot be read.
    static bool GetModificationTime(const std::string& path, platform::DateTime& time);
    // True when a file of that modification time may be buffered: it last changed more than
    // 3 seconds ago, so it is not still being written.
    static bool IsSettled(const platform::DateTime& modified);

private:
    const CLayoutor_PARAMETERS* m_pHostBlock = nullptr;
    const CLayoutor_PARAMETERS* m_pProjectBlock = nullptr;
    BufferingIndicator* m_pIndicator = nullptr;
};

} // namespace layoutor
