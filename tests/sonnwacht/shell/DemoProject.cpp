/*
 * Builds a demo project on disk for tests: the shipped template files are copied from the source
 * tree into a data folder, the project folder is laid out, and the project file is written through
 * CProjectFile. CreateWithData runs Create, generates test days, moves each day's inverter file
 * into a per-year folder, reads it back and enters its day sums into the yield files.
 * CreateWithData fills SonnwachtContext's shared project record while entering data and resets it
 * to defaults at the end. Each failure is reported through gtest and gives an empty path.
 */
#include "DemoProject.h"

#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CProjectFile.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CTestDataGenerator.h"
#include "sonnwacht/data/CWrDataFile.h"
#include "sonnwacht/data/CWrDayData.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "platform/ScriptedMessageService.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

std::string DemoProject::TemplateFolder()
{
    return std::string(SW_SOURCE_DIR) + "/templates/Programm";
}

std::string DemoProject::ProgramPagesFolder()
{
    return std::string(SW_SOURCE_DIR) + "/templates/bin";
}

CProjectParameters DemoProject::Record()
{
    CProjectParameters record;
    record.ProjectName = Name;
    record.WrNumber = 23;
    // The addresses are the strings "1" to "23", one per inverter index; entries past WrNumber
    // keep their defaults.
    for (int i = 0; i < record.WrNumber; ++i)
        record.WrAddresses[static_cast<std::size_t>(i)] = std::to_string(i + 1);
    record.Intervall = 900;
    record.RowsPerChart = 30;
    record.Leistung_PV_kWp = 5.0;
    record.Verguetung = 0.5;
    record.DateFirstTagesfiles = platform::DateTime(2005, 12, 1);
    record.DateFirstErtragfiles = platform::DateTime(2005, 12, 1);
    record.DatumLetzteZaehlerAnpassung = platform::DateTime(2005, 12, 1);
    return record;
}

bool DemoProject::CopyTemplates(const std::string& dataFolder)
{
    std::error_code ec;
    fs::create_directories(dataFolder + "/Programm", ec);
    // With an error_code, each filesystem call overwrites ec, so only the copy's outcome decides
    // the result.
    fs::copy(TemplateFolder(), dataFolder + "/Programm", fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    return !ec;
}

std::string DemoProject::Create(const std::string& dataFolder, const CProjectParameters& source)
{
    SonnwachtContext::setDataFolder(dataFolder);
    if (!CopyTemplates(dataFolder)) {
        ADD_FAILURE() << "templates not copied to " << dataFolder;
        return {};
    }
    CProjectParameters record = source;
    // SetPaths runs on a copy, so the caller's record stays untouched; ProjectPath and
    // ProjectFileName are used only after it.
    record.SetPaths();
    const std::string programm = dataFolder + "/Programm/";
    const std::string projectFile = dataFolder + "/Projekte/" + record.ProjectFileName;
    std::error_code ec;
    // Errors from creating these folders are not checked.
    for (const char* folder : {"Ertrag", "SonnlogInput", "Anomalie", "WrData"})
        fs::create_directories(record.ProjectPath + folder, ec);
    const std::pair<const char*, std::string> copies[] = {
        {"ProjektFile_org.xmk", projectFile},
        {"Result_org.zab", record.ProjectPath + "Result.zab"},
        {"UserInterface_org.xml", record.ProjectPath + "UserInterface_SETTINGS_PJT.xml"},
        {"UserInterface_SETTINGS_SINGLE_org.xml", record.ProjectPath + "UserInterface_SETTINGS_SINGLE.xml"},
        {"DataProperties_org.csv", record.ProjectPath + "DataProperties.csv"},
    };
    // The first failed copy stops creation with an empty path, and files already copied stay where
    // they are.
    for (const auto& [from, to] : copies) {
        if (!platform::TextFile::copyFile(programm + from, to)) {
            ADD_FAILURE() << "cannot copy " << from << " to " << to;
            return {};
        }
    }
    if (!CProjectFile::ReadWrite(record.ProjectFileName, CProjectFile::WriteFile, &record)) {
        ADD_FAILURE() << "cannot write " << projectFile;
        return {};
    }
    return projectFile;
}

std::string DemoProject::CreateWithData(const std::string& dataFolder)
{
    const std::string path = Create(dataFolder, Record());
    if (path.empty())
        return {};
    CProjectParameters& project = SonnwachtContext::project();
    // The shared record gets the same demo record, so day-file reads and yield updates below work
    // on this project.
    project = Record();
    project.SetPaths();

    // The generator writes all days into one folder; the logger's files go by year.
    const std::string scratch = dataFolder + "/Testdaten";
    bool ok = CTestDataGenerator(scratch).WriteDays();
    EXPECT_TRUE(ok) << "generating into " << scratch;
    std::vector<platform::DateTime> days;
    // 1 December 2005 to 9 January 2006 inclusive is 31 + 9 = 40 days; the January days go to
    // WrData/2006.
    for (platform::DateTime day(2005, 12, 1); day <= platform::DateTime(2006, 1, 9); day = day.addDays(1)) {
        std::string name;
        CWrDataFile::MakeInverterFileName(name, day);
        const std::string yearFolder = project.ProjectPath + "WrData/" + std::to_string(day.year());
        std::error_code ec;
        fs::create_directories(yearFolder, ec);
        fs::rename(scratch + "/" + name, yearFolder + "/" + name, ec);
        // ok stays false after a failure, but the loop goes on so each failed move is reported.
        ok = ok && !ec;
        EXPECT_FALSE(ec) << "moving " << name;
        days.push_back(day);
    }
    fs::remove_all(scratch);
    for (const platform::DateTime& day : days) {
        auto data = std::make_unique<CWrDayData>();
        CErtragValues values;
        // Because && short-circuits, once ok is false the read and update are skipped.
        ok = ok && CWrDataFile::Read(day, data.get());
        EXPECT_TRUE(ok) << "reading " << day.toIsoString();
        for (int i = 0; i < project.WrNumber; ++i)
            values.DayValues[static_cast<std::size_t>(i)] = data->DaySums[static_cast<std::size_t>(i)];
        ok = ok && CErtragFile::UpdateDayValues(day, &values);
        EXPECT_TRUE(ok) << "entering " << day.toIsoString();
    }
    // Resetting the shared record keeps the demo's values from leaking into later tests.
    project = CProjectParameters();
    return ok ? path : std::string();
}
