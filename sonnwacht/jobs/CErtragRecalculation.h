#pragma once
// Rebuilds every day-yield file and "Result.zab" of the open project from its logger day
// files, day by day from the first daily-file date up to Today. Only files whose values
// change (or that are missing) are rewritten; files of days without logger data are removed.
//
// While it runs, the old day-yield files wait in "Ertrag_tmp" and each is moved back when its
// day comes. A run that was killed leaves "Ertrag_tmp" behind: the next run first moves its
// files back where "Ertrag" lacks them, so no day is lost.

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
