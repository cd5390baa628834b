#pragma once
// Jobs 3 and 4 on the job runner: the confirmed adjustment (removal) waits here as a plain
// record until its job has run; the dialog that made it is gone by then. After job 3 committed,
// the open project's record takes the new adjustment date on the GUI thread, as the project
// file has it, so that "Einstellungen" does not write the old date back.

#include "CZaehleranpassung.h"

#include <optional>

class JobRunner;
class JobUi;

class MeterAdjustJobs {
public:
    // Registers jobs 3 and 4 on the runner; the runner must not outlive this object.
    explicit MeterAdjustJobs(JobRunner& runner);

    // Starts job 3 (4) with the record; false when a job runs already.
    bool startInsert(const CZaehleranpassung& record);
    bool startRemove(const CZaehleranpassung& record);

private:
    void runInsert(JobUi& ui);
    void runRemove(JobUi& ui);

    JobRunner& m_runner;
    // The records handed to the jobs (the dialog objects of the original design).
    std::optional<CZaehleranpassung> m_insert;
    std::optional<CZaehleranpassung> m_remove;
};
