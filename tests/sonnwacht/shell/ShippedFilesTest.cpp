// The files the program ships: byte for byte Windows-1252 with CR LF, and the templates fit
// together (every chart of the single-page display has its data-properties row, and the rows
// follow the rules the automatic layout of several chart pages relies on).
#include "DemoProject.h"

#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CProjectFile.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CResultDataFile.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "XmlDocument.h"

#include "platform/ScriptedMessageService.h"
#include "platform/TextFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A failed read is recorded as a test failure naming the path, and the test then goes on with
// whatever bytes holds.
std::string bytesOf(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(platform::TextFile::readBytes(path, bytes)) << path;
    return bytes;
}

// Splits on ';' with getline, which gives no empty field after a final separator: "a;b;" yields
// two fields and an empty line yields none.
std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> out;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, ';'))
        out.push_back(field);
    return out;
}

struct PropertiesRow {
    int id;
    std::string group;
    int registerNr;
    int aktiv;
    int darstellung;
};

std::vector<PropertiesRow> propertiesRows()
{
    std::vector<std::string> lines;
    EXPECT_TRUE(platform::TextFile::readLines(DemoProject::TemplateFolder() + "/DataProperties_org.csv", lines));
    std::vector<PropertiesRow> rows;
    if (lines.empty())
        return rows;
    EXPECT_EQ(fields(lines[0]).size(), 23u);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = fields(lines[i]);
        EXPECT_EQ(f.size(), 23u) << lines[i];
        if (f.size() == 23)
            rows.push_back({std::stoi(f[0]), f[4], std::stoi(f[5]), std::stoi(f[3]), std::stoi(f[6])});
    }
    return rows;
}

} // namespace

TEST(ShippedFiles, AreWindows1252WithCrLf)
{
    for (const char* folder : {"/templates/Programm", "/templates/bin"}) {
        // Each regular file under both folders is checked, including those in subfolders.
        for (const auto& entry : fs::recursive_directory_iterator(std::string(SW_SOURCE_DIR) + folder)) {
            if (!entry.is_regular_file())
                continue;
            const std::string bytes = bytesOf(entry.path().string());
            SCOPED_TRACE(entry.path().string());
            // A file needs at least two bytes before its last two can be compared with CR LF.
            ASSERT_GE(bytes.size(), 2u);
            EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                const unsigned char c = static_cast<unsigned char>(bytes[i]);
                // Every LF must follow a CR, so a file mixing CR LF and bare LF lines fails at the
                // first bare one.
                if (c == '\n') {
                    ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
                }
                // A UTF-8 lead byte before a continuation byte: written as UTF-8, not Windows-1252.
                if (c == 0xC3 && i + 1 < bytes.size()) {
                    const unsigned char next = static_cast<unsigned char>(bytes[i + 1]);
                    ASSERT_FALSE(next >= 0x80 && next <= 0xBF) << "UTF-8 at " << i;
                }
            }
        }
    }
}

TEST(ShippedFiles, TheProjectFileTemplateHoldsEverySetting)
{
    QTemporaryDir dir;
    const std::string data = dir.path().toStdString();
    // ReadWrite is given only the file name "Neu.xmk", so the template is copied into Projekte
    // under the data folder set here.
    SonnwachtContext::setDataFolder(data);
    fs::create_directories(data + "/Projekte");
    fs::copy_file(DemoProject::TemplateFolder() + "/ProjektFile_org.xmk", data + "/Projekte/Neu.xmk");

    // Writing only replaces elements the file holds: a record that differs in every setting
    // comes back whole only when every element is there.
    CProjectParameters written = DemoProject::Record();
    written.GesamtwertZaehlerAlt = 12.5;
    written.EinbauwertZaehlerNeu = 3.25;
    written.PermanentInternet = true;
    written.SelectDFUeSonnlog = true;
    written.SelectDFUeInternet = true;
    written.DatumLetzteZaehlerAnpassung = platform::DateTime(2006, 3, 4);
    written.MailSubject = "Tagesfiles -- Dach";
    written.IP_Sonnlog = "http://10.0.0.7";
    for (int i = 0; i < 500; ++i)
        written.WrAddresses[static_cast<std::size_t>(i)] = std::to_string(1000 + i);
    platform::ScriptedMessageService::Guard boxes;
    ASSERT_TRUE(CProjectFile::ReadWrite("Neu.xmk", CProjectFile::WriteFile, &written));
    CProjectParameters read;
    ASSERT_TRUE(CProjectFile::ReadWrite("Neu.xmk", CProjectFile::ReadFile, &read));
    // No message box may be shown during the write or the read.
    EXPECT_EQ(boxes->count(), 0u);
    EXPECT_EQ(read.ProjectName, written.ProjectName);
    EXPECT_EQ(read.WrNumber, 23);
    EXPECT_EQ(read.Intervall, 900);
    EXPECT_EQ(read.RowsPerChart, 30);
    EXPECT_DOUBLE_EQ(read.Verguetung, 0.5);
    EXPECT_DOUBLE_EQ(read.Leistung_PV_kWp, 5.0);
    EXPECT_DOUBLE_EQ(read.GesamtwertZaehlerAlt, 12.5);
    EXPECT_DOUBLE_EQ(read.EinbauwertZaehlerNeu, 3.25);
    EXPECT_TRUE(read.PermanentInternet && read.SelectDFUeSonnlog && read.SelectDFUeInternet);
    EXPECT_EQ(read.DateFirstTagesfiles, platform::DateTime(2005, 12, 1));
    EXPECT_EQ(read.DateFirstErtragfiles, platform::DateTime(2005, 12, 1));
    EXPECT_EQ(read.DatumLetzteZaehlerAnpassung, platform::DateTime(2006, 3, 4));
    EXPECT_EQ(read.MailSubject, written.MailSubject);
    EXPECT_EQ(read.MailUserProfileName, written.MailUserProfileName);
    EXPECT_EQ(read.SonnlogURL, written.SonnlogURL);
    EXPECT_EQ(read.PvConnectionName, written.PvConnectionName);
    EXPECT_EQ(read.IP_Sonnlog, written.IP_Sonnlog);
    EXPECT_EQ(read.InternetConnectionName, written.InternetConnectionName);
    EXPECT_EQ(read.WrAddresses, written.WrAddresses);
    // The shared project record is put back to a default one so that later tests do not see this
    // one.
    SonnwachtContext::project() = CProjectParameters();
}

