/*
 * Carries out the meter adjustment and its removal against a StagedProjectFiles batch.
 * StageAdjustment or StageRemoval rewrites the period's logger day files in memory through
 * StageDays. CErtragRecalculation then recomputes the yield files inside the same batch, and
 * Commit writes everything at once. RunInsertJob also compares the actual reading with the reading
 * the staged yield files imply, stages a second pass when they differ, and stages the project
 * file's new adjustment date. The proposed periods and the date checks read the project parameters
 * and the Today of the running job from SonnwachtContext.
 */
#include "CZaehleranpassung.h"

#include "CErtragRecalculation.h"
#include "JobUi.h"
#include "JournaledDayEntry.h"
#include "CMailAccess.h"
#include "ProjectJournal.h"
#include "StagedProjectFiles.h"

#include "CKel_Standard1.h"
#include "platform/ErrorText.h"
#include "platform/MessageService.h"
#include "platform/Numbers.h"
#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CProjectFile.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CWrDataFile.h"
#include "sonnwacht/data/CWrDayData.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

const char* const kAdjustFailed = "Fehler bei der Stromzähleranpassung!";
const char* const kNoPeriod = "Fehler beim der Stromzähleranpassung!";
const char* const kAdjustProgress = "Führe Stromzähleranpassung durch - Bitte warten...";
const char* const kRemoveProgress = "Entferne Stromzähleranpassung - Bitte warten...";
const char* const kNoAdjustmentNeeded = "Keine Anpassung der Datenbankwerte an den Stromzählerstand erforderlich.";
const char* const kRepeat = "Ertrag-Dateien waren vor Stromzähleranpassung nicht aktuell. "
                            "Stromzähleranpassung wird nochmals durchgeführt.";
const char* const kAdjusted = "Werte der Datenbank wurden erfolgreich an den tatsächlichen Stromzählerstand angepasst.";
const char* const kRemoved = "Zähleranpassungen wurden erfolgreich entfernt.";

const char* const kProjectFileUnreadable = "Grund: Die Projektdatei konnte nicht gelesen werden.";
const char* const kProjectFileNotMade = "Grund: Der neue Inhalt der Projektdatei konnte nicht erstellt werden.";

// Why the batch went without the project file's new date, as the lines after the warning.
std::string whyLeftOut(const platform::AtomicFileBatch::Failure& failure)
{
    // A key failure keeps the journal's own wording; any other nonzero error becomes German text
    // through ErrorText.
    if (failure.error == ENOKEY)
        return ProjectJournal::KeyFailureText(failure);
    // Error 0: a link leading out of the data folder, refused (and told) by the batch.
    if (failure.error == 0)
        return "Grund: Die Projektdatei ist eine symbolische Verknüpfung auf eine Datei außerhalb des Datenordners.";
    return "Grund: " + platform::ErrorText::german(failure.error) + ".";
}

std::string formatted(const platform::DateTime& date)
{
    std::string text;
    CKel_Standard1::FormatDate(date, text);
    return text;
}

// The last day a period may reach: checkDate refuses every date from Today on.
platform::DateTime yesterday()
{
    return SonnwachtContext::today().date().addDays(-1);
}

// Clamped so that loops over inverters stay within the record's arrays even for a negative or
// oversized WrNumber; FileText still gets the unclamped WrNumber.
int usedInverters()
{
    return std::clamp(SonnwachtContext::project().WrNumber, 0, MAX_WR_NUMBER);
}

// The last row whose first inverter has a time; 0 when there is none.
int lastUsedRow(const CWrDayData& record)
{
    // Searching from the end finds the highest row with data, and only inverter 0 decides which
    // row every inverter uses.
    for (int row = MAX_DAY_INTERVALS - 1; row >= 0; --row) {
        if (!record.row(0, row).hasNoData())
            return row;
    }
    // A record without any data gives row 0, the same as one whose only data is in row 0, so
    // StageDays then changes row 0.
    return 0;
}

