/*
 * Each record is stored before its job starts, so the job run by the runner finds it. It is reset
 * after the run, or when the start fails.
 */
#include "MeterAdjustJobs.h"

#include "JobCodes.h"
#include "JobRunner.h"

#include "platform/GuiBridge.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

MeterAdjustJobs::MeterAdjustJobs(JobRunner& runner)
    : m_runner(runner)
{
    m_runner.setJob(JOB_METERADJUST_INSERT, [this](JobUi& ui) { runInsert(ui); });
    m_runner.setJob(JOB_METERADJUST_REMOVE, [this](JobUi& ui) { runRemove(ui); });
}

bool MeterAdjustJobs::startInsert(const CZaehleranpassung& record)
{
    // The busy check keeps a new record from replacing the one a running job still uses.
    if (m_runner.busy())
        return false;
    m_insert = record;
    if (m_runner.start(JOB_METERADJUST_INSERT))
        return true;
    m_insert.reset();
    return false;
}

bool MeterAdjustJobs::startRemove(const CZaehleranpassung& record)
{
    if (m_runner.busy())
        return false;
    m_remove = record;
    if (m_runner.start(JOB_METERADJUST_REMOVE))
        return true;
    m_remove.reset();
    return false;
}

void MeterAdjustJobs::runInsert(JobUi& ui)
{
    if (!m_insert)
        return;
    if (m_insert->RunInsertJob(ui)) {
        const platform::DateTime end = m_insert->EndDate.date();
        // end is captured by value because the lambda runs later on the GUI thread, after m_insert
        // is reset.
        platform::GuiBridge::run([end] { SonnwachtContext::project().DatumLetzteZaehlerAnpassung = end; });
    }
    m_insert.reset();
}

void MeterAdjustJobs::runRemove(JobUi& ui)
{
    if (!m_remove)
        return;
    m_remove->RunRemoveJob(ui);
    m_remove.reset();
}
