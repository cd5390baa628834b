#pragma once
// The electricity-meter adjustment and its removal, as plain data: the period, the difference
// to spread and the meter's actual reading, copied out of the dialog before the worker starts.
//
// The adjustment spreads the difference evenly over the days of the period and the inverters,
// adding each share to the energy of the last used row of every inverter in the logger day
// files; the removal sets that energy to 0. Either then recomputes every yield file. All of it
// is computed first and replaced in one journaled batch: a failure changes no file, a kill
// leaves the old or the new state.

#include "platform/AtomicFileBatch.h"
#include "platform/DateTime.h"

#include <string>
#include <vector>

class JobUi;
class StagedProjectFiles;

class CZaehleranpassung {
public:
    platform::DateTime StartDate;
    platform::DateTime EndDate;
    double Difference = 0.0;    // Wh
    double ActualReading = 0.0; // kWh

    // The period the adjustment dialog proposes: the day after the last adjustment up to the
    // day before Today; the removal dialog: the first daily-file date up to the day before Today.
    static CZaehleranpassung ProposedAdjustment();
    static CZaehleranpassung ProposedRemoval();

    // The date checks with their messages (GUI thread); false at the first failure.
    bool CheckStartDate() const;
    bool CheckEndDate() const;

    // The meter reading in Wh that the day-yield files imply at date: the year values of the
    // last day-yield file of every year up to date, minus the old meters' total, plus the new
    // meter's reading at its installation. files: read the yield files as that batch leaves them.
    static double GetDatabaseMeterReading(const platform::DateTime& date, const StagedProjectFiles* files = nullptr);

    // A typed reading in kWh: blanks around it removed, "," read as "."; false when the rest is
    // not exactly one number.
    static bool ParseReading(const std::string& text, double& kWh);
    // "%.3f" with a decimal comma.
    static std::string FormatKWh(double kWh);

    // Stages the period's logger files with the difference spread over them. False after the
    // message when files are missing up to the end date or one cannot be read.
    bool StageAdjustment(StagedProjectFiles& files, JobUi& ui) const;
    // Stages the period's logger files with the adjustment's rows set to 0; days without a
    // readable file stay as they are.
    bool StageRemoval(StagedProjectFiles& files, JobUi& ui) const;

    // One adjustment (removal) with the silent recalculation after it, committed in one batch:
    // true when the files were replaced.
    bool DoAdjustment(JobUi& ui) const;
    bool DoRemoval(JobUi& ui) const;

    // Job 3: the adjustment, its check against the meter and, when needed, its second run, the
    // recomputed yield files and the new adjustment date of the project file, in one batch.
    // True when the batch was committed with the new date in the project file (the caller then
    // takes EndDate into the open record). A project file that cannot take the date (read-only,
    // unreadable) keeps its old one: the rest is committed and a message says so.
    bool RunInsertJob(JobUi& ui);
    // Job 4: the removal and the recomputed yield files in one batch; true when committed.
    bool RunRemoveJob(JobUi& ui) const;

private:
    bool StageDays(StagedProjectFiles& files, JobUi& ui, double share, bool removal) const;
    // Stages the project file with EndDate as its adjustment date. Empty when staged, else why
    // not, as the lines after the message that the date was not stored.
    std::string StageProjectFileDate(StagedProjectFiles& files) const;
    // leftOut: the files the batch went without, each with its cause (see
    // StagedProjectFiles::writeIfReplaceable).
    static bool Commit(const StagedProjectFiles& files, JobUi& ui,
                       std::vector<platform::AtomicFileBatch::Failure>* leftOut = nullptr);
};