// The test order of both date checks: before the first yield file, not before Today, then the
// order of the two dates.
bool checkDate(const platform::DateTime& date, const char* which, bool wrongOrder, const char* orderMessage)
{
    const platform::DateTime first = SonnwachtContext::project().DateFirstErtragfiles.date();
    std::string message;
    // The tests run in order and only the first failure is reported: with the first yield file on
    // the 1st and Today the 10th, a date on the 10th is reported as after the last record of the
    // 9th, even if the order is also wrong.
    if (date < first)
        message = std::string("Fehler!\n\n") + which + " liegt vor Datum des ersten Datensatzes vom " + formatted(first) + ".";
    else if (date >= SonnwachtContext::today().date())
        message = std::string("Fehler!\n\n") + which + " liegt nach Datum des letzten Datensatzes vom "
            + formatted(yesterday()) + ".";
    else if (wrongOrder)
        message = orderMessage;
    if (message.empty())
        return true;
    // The box is shown here, so callers only see the boolean.
    platform::messageBox(message);
    return false;
}

} // namespace

CZaehleranpassung CZaehleranpassung::ProposedAdjustment()
{
    CZaehleranpassung record;
    // Starts one day after the last adjustment date, so the last adjusted day is not proposed
    // again.
    record.StartDate = SonnwachtContext::project().DatumLetzteZaehlerAnpassung.date().addDays(1);
    record.EndDate = yesterday();
    return record;
}

CZaehleranpassung CZaehleranpassung::ProposedRemoval()
{
    CZaehleranpassung record;
    record.StartDate = SonnwachtContext::project().DateFirstTagesfiles.date();
    record.EndDate = yesterday();
    return record;
}

bool CZaehleranpassung::CheckStartDate() const
{
    return checkDate(StartDate.date(), "Startdatum", StartDate.date() > EndDate.date(),
                     "Fehler!\n\nStartdatum liegt nach Enddatum.");
}

bool CZaehleranpassung::CheckEndDate() const
{
    return checkDate(EndDate.date(), "Enddatum", EndDate.date() < StartDate.date(),
                     "Fehler!\n\nEnddatum liegt vor Startdatum.");
}

double CZaehleranpassung::GetDatabaseMeterReading(const platform::DateTime& date, const StagedProjectFiles* files)
{
    const CProjectParameters& project = SonnwachtContext::project();
    const platform::DateTime first = project.DateFirstErtragfiles.date();
    const int n = usedInverters();
    double total = 0.0;
    auto values = std::make_unique<CErtragValues>();
    // With an invalid date or first-file date no year is scanned, and the result is only the
    // meter-exchange correction.
    bool reachedFirst = !date.isValid() || !first.isValid();
    for (int year = date.year(); !reachedFirst && year >= first.year(); --year) {
        // Each year counts with its last day-yield file up to the date, 1 January included.
        for (platform::DateTime day = year == date.year() ? date.date() : platform::DateTime(year, 12, 31);
             day.year() == year; day = day.addDays(-1)) {
            // A day before the first yield file ends the whole scan, not just the current year.
            if (day < first) {
                reachedFirst = true;
                break;
            }
            // With a batch the staged, uncommitted yield file is read, so RunInsertJob can measure
            // the effect of its own staged pass.
            const bool found = files ? files->readErtrag(day, values.get()) : CErtragFile::Read(day, values.get());
            // Going backwards, the first file found is the latest of that year up to date; its
            // year values for the used inverters are added and the year is done.
            if (found) {
                for (int j = 0; j < n; ++j)
                    total += values->YearValues[static_cast<std::size_t>(j)];
                break;
            }
        }
    }
    // The meter values are kWh and are scaled by 1000 to match the Wh total: 5,000,000 Wh, old
    // meters 2,000 kWh and a new meter installed at 300 kWh give 3,300,000 Wh.
    return total - project.GesamtwertZaehlerAlt * 1000.0 + project.EinbauwertZaehlerNeu * 1000.0;
}

bool CZaehleranpassung::ParseReading(const std::string& text, double& kWh)
{
    // Only blanks and tabs count as surrounding space; an empty or all-blank text fails.
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return false;
    std::string number = text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
    // "12,5" and "12.5" both read as 12.5, while "1.234,5" becomes "1.234.5" and fails because
    // text is left after the number.
    std::replace(number.begin(), number.end(), ',', '.');
    double value = 0.0;
    // from_chars ignores the locale and takes no leading "+"; it can return inf or nan, which the
    // finiteness test refuses.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return false;
    // kWh is only written on success.
    kWh = value;
    return true;
}

