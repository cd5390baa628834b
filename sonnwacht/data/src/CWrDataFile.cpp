/*
 * Reads and writes the per-day inverter files under the project's WrData/<year> folder. Reading
 * loads the whole file and hands its bytes to WrDayFileReader together with the project's inverter
 * count and interval. ReadQuietly turns the reader's result into an Outcome without any message,
 * and Report turns an Outcome into a message box and a bool, so a caller can read many files and
 * report later. Writing builds the text with fileText, one line per inverter and interval, and
 * replaces the file atomically.
 */
#include "sonnwacht/data/CWrDataFile.h"

#include "platform/WholeFile.h"

#include "FieldNumbers.h"
#include "WrDayFileFormat.h"
#include "WrDayFileReader.h"

#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CWrDayData.h"
#include "sonnwacht/data/DataLimits.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "platform/Cp1252.h"
#include "platform/MessageService.h"
#include "platform/TextFile.h"

namespace {

void appendLine(std::string& out, std::string_view line)
{
    out.append(line);
    out.append("\r\n");
}

// "YYMMDD": year minus 2000, month and day with two digits each.
std::string shortDateText(const platform::DateTime& date)
{
    std::string text;
    // A year after 2099 yields three digits, since appendTwoDigits only pads values below ten.
    FieldNumbers::appendTwoDigits(text, date.year() - 2000);
    FieldNumbers::appendTwoDigits(text, date.month());
    FieldNumbers::appendTwoDigits(text, date.day());
    return text;
}

void appendDataLine(std::string& out, const WrIntervalRow& row)
{
    FieldNumbers::appendTwoDigits(out, row.hour);
    out.push_back(':');
    FieldNumbers::appendTwoDigits(out, row.minute);
    out.push_back(':');
    FieldNumbers::appendTwoDigits(out, row.second);
    out.push_back(';');
    FieldNumbers::appendInt(out, row.interval);
    out.push_back(';');
    FieldNumbers::appendInt(out, row.address);
    const double measured[7] = {row.U_DC_0, row.I_DC_0, row.P_DC_WR, row.U_AC_0,
                                row.I_AC_0, row.P_AC_WR, row.T_WR};
    // When all seven measured values are zero, their fields are written empty, only separators,
    // e.g. "06:00:00;300;2;;;;;;;;0.000"; the day energy is written in every case.
    bool allZero = true;
    for (double value : measured)
        allZero = allZero && value == 0.0;
    for (double value : measured) {
        out.push_back(';');
        if (!allZero)
            FieldNumbers::appendFixed3(out, value);
    }
    out.push_back(';');
    FieldNumbers::appendFixed3(out, row.E_D_WR);
    out.append("\r\n");
}

std::string fileText(const platform::DateTime& date, const CWrDayData& record, int inverterCount)
{
    std::string out;
    // An estimate of about 80 bytes per line for a full day plus room for the header, so the text
    // rarely needs to grow.
    out.reserve(static_cast<std::size_t>(inverterCount) * MAX_DAY_INTERVALS * 80 + 256);
    appendLine(out, "[info]");
    // PlantText is converted from UTF-8 to Cp1252 for the file.
    appendLine(out, platform::Cp1252::fromUtf8(record.PlantText));
    appendLine(out, "Datum=" + shortDateText(date));
    appendLine(out, "[messung]");
    appendLine(out, WrDayFileFormat::ColumnLine);
    appendLine(out, WrDayFileFormat::UnitLine);
    appendLine(out, "[Start]");
    // Row 0 is written for every inverter; each later row is written only if inverter 0 has data
    // in it, so a day that ended early yields a shorter file.
    for (int k = 0; k < MAX_DAY_INTERVALS; ++k) {
        for (int j = 0; j < inverterCount; ++j)
            appendDataLine(out, record.row(j, k));
        // A row whose first inverter has no time ends the day.
        if (k + 1 < MAX_DAY_INTERVALS && record.row(0, k + 1).hasNoData())
            break;
    }
    return out;
}

std::string clockText(int hour, int minute, int second)
{
    std::string text;
    FieldNumbers::appendTwoDigits(text, hour);
    text.push_back(':');
    FieldNumbers::appendTwoDigits(text, minute);
    text.push_back(':');
    FieldNumbers::appendTwoDigits(text, second);
    return text;
}

void describeMismatch(const WrDayFileReader::TimeMismatch& mismatch, CWrDataFile::Outcome& outcome)
{
    outcome.rowTime = clockText(mismatch.rowHour, mismatch.rowMinute, mismatch.rowSecond);
    outcome.line = mismatch.lineNumber;
    // The reader counts inverters from zero, while the message counts from one.
    outcome.inverter = mismatch.inverter + 1;
    outcome.lineTime = clockText(mismatch.hour, mismatch.minute, mismatch.second);
}

// The file holds as many inverters as the project, so it is not the setting that is wrong: one
// row of the file lacks a line, or one of its lines has another time.
std::string inconsistentRowText(const CWrDataFile::Outcome& outcome, int wrNumber)
{
    return "Fehler!\nDie Projekteinstellung für die Anzahl der Wechselrichter ist " + std::to_string(wrNumber)
           + ".\nDie Daten der Wechselrichter-Datei zur Uhrzeit " + outcome.rowTime
           + " sind unvollständig: Zeile " + std::to_string(outcome.line) + " der Datei sollte die Daten des "
           + std::to_string(outcome.inverter) + ". Wechselrichters zu dieser Uhrzeit enthalten, hat aber die Uhrzeit "
           + outcome.lineTime + ".\nBitte prüfen Sie die Wechselrichter-Datei.";
}

} // namespace

