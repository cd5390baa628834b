#pragma once
// Rebuilds every day-yield file and "Result.zab" of the open project from its logger day
// files, day by day from the first daily-file date up to Today. Only files whose values
// change (or that are missing) are rewritten; files of days without logger data are removed.
//
// The run changes "Ertrag" in place while the old files are kept aside, and commits its files
// and "Result.zab" together (YieldFolderSwap): a run that fails, is stopped or is killed leaves
// the old files and total, or, once committed, the new ones; the next open or run finishes
// what a kill left.

class JobUi;
class StagedProjectFiles;

class CErtragRecalculation {
public:
    virtual ~CErtragRecalculation() = default;

    // The number of corrected day-yield files; 0 when the user declined; -1 on failure or when
    // the run was stopped. silent: no question and no final message (the meter adjustment).
    static int Recalculate(bool silent, JobUi& ui);

    // The silent run on staged files, for work that replaces its files in one batch: reads the
    // logger files as the batch leaves them and stages the day-yield files, their removals and
    // "Result.zab" there; nothing on disk changes. The number of corrected day-yield files, -1
    // when the first daily-file date lies after Today. No question, message or chart refresh.
    static int RecalculateStaged(StagedProjectFiles& files, JobUi& ui);
};
