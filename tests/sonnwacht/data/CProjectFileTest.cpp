/*
 * Tests CProjectFile::ReadWrite on project files made from a template in the test data folder,
 * with one or two texts replaced. The fixture gives a one-inverter test project a Projekte folder,
 * loads the template once and places the file at CProjectFile::PathOf(FileName). Reading fills a
 * CProjectParameters record and derives paths, file name and chart count. Writing changes only
 * elements already in the first Root_Element. A missing, unparsable or refused file makes
 * ReadWrite return false and leave the record unchanged.
 */
#include "DataTestProject.h"

#include "sonnwacht/data/CProjectFile.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "platform/ScriptedMessageService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

const std::string FileName = "Dach S\xc3\xbc" "d.xmk";

class CProjectFileTest : public ::testing::Test {
protected:
    CProjectFileTest() : m_project(1, 300, platform::DateTime(2006, 1, 1))
    {
        std::filesystem::create_directories(m_project.dataFolder() + "/Projekte");
        // The template is read as raw bytes, so the single-byte characters reach the project file
        // unchanged.
        m_template = DataTestProject::readFile(std::string(SW_TEST_DATA_DIR) + "/sonnwacht/data/Projekt.xmk");
    }

    std::string path() const { return CProjectFile::PathOf(FileName); }

    // The template with one text replaced (Latin-1 bytes, as the file holds them).
    void writeProjectFile(const std::string& from = std::string(), const std::string& to = std::string())
    {
        std::string text = m_template;
        if (!from.empty()) {
            const std::size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        DataTestProject::writeFile(path(), text);
    }

    std::string fileText() const { return DataTestProject::readFile(path()); }

    DataTestProject m_project;
    std::string m_template;
};

// Compares the fields a refused read must not change, including the whole address array.
void expectSameRecord(const CProjectParameters& a, const CProjectParameters& b)
{
    EXPECT_EQ(a.ProjectName, b.ProjectName);
    EXPECT_EQ(a.ProjectPath, b.ProjectPath);
    EXPECT_EQ(a.ProjectFileName, b.ProjectFileName);
    EXPECT_EQ(a.WrNumber, b.WrNumber);
    EXPECT_EQ(a.Intervall, b.Intervall);
    EXPECT_EQ(a.RowsPerChart, b.RowsPerChart);
    EXPECT_EQ(a.ChartCount, b.ChartCount);
    EXPECT_EQ(a.MailSubject, b.MailSubject);
    EXPECT_EQ(a.WrAddresses, b.WrAddresses);
}

} // namespace

TEST_F(CProjectFileTest, ReadsEverySettingAndDerivesThePaths)
{
    writeProjectFile();
    CProjectParameters record;
    ASSERT_TRUE(CProjectFile::ReadWrite(FileName, CProjectFile::ReadFile, &record));
    EXPECT_EQ(record.ProjectName, "Dach S\xc3\xbc" "d");
    EXPECT_EQ(record.ProjectFileName, FileName);
    // ProjectPath is the data folder, Projekte and the project name with a trailing slash;
    // ProgramPath sits beside it as Programm/.
    EXPECT_EQ(record.ProjectPath, m_project.dataFolder() + "/Projekte/Dach S\xc3\xbc" "d/");
    EXPECT_EQ(record.ProgramPath, m_project.dataFolder() + "/Programm/");
    EXPECT_EQ(record.DateFirstErtragfiles, platform::DateTime(2005, 12, 1));
    EXPECT_EQ(record.DateFirstTagesfiles, platform::DateTime(2005, 12, 2));
    EXPECT_EQ(record.DatumLetzteZaehlerAnpassung, platform::DateTime(2005, 12, 31));
    EXPECT_DOUBLE_EQ(record.Leistung_PV_kWp, 4.5);
    EXPECT_DOUBLE_EQ(record.Verguetung, 0.5453);
    EXPECT_DOUBLE_EQ(record.EinbauwertZaehlerNeu, 12.5);
    EXPECT_EQ(record.WrNumber, 23);
    EXPECT_EQ(record.Intervall, 900);
    // ChartCount is inverters divided by rows per chart, rounded up: 23 and 10 give 3.
    EXPECT_EQ(record.ChartCount, 3);
    EXPECT_EQ(record.MailSubject, "Tagesfiles -- Dach S\xc3\xbc" "d");
    EXPECT_FALSE(record.PermanentInternet);
    EXPECT_TRUE(record.SelectDFUeInternet);
    EXPECT_EQ(record.InternetConnectionName, "DSL");
    EXPECT_EQ(record.PvConnectionName, "PV-Verbindung");
    EXPECT_EQ(record.SonnlogURL, "http://10.0.0.5/html/viewWRStatus.html");
    EXPECT_EQ(record.IP_Sonnlog, "http://10.0.0.5");
    EXPECT_EQ(record.MailUserProfileName, "anlage");
    EXPECT_DOUBLE_EQ(record.GesamtwertZaehlerAlt, 1234.567);
    EXPECT_TRUE(record.SelectDFUeSonnlog);
    EXPECT_EQ(record.RowsPerChart, 10);
    // WR_n fills index n − 1. The template ends at WR_23, so index 23 keeps its "-1", and the
    // array always has 500 entries.
    EXPECT_EQ(record.WrAddresses[22], "23");
    EXPECT_EQ(record.WrAddresses[23], "-1");
    EXPECT_EQ(record.WrAddresses.size(), 500u);
}

