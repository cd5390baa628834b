#pragma once
// A stand-in for Layoutor's exports that records what the program asks of it, so the shell's
// own behaviour can be checked without building windows. Linked into the shell's unit tests
// in place of the real library.

#include "CLayoutor_PARAMETERS.h"
#include "StringGrid.h"

#include <string>
#include <vector>

struct ChartHandOver {
    int chartNumber = 0;
    std::string caption;        // chName
    int radioChoice = -1;       // 1 kWh block, 2 money block
    layoutor::StringGrid values; // the block's value array as handed over
};

struct LayoutorDouble {
    // Every call in order: "Init", "Open", "Close", "Show 0", "Show 1", "Cursor 1", ...
    std::vector<std::string> calls;
    CLayoutor_PARAMETERS init;
    CLayoutor_PARAMETERS lastOpen;
    std::vector<ChartHandOver> handOvers;
    bool openSucceeds = true;
    // Layoutor_GetUserInterfaceState: -1 without element list.
    int userInterfaceState = -1;

    static LayoutorDouble& instance();
    void reset();
    int count(const std::string& call) const;
};