std::string CZaehleranpassung::FormatKWh(double kWh)
{
    return platform::Numbers::formatDisplay(kWh, 3);
}

bool CZaehleranpassung::StageAdjustment(StagedProjectFiles& files, JobUi& ui) const
{
    // Every failure path below hides this window before showing its message.
    ui.showProgress(kAdjustProgress);
    std::vector<std::string> missing;
    // Any daily file missing up to EndDate stops the job before anything is staged.
    if (CMailAccess::CountMissingDailyFiles(EndDate, missing) > 0) {
        const std::string text = CMailAccess::MissingFilesText(missing) + "\nAktualisieren Sie zunächst die Tagesfiles.\n";
        ui.hideProgress();
        ui.message(text);
        return false;
    }
    // Inclusive count: a period from a day to the same day gives 1.
    const std::int64_t days = StartDate.date().daysTo(EndDate.date()) + 1;
    // A non-positive day count or no used inverters leaves nothing to divide the difference by.
    if (days <= 0 || usedInverters() == 0) {
        ui.hideProgress();
        ui.message(kNoPeriod);
        return false;
    }
    // Every day and inverter gets the same share: 3000 Wh over 10 days and 3 inverters adds 100 Wh
    // per inverter per day.
    const double share = Difference / static_cast<double>(days) / usedInverters();
    // StageDays hides the progress window itself before its failure message.
    if (!StageDays(files, ui, share, false))
        return false;
    ui.hideProgress();
    return true;
}

bool CZaehleranpassung::StageRemoval(StagedProjectFiles& files, JobUi& ui) const
{
    ui.showProgress(kRemoveProgress);
    // The share is not used on removal, because the energy is set to 0.
    const bool staged = StageDays(files, ui, 0.0, true);
    ui.hideProgress();
    return staged;
}

bool CZaehleranpassung::StageDays(StagedProjectFiles& files, JobUi& ui, double share, bool removal) const
{
    const platform::DateTime first = StartDate.date();
    const platform::DateTime last = EndDate.date();
    // At least 1 so the progress division cannot divide by zero; a reversed period simply runs no
    // day.
    const std::int64_t days = std::max<std::int64_t>(1, first.daysTo(last) + 1);
    const int n = usedInverters();
    std::int64_t i = 1;
    for (platform::DateTime day = first; day <= last; day = day.addDays(1), ++i) {
        // Percentage of days done, capped at 100: day 3 of 7 shows 42.
        ui.setProgress(static_cast<int>(std::min<std::int64_t>(100, i * 100 / days)));
        auto record = std::make_unique<CWrDayData>();
        if (!files.readWrDay(day, record.get())) {
            // The removal passes over days without a file; the adjustment needs every day.
            if (removal)
                continue;
            ui.hideProgress();
            ui.message(kAdjustFailed);
            return false;
        }
        // One row per day, chosen by inverter 0, takes the whole daily share for every inverter.
        const int row = lastUsedRow(*record);
        for (int j = 0; j < n; ++j) {
            double& energy = record->row(j, row).E_D_WR;
            // Removal sets that row's energy to 0 whatever it held, not only a previously added
            // share.
            energy = removal ? 0.0 : energy + share;
        }
        std::string bytes;
        // The file's bytes are made in memory; nothing reaches the disk before Commit.
        if (!CWrDataFile::FileText(day, record.get(), SonnwachtContext::project().WrNumber, bytes)) {
            ui.hideProgress();
            ui.message(kAdjustFailed);
            return false;
        }
        files.write(CWrDataFile::PathOf(day), std::move(bytes));
    }
    return true;
}

std::string CZaehleranpassung::StageProjectFileDate(StagedProjectFiles& files) const
{
    const CProjectParameters& project = SonnwachtContext::project();
    // A fresh copy read from disk is changed, so SonnwachtContext::project() keeps its old date
    // here.
    CProjectParameters local;
    // The reader and the writer show their own messages where there is more to say.
    if (!CProjectFile::ReadWrite(project.ProjectFileName, CProjectFile::ReadFile, &local))
        return kProjectFileUnreadable;
    local.DatumLetzteZaehlerAnpassung = EndDate.date();
    // The new bytes are made in memory and join the batch: no scratch file on the way.
    std::string bytes;
    if (!CProjectFile::FileText(project.ProjectFileName, local, bytes))
        return kProjectFileNotMade;
    // A read-only project file keeps its date; the adjustment goes through all the same.
    files.writeIfReplaceable(CProjectFile::PathOf(project.ProjectFileName), std::move(bytes));
    return std::string();
}

