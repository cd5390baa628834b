#pragma once
// One model of MDI.xml: its name (the archive <name>.tgz in the project folder, and the name
// the server lists it under) and its number on the server.

#include "FixedText.h"

class CSimgateFileData_MODEL {
public:
    static constexpr const char* kDefaultName = "ModelName";
    static constexpr int kDefaultNumber = -99;

    layoutor::FixedText<500> chName{kDefaultName};
    int nNummer = kDefaultNumber;

    void Reset()
    {
        chName = kDefaultName;
        nNummer = kDefaultNumber;
    }
};
