/*
 * Generates synthetic inverter day files for a run of consecutive days from a fixed first day, in
 * an output folder given at construction. Each file follows the layout of CWrDataFile's day files:
 * an info section whose date comes from the file name, the shared column and unit lines, then one
 * line per inverter for each of 96 quarter-hour rows. WriteDayFile creates the folder when needed
 * and replaces each file atomically. When that fails, it works out a reason and shows it.
 */
#include "sonnwacht/data/CTestDataGenerator.h"

#include "FieldNumbers.h"
#include "WrDayFileFormat.h"

#include "sonnwacht/data/CWrDataFile.h"

#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

constexpr int Inverters = 23;
constexpr int IntervalSeconds = 900;
// 900-second intervals give 96 rows per day.
constexpr int RowsPerDay = 24 * 3600 / IntervalSeconds;

void appendLine(std::string& out, std::string_view line)
{
    out.append(line);
    out.append("\r\n");
}

void appendRow(std::string& out, int row)
{
    // Each time marks the end of its interval: row 0 gives 00:15:00, and row 95 gives 86400 s,
    // written as 24:00:00.
    const int secondsOfDay = (row + 1) * IntervalSeconds; // 00:15 ... 24:00
    std::string time;
    FieldNumbers::appendTwoDigits(time, secondsOfDay / 3600);
    time += ':';
    FieldNumbers::appendTwoDigits(time, secondsOfDay / 60 % 60);
    time += ":00";
    // Values are predictable: in row 0, inverter 3 has energy 10 and all seven measured fields are
    // 110.000.
    const int v = 100 + row;
    for (int address = 1; address <= Inverters; ++address) {
        const int energy = 5 * (address - 1);
        out += time;
        out += ';';
        FieldNumbers::appendInt(out, IntervalSeconds);
        out += ';';
        FieldNumbers::appendInt(out, address);
        for (int i = 0; i < 7; ++i) {
            out += ';';
            FieldNumbers::appendFixed3(out, v + energy);
        }
        out += ';';
        FieldNumbers::appendInt(out, energy);
        out += "\r\n";
    }
}

const platform::DateTime kFirstDay(2005, 12, 1);
constexpr int kDays = 40;

// What kept the file from being replaced: the two refusals that set no error number first.
std::string whyNotReplaced(const std::string& path, int error)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return "Dort steht ein Ordner.";
    // A file counts as read-only when its mode has no write bit or access() refuses writing; this
    // is tested after the folder case, so a folder is never reported as read-only.
    if (::stat(path.c_str(), &info) == 0 && ((info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0))
        return "Die Datei ist schreibgeschützt.";
    // Otherwise the errno passed in is used when it is set, else a generic text.
    return error != 0 ? std::string(std::strerror(error)) : std::string("Die Datei kann nicht ersetzt werden.");
}

} // namespace

CTestDataGenerator::CTestDataGenerator(std::string outputFolder)
    : m_outputFolder(std::move(outputFolder))
{
}

bool CTestDataGenerator::GenerateDays()
{
    // The finish message appears even when a day failed; that day has already shown its own
    // message.
    WriteDays();
    platform::messageBox("Fertig!");
    return true;
}

// A failure of one day would be the failure of every other: the first one ends the run.
bool CTestDataGenerator::WriteDays()
{
    platform::DateTime day = kFirstDay;
    for (int i = 0; i < kDays; ++i, day = day.addDays(1)) {
        if (!WriteDayFile(day))
            return false;
    }
    return true;
}

std::string CTestDataGenerator::FirstExistingDayFile() const
{
    platform::DateTime day = kFirstDay;
    for (int i = 0; i < kDays; ++i, day = day.addDays(1)) {
        const std::string path = DayFilePath(day);
        std::error_code error;
        // symlink_status counts any entry at the path, a dangling link included; with the
        // error_code overload, a failed query throws nothing and counts as absent.
        if (std::filesystem::exists(std::filesystem::symlink_status(path, error)))
            return path;
    }
    return std::string();
}

std::string CTestDataGenerator::DayFilePath(const platform::DateTime& date) const
{
    std::string name;
    CWrDataFile::MakeInverterFileName(name, date);
    return platform::Paths::join(m_outputFolder, name);
}

bool CTestDataGenerator::WriteDayFile(const platform::DateTime& date)
{
    std::error_code folderError;
    // An already existing folder is no error; a failure is kept and reported only if the write
    // then fails.
    std::filesystem::create_directory(m_outputFolder, folderError);
    std::string name;
    CWrDataFile::MakeInverterFileName(name, date);

    std::string text;
    appendLine(text, "[info]");
    appendLine(text, "Anlage=PV-Anlage");
    // The date line holds the date part of the file name, between "int_kwr_" and ".txt".
    appendLine(text, "Datum=" + name.substr(8, name.size() - 12));
    appendLine(text, "[messung]");
    appendLine(text, WrDayFileFormat::ColumnLine);
    appendLine(text, WrDayFileFormat::UnitLine);
    appendLine(text, "[Start]");
    for (int row = 0; row < RowsPerDay; ++row)
        appendRow(text, row);

    const std::string path = platform::Paths::join(m_outputFolder, name);
    // Cleared so that a replace which fails without setting errno is not blamed on an older error.
    errno = 0;
    if (!platform::TextFile::replaceAtomically(path, text)) {
        const std::string reason = folderError ? "Der Ordner kann nicht angelegt werden: " + folderError.message()
                                               : whyNotReplaced(path, errno);
        platform::messageBox("Fehler beim Öffnen der Datei!\n\n" + path + "\n\n" + reason);
        return false;
    }
    return true;
}