bool CZaehleranpassung::Commit(const StagedProjectFiles& files, JobUi& ui,
                               std::vector<platform::AtomicFileBatch::Failure>* leftOut)
{
    // Files the batch had to go without are listed in leftOut and do not make the commit fail.
    platform::AtomicFileBatch::Failure failure;
    if (files.commit(leftOut, &failure))
        return true;
    // An empty reason (no path, or error 0) leaves just the general message.
    const std::string why = JournaledDayEntry::FailureText(failure);
    ui.message(why.empty() ? std::string(kAdjustFailed) : kAdjustFailed + ("\n\n" + why));
    return false;
}

bool CZaehleranpassung::RunInsertJob(JobUi& ui)
{
    StagedProjectFiles files;
    bool adjusted = false;
    // A zero difference stages no logger or yield file; only the project file's date is still
    // staged and committed.
    if (Difference == 0.0) {
        ui.message(kNoAdjustmentNeeded);
    } else {
        if (!StageAdjustment(files, ui))
            return false;
        // Recalculating inside the batch lets GetDatabaseMeterReading read the yield files the
        // first pass produced.
        CErtragRecalculation::RecalculateStaged(files, ui);
        // Restored if the second pass fails, so the record keeps the difference it came with.
        const double first = Difference;
        // ActualReading is kWh and the database reading Wh: 3300 kWh against 3,299,999.5 Wh leaves
        // 0.5, inside the tolerance, so there is no second pass.
        Difference = ActualReading * 1000.0 - GetDatabaseMeterReading(EndDate, &files);
        // The second pass spreads only the remaining difference, and its result is not checked
        // again.
        if (Difference > 1.0 || Difference < -1.0) {
            ui.message(kRepeat);
            if (!StageAdjustment(files, ui)) {
                Difference = first;
                return false;
            }
            CErtragRecalculation::RecalculateStaged(files, ui);
        }
        adjusted = true;
    }
    // A project file that cannot be read or written keeps its date; the adjustment still counts.
    std::string notDated = StageProjectFileDate(files);
    std::vector<platform::AtomicFileBatch::Failure> leftOut;
    // Up to here everything is staged in memory; on a failed commit the staged changes are not
    // written.
    if (!Commit(files, ui, &leftOut))
        return false;
    if (adjusted) {
        ui.message(kAdjusted);
        ui.refreshCharts(true);
    }
    // A reason from staging comes first; otherwise the first file left out of the commit gives the
    // reason.
    if (notDated.empty() && !leftOut.empty())
        notDated = whyLeftOut(leftOut.front());
    if (!notDated.empty()) {
        ui.message("Achtung!\n\nDas Enddatum der Stromzähleranpassung (" + formatted(EndDate.date())
                   + ") konnte nicht in der Projektdatei\n\n"
                   + CProjectFile::PathOf(SonnwachtContext::project().ProjectFileName) + "\n\ngespeichert werden.\n\n"
                   + notDated);
    }
    // True only when the date was stored; the other files may be committed even when this is
    // false.
    return notDated.empty();
}

bool CZaehleranpassung::DoAdjustment(JobUi& ui) const
{
    StagedProjectFiles files;
    if (!StageAdjustment(files, ui))
        return false;
    CErtragRecalculation::RecalculateStaged(files, ui);
    // Unlike RunInsertJob: no check against the meter, no second pass and no new date in the
    // project file.
    return Commit(files, ui);
}

bool CZaehleranpassung::DoRemoval(JobUi& ui) const
{
    StagedProjectFiles files;
    if (!StageRemoval(files, ui))
        return false;
    CErtragRecalculation::RecalculateStaged(files, ui);
    return Commit(files, ui);
}

bool CZaehleranpassung::RunRemoveJob(JobUi& ui) const
{
    if (!DoRemoval(ui))
        return false;
    // The message and the chart refresh come only after a successful commit.
    ui.message(kRemoved);
    ui.refreshCharts(true);
    return true;
}
