#pragma once
// Entering one day of the open project as one batch journaled in the project folder (see
// ProjectJournal): the logger day file filed with the day (when one is), the day-yield file,
// every later day-yield file of the year that changes, "Result.zab" and the day's other filed
// files (the mail's anomaly and input files) are replaced together. After a kill at any point,
// recovering the journal leaves the day either completely entered or not entered at all, and
// then its logger file not filed and no temporary of any of its files, so the next mail job
// files and enters it. The mail job and today's yield enter their days here.

#include "platform/AtomicFileBatch.h"
#include "platform/DateTime.h"

#include <string>
#include <string_view>
#include <vector>

class CErtragValues;

class JournaledDayEntry {
public:
    // A further file filed with the day: its path inside the project folder and its bytes.
    struct FiledFile {
        std::string path;
        std::string_view bytes;
    };
    // Why a day was not entered: the error of the first write that failed as the system gave
    // it, and the file. An empty path: a file could not be read, and its message was shown.
    using Failure = platform::AtomicFileBatch::Failure;

    // values->DayValues holds the day's yield per inverter; on success values holds what was
    // stored for the day. loggerPath (inside the project folder; empty: none) receives
    // loggerBytes in the same batch, and so does each of others. A link leading out of the data
    // folder in the place of one of others is not written through (the refusal is told): that
    // file stays as it is and the day is entered without it. False when a file cannot be read,
    // staged or replaced, without a message of its own for a write (failure says why): every
    // file is then as it was, or as recovery of the journal leaves it.
    static bool Enter(const platform::DateTime& date, CErtragValues* values, const std::string& loggerPath = {},
                      std::string_view loggerBytes = {}, const std::vector<FiledFile>& others = {},
                      Failure* failure = nullptr);
    // "Ordner: <the failed file's folder>\nGrund: <the cause in German>." for a failed write;
    // empty when no write failed (a file could not be read) or a refused link was told already;
    // ProjectJournal::KeyFailureText(failure) when the user's key was wanted for a file behind a link,
    // ProjectJournal::WaitingText() when the batch of another change still waits.
    static std::string FailureText(const Failure& failure);
};