bool CWrDataFile::MakeInverterFileName(std::string& name, const platform::DateTime& date)
{
    name = "int_kwr_" + shortDateText(date) + ".txt";
    return true;
}

// Gives ProjectPath + "WrData/" + the four-digit year + "/int_kwr_YYMMDD.txt"; ProjectPath must
// already end with "/".
std::string CWrDataFile::PathOf(const platform::DateTime& date)
{
    std::string name;
    MakeInverterFileName(name, date);
    std::string path = SonnwachtContext::project().ProjectPath + "WrData/";
    FieldNumbers::appendInt(path, date.year());
    return path + "/" + name;
}

// When the file cannot be read, this returns false without going through Report.
bool CWrDataFile::Read(const platform::DateTime& date, CWrDayData* record, unsigned columns)
{
    if (!SonnwachtContext::projectPathIsUsable())
        return false;
    platform::WholeFile file;
    if (!file.read(PathOf(date)))
        return false;
    return ReadText(file.bytes(), record, columns);
}

bool CWrDataFile::ReadPath(const std::string& path, CWrDayData* record)
{
    platform::WholeFile file;
    if (!file.read(path))
        return false;
    return ReadText(file.bytes(), record);
}

// The file must match the project's current WrNumber and Intervall, or Report shows why it does
// not.
bool CWrDataFile::ReadText(std::string_view bytes, CWrDayData* record, unsigned columns)
{
    const CProjectParameters& project = SonnwachtContext::project();
    return Report(ReadQuietly(bytes, record, project.WrNumber, project.Intervall, columns), project.WrNumber,
                  project.Intervall);
}

CWrDataFile::Outcome CWrDataFile::ReadQuietly(std::string_view bytes, CWrDayData* record, int wrNumber,
                                              int intervall, unsigned columns)
{
    WrDayFileReader reader(bytes, wrNumber, intervall, *record, columns);
    Outcome outcome;
    switch (reader.read()) {
    case WrDayFileReader::Result::Loaded: outcome.kind = Outcome::Loaded; break;
    case WrDayFileReader::Result::FormatError: outcome.kind = Outcome::FormatError; break;
    case WrDayFileReader::Result::InverterCountMismatch:
        outcome.kind = Outcome::InverterCountMismatch;
        // The file's own inverter count is taken from the bytes so that Report can tell a wrong
        // setting from an incomplete row.
        outcome.fileInverters = WrDayFileReader::inverterCountOf(bytes);
        describeMismatch(reader.timeMismatch(), outcome);
        break;
    case WrDayFileReader::Result::IntervalMismatch:
        outcome.kind = Outcome::IntervalMismatch;
        outcome.deviatingInterval = reader.deviatingInterval();
        break;
    }
    return outcome;
}

bool CWrDataFile::Report(const Outcome& outcome, int wrNumber, int intervall, const std::string& file)
{
    // A non-empty file name is appended to every message after a blank line.
    const std::string about = file.empty() ? std::string() : "\n\n" + file;
    switch (outcome.kind) {
    case Outcome::Loaded:
        return true;
    // NotRead ends quietly with false.
    case Outcome::NotRead:
        return false;
    case Outcome::FormatError:
        platform::messageBox("Fehler!\nUngültiges Format der Wechselrichter-Datei" + about);
        return false;
    case Outcome::InverterCountMismatch:
        // Equal counts mean the setting is right but a row lacks a line or holds a line with
        // another time, so that is what the message describes.
        if (outcome.fileInverters == wrNumber) {
            platform::messageBox(inconsistentRowText(outcome, wrNumber) + about);
            return false;
        }
        // Otherwise the counts differ; the wording is singular for one inverter in the file and
        // plural for any other count.
        platform::messageBox("Fehler!\nDie Projekteinstellung für die Anzahl der Wechselrichter ist "
                             + std::to_string(wrNumber) + ".\nDie Wechselrichter-Datei enthält Daten von "
                             + std::to_string(outcome.fileInverters)
                             + (outcome.fileInverters == 1 ? " Wechselrichter." : " Wechselrichtern.")
                             + "\nDie Einstellung stimmt nicht mit den Daten in der Wechselrichter-Datei überein."
                               "\nBitte passen Sie die Projekteinstellung an."
                             + about);
        return false;
    case Outcome::IntervalMismatch:
        platform::messageBox("Fehler!\nSpeicherintervall der in der Wechselrichter-Datei abgelegten Daten ist "
                             + std::to_string(outcome.deviatingInterval) + " s.\nDie Projekteinstellung ist "
                             + std::to_string(intervall) + " s.\nBitte passen Sie die Projekteinstellung an." + about);
        return false;
    }
    // Any kind not handled above gives false without a message.
    return false;
}

bool CWrDataFile::Write(const platform::DateTime& date, const CWrDayData* record, int inverterCount)
{
    if (!SonnwachtContext::projectPathIsUsable())
        return false;
    std::string bytes;
    if (!FileText(date, record, inverterCount, bytes))
        return false;
    if (!platform::TextFile::replaceAtomically(PathOf(date), bytes)) {
        platform::messageBox("Fehler beim Öffnen der Wr-Datei!");
        return false;
    }
    return true;
}

bool CWrDataFile::FileText(const platform::DateTime& date, const CWrDayData* record, int inverterCount,
                           std::string& bytes)
{
    // The table holds at most MAX_WR_NUMBER inverters; a larger count is refused with a message,
    // and bytes is left untouched.
    if (inverterCount > MAX_WR_NUMBER) {
        platform::messageBox("Fehler beim Erstellen der Wr-Datei!");
        return false;
    }
    bytes = fileText(date, *record, inverterCount);
    return true;
}
