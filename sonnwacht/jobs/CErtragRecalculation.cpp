#include "CErtragRecalculation.h"

#include "CurrencyValue.h"
#include "JobUi.h"
#include "LoggerDayPrefetch.h"
#include "StagedProjectFiles.h"
#include "YieldFolderSwap.h"

#include "platform/FolderHandle.h"
#include "platform/HeldFolder.h"
#include "platform/MessageService.h"
#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CResultDataFile.h"
#include "sonnwacht/data/CWrDataFile.h"
#include "sonnwacht/data/CWrDayData.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const kQuestion =
    "Die Neuberechnung der Ertrag-Dateien kann einige Minuten erfordern.\n\nErtrag-Dateien neu berechnen?";
const char* const kProgressText = "Berechne Ertrag-Dateien neu - Bitte warten...";
const char* const kWriteFailed = "Fehler beim Erstellen der Ertrag-Dateien!";
const char* const kFirstDateAfterToday =
    "Fehler!\n\nDatum des ersten Tagesfiles liegt nach aktuellem Datum.";

int usedInverters()
{
    return std::clamp(SonnwachtContext::project().WrNumber, 0, MAX_WR_NUMBER);
}

// True when any inverter's day, month or year value differs from the file's once both are
// rounded the way the currency type rounds.
bool differsFromFile(const CErtragValues& computed, const CErtragValues& file)
{
    using CurrencyValue::comparable;
    const int n = usedInverters();
    for (int j = 0; j < n; ++j) {
        if (comparable(computed.DayValues[j]) != comparable(file.DayValues[j])
            || comparable(computed.MonthValues[j]) != comparable(file.MonthValues[j])
            || comparable(computed.YearValues[j]) != comparable(file.YearValues[j]))
            return true;
    }
    return false;
}

// The running values between the days of a run: each day's values continue the last day with
// data; a new month (year) starts its values afresh.
class RunningYields {
public:
    // The values of day c: its running totals, restarted where a new period begins.
    void beginDay(const platform::DateTime& c, CErtragValues& computed)
    {
        computed.MonthTotal = m_running.MonthTotal;
        computed.ThirdTotal = m_running.ThirdTotal;
        const int n = usedInverters();
        if (c.month() != m_previousMonth) {
            std::fill_n(m_running.MonthValues.begin(), n, 0.0);
            m_running.MonthTotal = 0.0;
            computed.MonthTotal = 0.0;
        }
        if (c.year() != m_previousYear)
            std::fill_n(m_running.YearValues.begin(), n, 0.0);
    }

    void addDay(const CWrDayData& record, CErtragValues& computed) const
    {
        const int n = usedInverters();
        for (int j = 0; j < n; ++j) {
            const double day = record.DaySums[j];
            computed.DayValues[j] = day;
            computed.MonthValues[j] = m_running.MonthValues[j] + day;
            computed.YearValues[j] = m_running.YearValues[j] + day;
            computed.MonthTotal += day;
            computed.ThirdTotal += day;
        }
    }

    void keep(const CErtragValues& computed) { CErtragValues::CopyValues(&m_running, &computed); }

    void endDay(const platform::DateTime& c)
    {
        m_previousMonth = c.month();
        m_previousYear = c.year();
    }

    const CErtragValues& running() const { return m_running; }

private:
    CErtragValues m_running;
    int m_previousMonth = 0;
    int m_previousYear = 0;
};

// One run over all days; holds the running values between the days.
class Run {
public:
    Run(bool silent, JobUi& ui)
        : m_silent(silent)
        , m_ui(ui)
        , m_folders(SonnwachtContext::projectFolder())
    {
    }

    int execute(const platform::DateTime& first, const platform::DateTime& last)
    {
        if (!m_folders.finishLeftOver() || !m_folders.keepOld())
            return end(-1);
        switch (enterDays(first, last)) {
        case Entering::Stopped: return abandon();
        case Entering::WriteFailed: return fail();
        case Entering::Done: break;
        }
        // Old files of days outside the run go (before the first daily-file date, after Today).
        if (!m_folders.removeAllBut(dayPaths(first, last))
            || !m_folders.commit(CResultDataFile::FileText(&m_yields.running())))
            return fail();
        m_ui.hideProgress();
        if (!m_silent) {
            m_ui.message("Ertrag-Dateien wurden erfolgreich neu berechnet!\n\n" + std::to_string(m_count)
                         + " fehlerhafte Ertrag-Dateien wurden korrigiert.\n\n");
        }
        m_ui.refreshCharts(true);
        return m_count;
    }

private:
    enum class Entering { Done, Stopped, WriteFailed };