TEST(ShippedFiles, ThePlantTotalTemplateIsSevenLinesOfZero)
{
    // Seven CR LF lines: two label and value pairs, each followed by an empty line, then the
    // closing line.
    EXPECT_EQ(bytesOf(DemoProject::TemplateFolder() + "/Result_org.zab"),
              "Gesamtwert PV-Anlage:\r\n0.000\r\n\r\nGesamtwert aktueller Monat:\r\n0.000\r\n\r\nXXXXX\r\n");
}

TEST(ShippedFiles, TheUserInterfaceBasesHoldOnePlaceholder)
{
    for (const char* name : {"UserInterface_org.xml", "UserInterface_SETTINGS_PRG.xml"}) {
        XmlDocument document;
        // Both bases must hold exactly one GrafikObjekt, and its Objekt-ID must be the text NULL.
        ASSERT_TRUE(document.load(DemoProject::TemplateFolder() + "/" + name)) << name;
        const std::vector<XmlNode> elements = document.selectAll("GrafikObjekt");
        ASSERT_EQ(elements.size(), 1u) << name;
        EXPECT_EQ(elements[0].selectSingleNode("Objekt-ID").text(), "NULL") << name;
    }
}

TEST(ShippedFiles, EveryChartOfTheSinglePageDisplayHasItsPropertiesRowByTheLayoutRules)
{
    const std::vector<PropertiesRow> rows = propertiesRows();
    std::vector<int> ids;
    std::map<int, PropertiesRow> byId;
    for (const PropertiesRow& row : rows) {
        ids.push_back(row.id);
        byId[row.id] = row;
    }
    // The row order in the file must already match this ascending list, because the list is
    // compared before any sorting.
    EXPECT_EQ(ids, (std::vector<int>{2, 3, 4, 5, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100}));

    XmlDocument single;
    ASSERT_TRUE(single.load(DemoProject::TemplateFolder() + "/UserInterface_SETTINGS_SINGLE_org.xml"));
    std::vector<int> charts;
    for (const XmlNode& element : single.selectAll("GrafikObjekt")) {
        const int id = std::stoi(element.selectSingleNode("Parameter-ID").text());
        const std::string type = element.selectSingleNode("CommonStyles/Type").text();
        // Objects with a Parameter-ID of zero or below are not charts and are skipped. Each one
        // above zero must be a PLOTWERK with its row.
        if (id > 0) {
            EXPECT_EQ(type, "PLOTWERK") << id;
            EXPECT_EQ(byId.count(id), 1u) << "no row for " << id;
            charts.push_back(id);
        }
    }
    std::sort(charts.begin(), charts.end());
    // Sorted, the chart ids must equal the row ids, so a row without a chart or a chart listed
    // twice also fails.
    EXPECT_EQ(charts, ids);

    // The eight day-value series: one register, in series order, active charts.
    const int dayRegister = byId[400].registerNr;
    for (int id = 400; id <= 1100; id += 100) {
        EXPECT_EQ(byId[id].group, "Tageswerte") << id;
        EXPECT_EQ(byId[id].registerNr, dayRegister) << id;
        EXPECT_EQ(byId[id].aktiv, 1) << id;
        EXPECT_EQ(byId[id].darstellung, 3) << id;
    }
    const std::pair<int, std::pair<const char*, int>> perInverter[] = {
        {100, {"Monatsertrag WR", 60}}, {200, {"Jahresertrag WR", 70}}, {300, {"Gesamtertrag WR", 80}}};
    for (const auto& [id, expected] : perInverter) {
        EXPECT_EQ(byId[id].group, expected.first) << id;
        EXPECT_EQ(byId[id].registerNr, expected.second) << id;
    }
    // The registers the automatic layout adds for further chart pages stay free.
    for (const PropertiesRow& row : rows)
        EXPECT_FALSE(row.registerNr >= 1000 && row.registerNr <= 1700) << row.id;
    // One group name per register number.
    std::map<int, std::string> groups;
    for (const PropertiesRow& row : rows) {
        // emplace keeps the first group seen for a register, and each later row with that register
        // must carry the same name.
        const auto [it, fresh] = groups.emplace(row.registerNr, row.group);
        EXPECT_EQ(it->second, row.group) << "register " << row.registerNr;
    }
}
