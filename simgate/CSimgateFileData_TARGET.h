#pragma once
// The model server's machine as MDI.xml names it: "Target-IP", "User", "Password" and
// "TargetPath". Until the file is read the address is a placeholder that is no address at all.

#include "FixedText.h"

class CSimgateFileData_TARGET {
public:
    static constexpr const char* kPlaceholderAddress = "---.---.---.---";

    layoutor::FixedText<100> chTargetIP{kPlaceholderAddress};
    layoutor::FixedText<100> chUser{"user"};
    layoutor::FixedText<100> chPassword{"kiwo"};
    layoutor::FixedText<100> chTargetPath{"/home"};
};
