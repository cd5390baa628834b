/*
 * Keeps each project day's yield file under "Ertrag/<year>", which holds three lines of
 * per-inverter values: the day, the month so far and the year so far, each under a fixed heading.
 * FileText and ParseFileText turn a CErtragValues into that text and back, and Read, Write,
 * WriteIn and ReplaceFile move the text to and from disk. UpdateDayValues enters one day: it reads
 * the results file, then continues the month and year sums either from the same day's old file or
 * from an earlier day's file. It stages the day, the later files of the month and year that
 * CarryForward adjusts, and the results, so one commit writes them all. Every path and inverter
 * count comes from SonnwachtContext::project() at the moment of the call.
 */
#include "sonnwacht/data/CErtragFile.h"

#include "platform/AtomicFileBatch.h"
#include "platform/WholeFile.h"

#include "FieldNumbers.h"
#include "LineFields.h"
#include "TextLineCursor.h"

#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CResultDataFile.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "platform/Cp1252.h"
#include "platform/ErrorText.h"
#include "platform/MessageService.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>

namespace {

const char* const WriteFailed = "Fehler beim Öffnen der Ertrag-Datei!";

// The box for a yield file that could not be written: where and why below the first line.
void tellWriteFailed(const platform::AtomicFileBatch::Failure& failure)
{
    platform::messageBox(std::string(WriteFailed) + "\n\n" + platform::ErrorText::folderAndCause(failure.path, failure.error));
}

// One entry per inverter and a spare for the blank behind the last separator.
using ValueLineFields = LineFieldsOf<MAX_WR_NUMBER + 1>;

// WrNumber clamped to 0..MAX_WR_NUMBER, so a negative or oversized count in the project never
// indexes past the value arrays; every per-inverter loop in this file uses it.
int usedEntries()
{
    return std::clamp(SonnwachtContext::project().WrNumber, 0, MAX_WR_NUMBER);
}

std::string yearFolder(int year)
{
    // ProjectPath is joined without a separator, so it must already end in one; the result has no
    // trailing slash.
    std::string folder = SonnwachtContext::project().ProjectPath + "Ertrag/";
    FieldNumbers::appendInt(folder, year);
    return folder;
}

// One level only: the project's "Ertrag" folder exists from project creation.
void makeYearFolder(int year)
{
    // Errors are dropped. An existing folder is the common case, and any other failure is left to
    // the file write that follows.
    std::error_code ignored;
    std::filesystem::create_directory(yearFolder(year), ignored);
}

// "address: value; " for every inverter, in Windows-1252.
void appendValueLine(std::string& out, const WrValueArray& values)
{
    const CProjectParameters& project = SonnwachtContext::project();
    const int n = usedEntries();
    for (int i = 0; i < n; ++i) {
        const std::size_t index = static_cast<std::size_t>(i);
        // An inverter with no entry in WrAddresses gets no address, only ": value; ", so the
        // values keep their positions.
        if (index < project.WrAddresses.size())
            out += platform::Cp1252::fromUtf8(project.WrAddresses[index]);
        out += ": ";
        // The value's text form is what later reads see; UpdateDayValues parses its staged text
        // back so that its totals follow the file, not the values in memory.
        FieldNumbers::appendFixed3(out, values[index]);
        out += "; ";
    }
    out += "\r\n";
}

// Entry i is the part behind ":" of field i+1 at ";"; a missing entry reads as 0.
double readValueLine(std::string_view line, bool hadLineEnd, WrValueArray& values)
{
    // A line missing from the file arrives empty here, so every entry reads 0 and the returned sum
    // is 0.
    const ValueLineFields fields(line, hadLineEnd, ';');
    const int n = usedEntries();
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        double value = 0.0;
        if (fields.has(i + 1)) {
            // Only the part behind ":" is read and the address is ignored; this is why
            // CProjectFile refuses addresses that hold ";" or ":".
            const LineFieldsOf<2> parts(fields.field(i + 1), false, ':');
            if (parts.has(2))
                value = FieldNumbers::readDouble(parts.field(2));
        }
        values[static_cast<std::size_t>(i)] = value;
        sum += value;
    }
    return sum;
}

bool sameMonth(const platform::DateTime& a, const platform::DateTime& b)
{
    return a.year() == b.year() && a.month() == b.month();
}

} // namespace

std::string CErtragFile::NameOf(const platform::DateTime& date)
{
    std::string name;
    FieldNumbers::appendInt(name, date.day());
    name += '_';
    FieldNumbers::appendInt(name, date.month());
    name += '_';
    FieldNumbers::appendInt(name, date.year());
    return name + ".yek";
}

std::string CErtragFile::PathOf(const platform::DateTime& date)
{
    return yearFolder(date.year()) + "/" + NameOf(date);
}

