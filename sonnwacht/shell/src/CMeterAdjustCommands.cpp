/*
 * Shows the meter-adjustment insert or remove dialog and passes the record of an accepted dialog
 * to the job runner. Exec shows a dialog modally and returns its result; the constructor sets it
 * to call exec.
 */
#include "sonnwacht/shell/CMeterAdjustCommands.h"

#include "sonnwacht/shell/CDlg_Zaehleranpassung.h"
#include "sonnwacht/shell/CDlg_Zaehleranpassung_entfernen.h"

#include <memory>

CMeterAdjustCommands::CMeterAdjustCommands(JobRunner& runner)
    : Exec([](QDialog& dialog) { return dialog.exec(); })
    , m_jobs(runner)
{
}

bool CMeterAdjustCommands::OnExtrasMeterAdjustInsert(QWidget* parent)
{
    auto dialog = std::make_unique<CDlg_Zaehleranpassung>(parent);
    // A cancelled dialog starts no job and returns false.
    if (Exec(*dialog) != QDialog::Accepted)
        return false;
    const CZaehleranpassung record = dialog->record();
    // The record is copied out first, so the dialog can be destroyed before the job starts.
    dialog.reset();
    return m_jobs.startInsert(record);
}

bool CMeterAdjustCommands::OnExtrasMeterAdjustRemove(QWidget* parent)
{
    auto dialog = std::make_unique<CDlg_Zaehleranpassung_entfernen>(parent);
    if (Exec(*dialog) != QDialog::Accepted)
        return false;
    const CZaehleranpassung record = dialog->record();
    dialog.reset();
    return m_jobs.startRemove(record);
}