    // Enters the days in date order. The later days' logger files are read, and their old
    // day-yield files moved back and read, on the reader threads meanwhile; they are done
    // with when this returns, so the folders are the caller's again.
    Entering enterDays(const platform::DateTime& first, const platform::DateTime& last)
    {
        const std::int64_t days = std::max<std::int64_t>(1, first.daysTo(SonnwachtContext::today()));
        const CProjectParameters& project = SonnwachtContext::project();
        // Only the day's energy is summed.
        LoggerDayPrefetch loggerDays(loggerPaths(first, last), project.WrNumber, project.Intervall, WrColumns::E_D_WR,
                                     [first](std::size_t index, LoggerDayPrefetch::Day& day) {
                                         readOldFile(first.addDays(static_cast<std::int64_t>(index)), day);
                                     });
        std::int64_t i = 0;
        for (platform::DateTime c = first; c <= last; c = c.addDays(1), ++i) {
            if (m_ui.stopRequested())
                return Entering::Stopped;
            if (!enterDay(c, loggerDays.take(static_cast<std::size_t>(i))))
                return Entering::WriteFailed;
            m_ui.setProgress(static_cast<int>(std::min<std::int64_t>(100, (i + 1) * 100 / days)));
        }
        return Entering::Done;
    }

    // On a reader thread: the day-yield file of date as it stands, read ahead of its day. The
    // entering changes only the day it enters, so a later day's file is still the old one.
    static void readOldFile(const platform::DateTime& date, LoggerDayPrefetch::Day& day)
    {
        day.yieldsRead = CErtragFile::Read(date, day.yields.get());
    }

    // The day-yield files of the days first to last, whether they exist or not.
    static std::set<std::string> dayPaths(const platform::DateTime& first, const platform::DateTime& last)
    {
        std::set<std::string> paths;
        for (platform::DateTime c = first; c <= last; c = c.addDays(1))
            paths.insert(CErtragFile::PathOf(c));
        return paths;
    }

    // The logger files of the days first to last; none where the project path is not usable.
    static std::vector<std::string> loggerPaths(const platform::DateTime& first, const platform::DateTime& last)
    {
        std::vector<std::string> paths;
        const bool usable = SonnwachtContext::projectPathIsUsable();
        for (platform::DateTime c = first; c <= last; c = c.addDays(1))
            paths.push_back(usable ? CWrDataFile::PathOf(c) : std::string());
        return paths;
    }

    // One day with its logger file and its old day-yield file read: returns false only when
    // its file cannot be written.
    bool enterDay(const platform::DateTime& c, const LoggerDayPrefetch::Day& loggerDay)
    {
        CErtragValues computed;
        bool changed = false;
        // Every year of the run has its folder, with or without a day-yield file in it; the day
        // is written and removed only through it.
        const platform::FolderHandle* year = m_folders.yearFolder(c.year());
        if (!year)
            return false;

        const CProjectParameters& project = SonnwachtContext::project();
        const bool dataOk = CWrDataFile::Report(loggerDay.outcome, project.WrNumber, project.Intervall);
        const CWrDayData* record = loggerDay.record.get();
        const CErtragValues& stored = *loggerDay.yields;
        const bool fileOk = loggerDay.yieldsRead;
        if (dataOk && !fileOk) {
            ++m_count;
            changed = true;
        }
        m_yields.beginDay(c, computed);
        if (dataOk) {
            m_yields.addDay(*record, computed);
            if (fileOk && differsFromFile(computed, stored)) {
                ++m_count;
                changed = true;
            }
            m_yields.keep(computed);
            if (changed && !CErtragFile::WriteIn(*year, c, &computed))
                return false;
        } else if (fileOk) {
            year->remove(CErtragFile::NameOf(c));
            ++m_count;
        }
        m_yields.endDay(c);
        return true;
    }

    // A file that could not be written: every file is as before the run (or, when only the
    // finishing of a committed run failed, as after it).
    int fail()
    {
        m_folders.finishLeftOver();
        if (!m_silent)
            m_ui.message(kWriteFailed);
        return end(-1);
    }

    // The user closed the program: every file is as before the run.
    int abandon()
    {
        m_folders.finishLeftOver();
        return end(-1);
    }

    int end(int result)
    {
        m_ui.hideProgress();
        return result;
    }