// The parser relies on this layout: heading, day line, blank, heading, month line, blank, heading,
// year line, then a blank line and the end marker.
std::string CErtragFile::FileText(const CErtragValues& values)
{
    std::string text = "Tageswerte Wechselrichter:\r\n";
    appendValueLine(text, values.DayValues);
    text += "\r\nTages-Gesamtwerte Wechselrichter aktueller Monat:\r\n";
    appendValueLine(text, values.MonthValues);
    text += "\r\nTages-Gesamtwerte Wechselrichter aktuelles Jahr:\r\n";
    appendValueLine(text, values.YearValues);
    text += "\r\nXXXXX\r\n";
    return text;
}

void CErtragFile::ParseFileText(std::string_view bytes, CErtragValues& values)
{
    // Lines 2, 5 and 8 hold the day, month and year values; a missing line reads as zeros.
    std::array<std::string_view, 8> lines{};
    std::array<bool, 8> lineEnds{};
    TextLineCursor cursor(bytes);
    // Reads at most eight lines. Text after them is ignored, and lines never reached stay empty
    // views.
    for (std::size_t i = 0; i < lines.size() && cursor.next(lines[i], lineEnds[i]); ++i) {
    }
    // The day line's sum goes into ThirdTotal. MonthTotal and YearTotal take the sums of the other
    // two lines.
    values.ThirdTotal = readValueLine(lines[1], lineEnds[1], values.DayValues);
    values.MonthTotal = readValueLine(lines[4], lineEnds[4], values.MonthValues);
    values.YearTotal = readValueLine(lines[7], lineEnds[7], values.YearValues);
}

bool CErtragFile::ReplaceFile(const platform::DateTime& date, const std::string& text)
{
    // Without a usable project path nothing is written and no message is shown.
    if (!SonnwachtContext::projectPathIsUsable())
        return false;
    // This batch holds no folder, so the year's folder is made before staging.
    makeYearFolder(date.year());
    platform::AtomicFileBatch batch;
    // A staging failure and a commit failure both end here; lastFailure gives the file and the
    // cause for the box.
    if (!batch.stage(PathOf(date), text) || !batch.commit()) {
        tellWriteFailed(batch.lastFailure());
        return false;
    }
    return true;
}

bool CErtragFile::Write(const platform::DateTime& date, const CErtragValues* values)
{
    return ReplaceFile(date, FileText(*values));
}

bool CErtragFile::WriteIn(const platform::FolderHandle& yearFolder, const platform::DateTime& date,
                          const CErtragValues* values)
{
    if (!SonnwachtContext::projectPathIsUsable())
        return false;
    platform::AtomicFileBatch batch;
    // Staged by name inside the already open year folder, with the full path beside it. The year
    // folder is not made here.
    if (!batch.stageIn(yearFolder, NameOf(date), PathOf(date), FileText(*values)) || !batch.commit()) {
        tellWriteFailed(batch.lastFailure());
        return false;
    }
    return true;
}

bool CErtragFile::Read(const platform::DateTime& date, CErtragValues* values)
{
    if (!SonnwachtContext::projectPathIsUsable())
        return false;
    platform::WholeFile file;
    // A missing or unreadable file gives false without a message; FindPreviousDay relies on this
    // to skip days that have no file.
    if (!file.read(PathOf(date)))
        return false;
    ParseFileText(file.bytes(), *values);
    return true;
}

bool CErtragFile::FindPreviousDay(const platform::DateTime& date, CErtragValues& previous,
                                  platform::DateTime& previousDate)
{
    // Only days of the same year are tried, one file read each, back to its first day. With no
    // earlier file the result is false, and ContinueEarlierDay then starts month and year from
    // zero.
    for (platform::DateTime day = date.addDays(-1); day.isValid() && day.year() == date.year();
         day = day.addDays(-1)) {
        if (Read(day, &previous)) {
            previousDate = day;
            return true;
        }
    }
    return false;
}

// For a day already on file: carried becomes the new day values minus the old ones, and month and
// year continue from the old file's sums plus that change. Example: old day 10 and month 100, new
// day 12, gives carried 2 and month 102. The return, 2 here, is the change summed over the
// inverters.
double CErtragFile::ContinueEnteredDay(const CErtragValues& old, CErtragValues& values, CErtragValues& carried)
{
    const int n = usedEntries();
    CErtragValues::SubtractValues(carried.DayValues, values.DayValues, old.DayValues);
    double plantChange = 0.0;
    for (int i = 0; i < n; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        values.MonthValues[k] = old.MonthValues[k] + carried.DayValues[k];
        values.YearValues[k] = old.YearValues[k] + carried.DayValues[k];
        plantChange += carried.DayValues[k];
    }
    return plantChange;
}