TEST_F(CProjectFileTest, MissingFileIsSilentAndLeavesTheRecord)
{
    platform::ScriptedMessageService::Guard boxes;
    CProjectParameters record;
    const CProjectParameters before = record;
    // A missing file is neither read nor created by writing, and no box is shown.
    EXPECT_FALSE(CProjectFile::ReadWrite(FileName, CProjectFile::ReadFile, &record));
    EXPECT_FALSE(CProjectFile::ReadWrite(FileName, CProjectFile::WriteFile, &record));
    EXPECT_EQ(boxes->count(), 0u);
    expectSameRecord(record, before);
    EXPECT_FALSE(std::filesystem::exists(path()));
}

TEST_F(CProjectFileTest, BrokenXmlShowsTheParseError)
{
    // The misspelt closing tag makes the XML unparsable, so one box with caption FEHLER appears.
    writeProjectFile("</Root_Element>", "</Root_Elemen>");
    platform::ScriptedMessageService::Guard boxes;
    CProjectParameters record;
    EXPECT_FALSE(CProjectFile::ReadWrite(FileName, CProjectFile::ReadFile, &record));
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->shown()[0].caption, "FEHLER");
}

TEST_F(CProjectFileTest, WithoutRootElementNothingIsReadOrSaved)
{
    writeProjectFile("<Root_Element>", "<Wurzel>");
    std::string text = fileText();
    const std::size_t at = text.find("</Root_Element>");
    // 15 is the length of "</Root_Element>". After both renames the file parses but has no
    // Root_Element.
    text.replace(at, 15, "</Wurzel>");
    DataTestProject::writeFile(path(), text);
    CProjectParameters record;
    record.WrNumber = 7;
    EXPECT_FALSE(CProjectFile::ReadWrite(FileName, CProjectFile::ReadFile, &record));
    EXPECT_EQ(record.WrNumber, 7);
    EXPECT_FALSE(CProjectFile::ReadWrite(FileName, CProjectFile::WriteFile, &record));
    // The refused write leaves the file byte for byte as it was.
    EXPECT_EQ(fileText(), text);
}

TEST_F(CProjectFileTest, MissingIntervallKeepsTheRecordsValueAndIsNotCreated)
{
    // Removing the element keeps the record's default of 300, and writing does not add the element
    // back.
    writeProjectFile("    <Intervall>900</Intervall>\r\n", "");
    CProjectParameters record;
    ASSERT_TRUE(CProjectFile::ReadWrite(FileName, CProjectFile::ReadFile, &record));
    EXPECT_EQ(record.Intervall, 300);
    record.Intervall = 600;
    ASSERT_TRUE(CProjectFile::ReadWrite(FileName, CProjectFile::WriteFile, &record));
    EXPECT_EQ(fileText().find("Intervall"), std::string::npos);
}

