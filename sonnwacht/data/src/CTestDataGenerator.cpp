#include "sonnwacht/data/CTestDataGenerator.h"

#include "FieldNumbers.h"
#include "WrDayFileFormat.h"

#include "sonnwacht/data/CWrDataFile.h"

#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <filesystem>

namespace {

constexpr int Inverters = 23;
constexpr int IntervalSeconds = 900;
constexpr int RowsPerDay = 24 * 3600 / IntervalSeconds;

void appendLine(std::string& out, std::string_view line)
{
    out.append(line);
    out.append("\r\n");
}

void appendRow(std::string& out, int row)
{
    const int secondsOfDay = (row + 1) * IntervalSeconds; // 00:15 ... 24:00
    std::string time;
    FieldNumbers::appendTwoDigits(time, secondsOfDay / 3600);
    time += ':';
    FieldNumbers::appendTwoDigits(time, secondsOfDay / 60 % 60);
    time += ":00";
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

} // namespace

CTestDataGenerator::CTestDataGenerator(std::string outputFolder)
    : m_outputFolder(std::move(outputFolder))
{
}

bool CTestDataGenerator::GenerateDays()
{
    WriteDays();
    platform::messageBox("Fertig!");
    return true;
}

bool CTestDataGenerator::WriteDays()
{
    bool all = true;
    platform::DateTime day(2005, 12, 1);
    for (int i = 0; i < 40; ++i, day = day.addDays(1))
        all = WriteDayFile(day) && all;
    return all;
}

bool CTestDataGenerator::WriteDayFile(const platform::DateTime& date)
{
    std::error_code ignored;
    std::filesystem::create_directory(m_outputFolder, ignored);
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

    if (!platform::TextFile::replaceAtomically(platform::Paths::join(m_outputFolder, name), text)) {
        platform::messageBox("Fehler beim Öffnen der Datei!");
        return false;
    }
    return true;
}
