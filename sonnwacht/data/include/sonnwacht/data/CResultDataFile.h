#pragma once
// The plant total file "Result.zab" in the project folder: the plant's all-time yield and
// its month-to-date yield at the last entered day, in Wh.

#include <string>

class CErtragValues;

namespace platform {
class AtomicFileBatch;
}

class CResultDataFile {
public:
    static std::string Path();

    // Writes values->ThirdTotal as the all-time yield and values->MonthTotal as the
    // month-to-date yield.
    static bool Write(const CErtragValues* values);
    // Write staged into a batch the caller commits. No message when it cannot be staged: the
    // batch's lastFailure says why, and the caller, who commits, reports it.
    static bool Stage(const CErtragValues* values, platform::AtomicFileBatch& batch);
    // The bytes Write writes, for a caller that stages them.
    static std::string FileText(const CErtragValues* values);
    // Sets values->ThirdTotal and values->MonthTotal from the file; a missing or unreadable
    // file shows "Fehler beim Öffnen der ResultData-Datei!" and gives false.
    static bool Read(CErtragValues* values);
};