// For a new day: the month continues from the nearest earlier file only when that file is in the
// same month, and the year continues from it in any case. Example: last file in the previous month
// with month 300 and year 900, new day 15, gives month 15 and year 915. The whole day is carried
// to later files.
void CErtragFile::ContinueEarlierDay(const platform::DateTime& date, CErtragValues& values, CErtragValues& carried)
{
    const int n = usedEntries();
    auto previous = std::make_unique<CErtragValues>();
    platform::DateTime previousDate;
    const bool found = FindPreviousDay(date, *previous, previousDate);
    const bool monthGoesOn = found && sameMonth(previousDate, date);
    for (int i = 0; i < n; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const double day = values.DayValues[k];
        values.MonthValues[k] = (monthGoesOn ? previous->MonthValues[k] : 0.0) + day;
        values.YearValues[k] = (found ? previous->YearValues[k] : 0.0) + day;
        carried.DayValues[k] = day;
    }
}

bool CErtragFile::UpdateDayValues(const platform::DateTime& date, CErtragValues* values)
{
    platform::AtomicFileBatch batch;
    // A file that could not be read has shown its message; one that could not be written has not.
    if (!(UpdateDayValues(date, values, batch) && batch.commit())) {
        if (!batch.lastFailure().path.empty())
            tellWriteFailed(batch.lastFailure());
        return false;
    }
    return true;
}

// Stages without committing, so a caller can put more files in the same batch and write them all
// or none.
bool CErtragFile::UpdateDayValues(const platform::DateTime& date, CErtragValues* values,
                                  platform::AtomicFileBatch& batch)
{
    if (!SonnwachtContext::projectPathIsUsable())
        return false;
    auto results = std::make_unique<CErtragValues>();
    // Without the results file the day is not entered at all.
    if (!CResultDataFile::Read(results.get()))
        return false;

    // What the later files of the month and year gain: the change of a day entered again,
    // else the new day's values.
    auto old = std::make_unique<CErtragValues>();
    auto carried = std::make_unique<CErtragValues>();
    // Whether the date already has a file decides between carrying only the change and carrying
    // the whole day.
    const bool enteredBefore = Read(date, old.get());
    double plantChange = 0.0;
    if (enteredBefore)
        plantChange = ContinueEnteredDay(*old, *values, *carried);
    else
        ContinueEarlierDay(date, *values, *carried);

    // Stage the day, then take its values back as the stored text gives them. A batch that holds
    // the project folder makes the year's folder itself, through it.
    const std::string text = FileText(*values);
    if (!batch.holdsFolders())
        makeYearFolder(date.year());
    if (!batch.stage(PathOf(date), text))
        return false;
    // From here the values hold exactly what the staged text says, so ThirdTotal is the day line's
    // sum as stored.
    ParseFileText(text, *values);
    // A re-entered day adds only its change to the results' ThirdTotal, a new day its whole sum
    // (results 1000, new day sum 25, gives 1025). MonthTotal is replaced by the day file's month
    // sum.
    results->ThirdTotal += enteredBefore ? plantChange : values->ThirdTotal;
    results->MonthTotal = values->MonthTotal;
    // A false from CarryForward stops the run before the results are staged.
    return CarryForward(date, *carried, batch) && CResultDataFile::Stage(results.get(), batch);
}

bool CErtragFile::CarryForward(const platform::DateTime& date, const CErtragValues& carried,
                               platform::AtomicFileBatch& batch)
{
    // Walks from Today back to the day after date and skips days without a file. It adds carried
    // to the month sums of files in date's month and to the year sums of files in its year. A date
    // on or after Today stages nothing.
    const int n = usedEntries();
    const platform::DateTime first = date.date();
    auto later = std::make_unique<CErtragValues>();
    platform::WholeFile file;
    for (platform::DateTime day = SonnwachtContext::today().date(); day.isValid() && day > first;
         day = day.addDays(-1)) {
        if (!file.read(PathOf(day)))
            continue;
        // later is reused across days: ParseFileText overwrites the project's entries of all three
        // lines, so nothing from the previous day remains.
        ParseFileText(file.bytes(), *later);
        const bool sameYear = day.year() == date.year();
        const bool inMonth = sameMonth(day, date);
        for (int i = 0; i < n; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            if (inMonth)
                later->MonthValues[k] += carried.DayValues[k];
            if (sameYear)
                later->YearValues[k] += carried.DayValues[k];
        }
        const std::string text = FileText(*later);
        // A file whose text stays as it is (a later year's) need not be rewritten.
        if (text == file.bytes())
            continue;
        if (!batch.stage(PathOf(day), text))
            return false;
    }
    return true;
}