    bool m_silent;
    JobUi& m_ui;
    YieldFolderSwap m_folders;
    RunningYields m_yields;
    int m_count = 0;
};

// The same run on staged files: the logger files are read through the batch, and what the run
// would write or remove below "Ertrag" (and "Result.zab") is staged there instead.
class StagedRun {
public:
    StagedRun(StagedProjectFiles& files, JobUi& ui)
        : m_files(files)
        , m_ui(ui)
    {
    }

    int execute(const platform::DateTime& first, const platform::DateTime& last)
    {
        const std::int64_t days = std::max<std::int64_t>(1, first.daysTo(SonnwachtContext::today()));
        std::set<std::string> runPaths;
        std::int64_t i = 0;
        for (platform::DateTime c = first; c <= last; c = c.addDays(1), ++i) {
            enterDay(c);
            runPaths.insert(CErtragFile::PathOf(c));
            m_ui.setProgress(static_cast<int>(std::min<std::int64_t>(100, (i + 1) * 100 / days)));
        }
        m_files.write(CResultDataFile::Path(), CResultDataFile::FileText(&m_yields.running()));
        removeFilesOutsideRun(runPaths);
        return m_count;
    }

private:
    void enterDay(const platform::DateTime& c)
    {
        CErtragValues computed;
        CErtragValues stored;
        auto record = std::make_unique<CWrDayData>();
        const bool dataOk = m_files.readWrDay(c, record.get());
        const bool fileOk = m_files.readErtrag(c, &stored);
        bool changed = dataOk && !fileOk;
        m_yields.beginDay(c, computed);
        if (dataOk) {
            m_yields.addDay(*record, computed);
            changed = changed || (fileOk && differsFromFile(computed, stored));
            m_yields.keep(computed);
            if (changed)
                m_files.write(CErtragFile::PathOf(c), CErtragFile::FileText(computed));
        } else if (fileOk) {
            m_files.remove(CErtragFile::PathOf(c));
            changed = true;
        }
        m_count += changed ? 1 : 0;
        m_yields.endDay(c);
    }

    // What the folder swap removes: every file below "Ertrag" that is no day of the run, listed
    // through the project folder held, without following a link.
    void removeFilesOutsideRun(const std::set<std::string>& runPaths)
    {
        const std::string folder = SonnwachtContext::project().ProjectPath + "Ertrag";
        removeFilesBelow(SonnwachtContext::projectFolder()->folderAt(folder, false), folder, runPaths);
    }

    void removeFilesBelow(const platform::FolderHandle& folder, const std::string& path,
                          const std::set<std::string>& runPaths)
    {
        for (const std::string& name : folder.names()) {
            const std::string below = path + "/" + name;
            const platform::FolderHandle::Kind kind = folder.kindOf(name);
            if (kind == platform::FolderHandle::Kind::Folder)
                removeFilesBelow(folder.child(name), below, runPaths);
            else if (kind == platform::FolderHandle::Kind::File && runPaths.count(below) == 0)
                m_files.remove(below);
        }
    }

    StagedProjectFiles& m_files;
    JobUi& m_ui;
    RunningYields m_yields;
    int m_count = 0;
};

} // namespace

int CErtragRecalculation::Recalculate(bool silent, JobUi& ui)
{
    const platform::DateTime first = SonnwachtContext::project().DateFirstTagesfiles.date();
    const platform::DateTime last = SonnwachtContext::today().date();
    if (!first.isValid() || first > last) {
        if (!silent)
            ui.message(kFirstDateAfterToday);
        return -1;
    }
    // A folder deleted while the project was open is named, not made anew.
    const std::string missing = SonnwachtContext::project().MissingFolderMessage();
    if (!missing.empty()) {
        if (!silent)
            ui.message(missing);
        return -1;
    }
    if (!silent && ui.message(kQuestion, static_cast<int>(platform::MessageButtons::YesNo)) != platform::IdYes)
        return 0;
    ui.showProgress(kProgressText);
    return Run(silent, ui).execute(first, last);
}

int CErtragRecalculation::RecalculateStaged(StagedProjectFiles& files, JobUi& ui)
{
    const platform::DateTime first = SonnwachtContext::project().DateFirstTagesfiles.date();
    const platform::DateTime last = SonnwachtContext::today().date();
    if (!first.isValid() || first > last)
        return -1;
    ui.showProgress(kProgressText);
    const int count = StagedRun(files, ui).execute(first, last);
    ui.hideProgress();
    return count;
}