TEST_F(CProjectFileTest, FlagsAreTrueWhenTheTextContainsTrue)
{
    const struct {
        const char* text;
        bool expected;
    } cases[] = {{"XTRUEX", true}, {"true", false}, {"TRUE", true}, {"", false}, {"FALSE", false}};
    for (const auto& c : cases) {
        writeProjectFile("<PermanentInternet>FALSE</PermanentInternet>",
                         std::string("<PermanentInternet>") + c.text + "</PermanentInternet>");
        CProjectParameters record;
        record.PermanentInternet = !c.expected;
        ASSERT_TRUE(CProjectFile::ReadWrite(FileName, CProjectFile::ReadFile, &record)) << c.text;
        EXPECT_EQ(record.PermanentInternet, c.expected) << c.text;
    }
}

TEST_F(CProjectFileTest, WritesNumbersDatesAndFlagsInTheirFormats)
{
    writeProjectFile();
    CProjectParameters record;
    ASSERT_TRUE(CProjectFile::ReadWrite(FileName, CProjectFile::ReadFile, &record));
    // Values chosen to show each format's rounding: Verguetung to five decimals, kWp to two and
    // the old meter value to three.
    record.Verguetung = 0.123456;
    record.Leistung_PV_kWp = 4.567;
    record.GesamtwertZaehlerAlt = 12.3456;
    record.WrNumber = 2;
    record.PermanentInternet = true;
    record.SelectDFUeInternet = false;
    record.DateFirstTagesfiles = platform::DateTime(2006, 3, 5);
    record.WrAddresses[1] = "Nord\xc3\xa4";
    ASSERT_TRUE(CProjectFile::ReadWrite(FileName, CProjectFile::WriteFile, &record));

    const std::string text = fileText();
    // Also checks dates as dd.mm.yyyy, flags as TRUE or FALSE, names in their single-byte form and
    // CRLF line ends.
    for (const char* expected :
         {"<Verguetung>0.12346</Verguetung>", "<Leistung_PV_kWp>4.57</Leistung_PV_kWp>",
          "<GesamtwertZaehlerAlt>12.346</GesamtwertZaehlerAlt>", "<WrNumber>2</WrNumber>",
          "<PermanentInternet>TRUE</PermanentInternet>", "<SelectDFUeInternet>FALSE</SelectDFUeInternet>",
          "<DateFirstTagesfiles>05.03.2006</DateFirstTagesfiles>", "<WR_2>Nord\xe4</WR_2>",
          "<ProjectName>Dach S\xfc" "d</ProjectName>", "\r\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // Only existing elements are written: no WR_24 appears.
    EXPECT_EQ(text.find("WR_24"), std::string::npos);

    CProjectParameters again;
    ASSERT_TRUE(CProjectFile::ReadWrite(FileName, CProjectFile::ReadFile, &again));
    EXPECT_EQ(again.WrAddresses[1], "Nord\xc3\xa4");
    // Reading back gets the rounded value, not the one that was set.
    EXPECT_DOUBLE_EQ(again.Verguetung, 0.12346);
}

TEST_F(CProjectFileTest, OnlyTheAddressElementsPresentAreRead)
{
    std::string text = m_template;
    const std::size_t from = text.find("<WrAddresses>");
    const std::size_t to = text.find("</WrAddresses>");
    // Replaces the list's children with WR_1 and WR_3 only. The missing WR_2 leaves the record's
    // "keep" in place.
    text.replace(from, to - from, "<WrAddresses><WR_1>11</WR_1><WR_3>33</WR_3>");
    DataTestProject::writeFile(path(), text);
    CProjectParameters record;
    record.WrAddresses[1] = "keep";
    ASSERT_TRUE(CProjectFile::ReadWrite(FileName, CProjectFile::ReadFile, &record));
    EXPECT_EQ(record.WrAddresses[0], "11");
    EXPECT_EQ(record.WrAddresses[1], "keep");
    EXPECT_EQ(record.WrAddresses[2], "33");
}

TEST_F(CProjectFileTest, OnlyTheFirstRootElementCounts)
{
    // Appends a second Root_Element holding WrNumber 7. Reading uses the first one (23), and
    // writing changes only the first, so 7 stays.
    writeProjectFile("</Projekt>", "  <Root_Element><WrNumber>7</WrNumber></Root_Element>\r\n</Projekt>");
    CProjectParameters record;
    ASSERT_TRUE(CProjectFile::ReadWrite(FileName, CProjectFile::ReadFile, &record));
    EXPECT_EQ(record.WrNumber, 23);
    record.WrNumber = 42;
    ASSERT_TRUE(CProjectFile::ReadWrite(FileName, CProjectFile::WriteFile, &record));
    const std::string text = fileText();
    EXPECT_NE(text.find("<WrNumber>42</WrNumber>"), std::string::npos);
    EXPECT_NE(text.find("<WrNumber>7</WrNumber>"), std::string::npos);
}

TEST_F(CProjectFileTest, ARenamedProjectIsWrittenIntoTheSameFile)
{
    writeProjectFile();
    CProjectParameters record;
    ASSERT_TRUE(CProjectFile::ReadWrite(FileName, CProjectFile::ReadFile, &record));
    record.ProjectName = "Scheune";
    // The write goes to the file named by FileName, and the record keeps that file name.
    ASSERT_TRUE(CProjectFile::ReadWrite(FileName, CProjectFile::WriteFile, &record));
    EXPECT_EQ(record.ProjectFileName, FileName);
    CProjectParameters again;
    ASSERT_TRUE(CProjectFile::ReadWrite(FileName, CProjectFile::ReadFile, &again));
    // Reading back derives the file name from the stored name, so it becomes the new name plus
    // ".xmk".
    EXPECT_EQ(again.ProjectFileName, "Scheune.xmk");
}

TEST_F(CProjectFileTest, ValuesThatWouldBreakTheProgramAreRefused)
{
    // Refused values include an inverter count outside 1 to 500, an interval of 0, and rows per
    // chart below 1. Rows per chart of 1 is refused together with 51 inverters, which would need
    // 51 charts when 50 is the most accepted. Names that are empty, a dot or two, contain path
    // parts or a backslash, or hold control characters are refused too.
    const struct {
        const char* from;
        const char* to;
        const char* setting;
        const char* from2 = nullptr; // a second change where one is needed
        const char* to2 = nullptr;
    } cases[] = {
        {"<WrNumber>23<", "<WrNumber>0<", "<WrNumber>"},
        {"<WrNumber>23<", "<WrNumber>501<", "<WrNumber>"},
        {"<WrNumber>23<", "<WrNumber>-4<", "<WrNumber>"},
        {"<WrNumber>23<", "<WrNumber>99999999999<", "<WrNumber>"},
        {"<Intervall>900<", "<Intervall>0<", "<Intervall>"},
        {"<RowsPerChart>10<", "<RowsPerChart>0<", "<RowsPerChart>"},
        {"<RowsPerChart>10<", "<RowsPerChart>-1<", "<RowsPerChart>"},
        {"<RowsPerChart>10<", "<RowsPerChart>1<", "<RowsPerChart>", "<WrNumber>23<", "<WrNumber>51<"},
        {"<ProjectName>Dach S\xfc" "d<", "<ProjectName><", "<ProjectName>"},
        {"<ProjectName>Dach S\xfc" "d<", "<ProjectName>.<", "<ProjectName>"},
        {"<ProjectName>Dach S\xfc" "d<", "<ProjectName>..<", "<ProjectName>"},
        {"<ProjectName>Dach S\xfc" "d<", "<ProjectName>../../etc<", "<ProjectName>"},
        {"<ProjectName>Dach S\xfc" "d<", "<ProjectName>a\\b<", "<ProjectName>"},
        {"<ProjectName>Dach S\xfc" "d<", "<ProjectName>a&#9;b<", "<ProjectName>"},
        {"<ProjectName>Dach S\xfc" "d<", "<ProjectName>a&#x85;b<", "<ProjectName>"},
    };
    for (const auto& c : cases) {
        writeProjectFile(c.from, c.to);
        if (c.from2 != nullptr) {
            std::string text = fileText();
            // The second change is made on the file the first change already wrote.
            text.replace(text.find(c.from2), std::string(c.from2).size(), c.to2);
            DataTestProject::writeFile(path(), text);
        }
        platform::ScriptedMessageService::Guard boxes;
        CProjectParameters record;
        // The preset differs from the default, so expectSameRecord shows that the refused read
        // wrote nothing into the record.
        record.WrNumber = 3;
        const CProjectParameters before = record;
        EXPECT_FALSE(CProjectFile::ReadWrite(FileName, CProjectFile::ReadFile, &record)) << c.to;
        ASSERT_EQ(boxes->count(), 1u) << c.to;
        const std::string message = boxes->shown()[0].text;
        // The message names both the file's path and the offending element.
        EXPECT_NE(message.find(path()), std::string::npos) << message;
        EXPECT_NE(message.find(c.setting), std::string::npos) << message;
        expectSameRecord(record, before);
    }
}

TEST_F(CProjectFileTest, EverySettingTheDialogCanMakeIsAccepted)
{
    const struct {
        const char* wrNumber;
        const char* rowsPerChart;
        const char* intervall;
        int chartCount;
    } cases[] = {{"500", "10", "300", 50}, {"1", "500", "3600", 1}, {"499", "10", "1800", 50}};
    for (const auto& c : cases) {
        std::string text = m_template;
        // 13, 17 and 15 are the lengths of the three replaced texts, each including its trailing
        // "<".
        text.replace(text.find("<WrNumber>23<"), 13, std::string("<WrNumber>") + c.wrNumber + "<");
        text.replace(text.find("<RowsPerChart>10<"), 17, std::string("<RowsPerChart>") + c.rowsPerChart + "<");
        text.replace(text.find("<Intervall>900<"), 15, std::string("<Intervall>") + c.intervall + "<");
        DataTestProject::writeFile(path(), text);
        platform::ScriptedMessageService::Guard boxes;
        CProjectParameters record;
        EXPECT_TRUE(CProjectFile::ReadWrite(FileName, CProjectFile::ReadFile, &record)) << c.wrNumber;
        EXPECT_EQ(record.ChartCount, c.chartCount);
        EXPECT_EQ(boxes->count(), 0u);
    }
}

// The day-yield files store "address: value; ": an address holding a separator would shift
// every later value on reading back, so the file is refused.
TEST_F(CProjectFileTest, AddressesHoldingASeparatorAreRefused)
{
    // In the fixture, WR_2's address holds a ';'.
    const std::string fixture = DataTestProject::readFile(std::string(SW_TEST_DATA_DIR)
                                                          + "/sonnwacht/data/AdresseMitTrennzeichen.xmk");
    const struct {
        std::string text;
        const char* element;
    } cases[] = {
        {fixture, "<WR_2>"},
        {fixture.substr(0, fixture.find("<WR_1>Nord<")) + "<WR_1>Nord:1<"
             + fixture.substr(fixture.find("<WR_1>Nord<") + 11),
         "<WR_1>"},
        {fixture.substr(0, fixture.find("S\xfc" "d;Ost")) + "S\xfc" "d&#10;Ost"
             + fixture.substr(fixture.find("S\xfc" "d;Ost") + 7),
         "<WR_2>"},
    };
    for (const auto& c : cases) {
        DataTestProject::writeFile(path(), c.text);
        platform::ScriptedMessageService::Guard boxes;
        CProjectParameters record;
        const CProjectParameters before = record;
        EXPECT_FALSE(CProjectFile::ReadWrite(FileName, CProjectFile::ReadFile, &record)) << c.element;
        ASSERT_EQ(boxes->count(), 1u) << c.element;
        const std::string message = boxes->shown()[0].text;
        EXPECT_NE(message.find(path()), std::string::npos) << message;
        EXPECT_NE(message.find(c.element), std::string::npos) << message;
        expectSameRecord(record, before);
    }
}

// A file of thousands of empty address lists: each list's children are looked at once, not
// searched for 500 names each. The limit is far above the few milliseconds the reading takes
// (it took seconds when every list was searched for every name).
TEST_F(CProjectFileTest, ManyEmptyAddressListsAreReadQuickly)
{
    // Reading must still find the real addresses among the thousands of empty lists.
    DataTestProject::writeFile(path(), DataTestProject::readFile(std::string(SW_TEST_DATA_DIR)
                                                                 + "/sonnwacht/data/VieleLeereAdresslisten.xmk"));
    CProjectParameters record;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(CProjectFile::ReadWrite(FileName, CProjectFile::ReadFile, &record));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // A loose limit, so only a per-name search over every list could exceed it.
    EXPECT_LT(elapsed, std::chrono::seconds(3));
    EXPECT_EQ(record.WrAddresses[0], "1");
    EXPECT_EQ(record.WrAddresses[22], "23");
    EXPECT_EQ(record.WrAddresses[23], "-1");
}
