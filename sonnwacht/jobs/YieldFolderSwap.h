#pragma once
// The two folders of a recalculation: "Ertrag", rebuilt day by day, and "Ertrag_tmp", which
// holds the old day-yield files meanwhile. Nothing outside the project's folder is touched.

#include "platform/DateTime.h"

#include <string>

class YieldFolderSwap {
public:
    explicit YieldFolderSwap(const std::string& projectPath);

    // Moves the files of a left-over "Ertrag_tmp" back where "Ertrag" lacks them and removes
    // it. False (after a message) when it cannot be removed.
    bool restoreLeftOver() const;
    // Moves "Ertrag" aside to "Ertrag_tmp" and creates an empty "Ertrag". On failure nothing
    // has changed and false is returned after the folder helper's message.
    bool moveAside() const;
    // Creates the year folder of the new "Ertrag".
    bool makeYearFolder(int year) const;
    // Moves the old day-yield file of date back into the new folder, making its year folder
    // when missing; false when there was none. Safe to call for different dates at once.
    bool moveBack(const platform::DateTime& date) const;
    // Removes "Ertrag_tmp" with whatever it still holds.
    bool removeAside() const;

    const std::string& asideFolder() const { return m_aside; }
    const std::string& yieldFolder() const { return m_yield; }

private:
    std::string m_yield;
    std::string m_aside;
};
