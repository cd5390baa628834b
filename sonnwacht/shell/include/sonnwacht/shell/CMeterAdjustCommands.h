#pragma once
// "Extras" › "Stromzähleranpassung" › "einfügen" and "entfernen": each runs its dialog modally;
// after OK the dialog's record goes to job 3 (4) and the dialog is deleted before the job starts,
// so the worker never touches a widget.

#include "MeterAdjustJobs.h"

#include <functional>

class JobRunner;
class QDialog;
class QWidget;

class CMeterAdjustCommands {
public:
    explicit CMeterAdjustCommands(JobRunner& runner);

    // False when the dialog was cancelled or a job runs already.
    bool OnExtrasMeterAdjustInsert(QWidget* parent);
    bool OnExtrasMeterAdjustRemove(QWidget* parent);

    // Runs a dialog modally and returns its result; tests answer in its place.
    std::function<int(QDialog&)> Exec;

private:
    MeterAdjustJobs m_jobs;
};
