// Job 5, the automatic layout of the yield display, with the shipped templates and the real
// Layoutor: the rows it adds, the design, the eight register moves and the reopen.
#include "UserInterfaceDesignFixture.h"

#include "DataPropertiesText.h"

#include <map>
#include <set>

namespace {


// Returns the id, the first semicolon-separated field, of every row in file order, counting rows
// from 1 to rowCount(); std::stoi throws on a field that is not a number, which fails the test.
std::vector<int> parameterIds(const std::string& csvPath)
{
    std::string bytes;
    platform::TextFile::readBytes(csvPath, bytes);
    const layoutor::DataPropertiesText text = layoutor::DataPropertiesText::fromBytes(bytes);
    std::vector<int> ids;
    for (int line = 1; line <= text.rowCount(); ++line)
        ids.push_back(std::stoi(layoutor::DataPropertiesText::splitFields(text.line(line)).front()));
    return ids;
}

// Finds the first row whose raw text starts with the id and a ";", so id 80 does not match row
// 802, and returns that row decoded; it returns an empty string when no row matches.
std::string row(const std::string& csvPath, int id)
{
    std::string bytes;
    platform::TextFile::readBytes(csvPath, bytes);
    const layoutor::DataPropertiesText text = layoutor::DataPropertiesText::fromBytes(bytes);
    for (int line = 1; line <= text.rowCount(); ++line) {
        if (text.line(line).rfind(std::to_string(id) + ";", 0) == 0)
            return text.decodedLine(line);
    }
    return {};
}

// The tree of a two-page display: the plant and inverter registers, then "Tageswerte" with the
// eight quantities, each a board with its pages "<quantity>_1" and "<quantity>_2".
std::vector<std::string> twoPageTree()
{
    // The root with its seven registers, then the properties of the first two registers, which
    // carry parameter ids 2 and 3.
    std::vector<std::string> t = {"1|PROPERTIES|0",
                                  "1_1|Monatsertrag|0",
                                  "1_2|Jahresertrag|0",
                                  "1_3|Gesamtertrag|0",
                                  "1_4|Monatsertrag WR|0",
                                  "1_5|Jahresertrag WR|0",
                                  "1_6|Gesamtertrag WR|0",
                                  "1_7|Tageswerte|0",
                                  "1.1_1|PROPERTIES|2",
                                  "1.2_1|PROPERTIES|3"};
    // Registers 3 to 6 each get a board with two chart pages; the number is the parameter id of
    // the first page's properties.
    const std::pair<const char*, int> twoChartPages[] = {
        {"Gesamtertrag", 4}, {"Monatsertrag WR", 100}, {"Jahresertrag WR", 200}, {"Gesamtertrag WR", 300}};
    for (int u = 3; u <= 6; ++u) {
        const std::string p = "1." + std::to_string(u);
        const auto& [group, first] = twoChartPages[u - 3];
        // The second page's id is always one above the first: 4 and 5, 100 and 101, 200 and 201,
        // 300 and 301.
        const int second = u == 3 ? 5 : first + 1;
        t.push_back(p + "_1|PROPERTIES|0");
        t.push_back(p + ".1_1|" + group + "_1|0");
        t.push_back(p + ".1_2|" + group + "_2|0");
        t.push_back(p + ".1.1_1|PROPERTIES|" + std::to_string(first));
        t.push_back(p + ".1.2_1|PROPERTIES|" + std::to_string(second));
    }
    t.push_back("1.7_1|PROPERTIES|0");
    // The eight quantity registers of "Tageswerte", numbered 1 to 8 in kQuantities order.
    for (int g = 1; g <= 8; ++g)
        t.push_back("1.7.1_" + std::to_string(g) + "|" + kQuantities[g - 1] + "|0");
    for (int g = 1; g <= 8; ++g) {
        const std::string b = "1.7.1." + std::to_string(g);
        // Quantity g's pages take ids 100*g+301 and the next one: g=1 gives 401 and 402, g=8 gives
        // 1101 and 1102.
        const int first = 301 + 100 * g;
        t.push_back(b + "_1|PROPERTIES|0");
        t.push_back(b + ".1_1|" + kQuantities[g - 1] + "_1|0");
        t.push_back(b + ".1_2|" + kQuantities[g - 1] + "_2|0");
        t.push_back(b + ".1.1_1|PROPERTIES|" + std::to_string(first));
        t.push_back(b + ".1.2_1|PROPERTIES|" + std::to_string(first + 1));
    }
    return t;
}

} // namespace

using UserInterfaceDesignTest = UserInterfaceDesignFixture;

TEST_F(UserInterfaceDesignTest, ThreeChartPagesInsertThirtyRowsInOrder)
{
    // Opens the project without windows, as runJob does before the job, then calls only the row
    // insertion and not the whole design.
    ASSERT_TRUE(reopen(false));
    const std::vector<int> before = parameterIds(projectPath() + "DataProperties.csv");
    CUserInterfaceDesign design(m_ui, m_data, projectPath());
    ASSERT_TRUE(design.InsertDataProperties(3));

    // For three pages, the rows 100, 200 and 300 gain two rows each, and each of the eight
    // day-value rows 400 to 1100 gains three (401, 402, 403 and so on): 6 + 8*3 = 30.
    std::vector<int> added = {101, 102, 201, 202, 301, 302};
    for (int s = 4; s <= 11; ++s) {
        for (int k = 1; k <= 3; ++k)
            added.push_back(100 * s + k);
    }
    ASSERT_EQ(added.size(), 30u);
    std::vector<int> expected = before;
    expected.insert(expected.end(), added.begin(), added.end());
    // The file must stay sorted by id, so the expected list is the old ids plus the new ones in
    // ascending order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(parameterIds(projectPath() + "DataProperties.csv"), expected);
    // Row 802 is checked field by field after decoding; row 102 is checked only for its prefix up
    // to register 60, through rfind at position 0.
    EXPECT_EQ(row(projectPath() + "DataProperties.csv", 802),
              "802;#Strom AC#;Tageswerte PV-Anlage;1;Strom AC;1400;3;Anzeige;0;10;-;-;0;0;-;0,000000;0,000000;"
              "10,000000;0,000000;10,000000;0;X;-");
    EXPECT_EQ(row(projectPath() + "DataProperties.csv", 102).rfind("102;#Monatsertrag WR#;Tageswerte PV-Anlage;1;Monatsertrag WR;60;", 0),
              0u);
    EXPECT_TRUE(messages().empty());
}

TEST_F(UserInterfaceDesignTest, OnePageInsertsOnlyTheDayValueRows)
{
    ASSERT_TRUE(reopen(false));
    const std::vector<int> before = parameterIds(projectPath() + "DataProperties.csv");
    CUserInterfaceDesign design(m_ui, m_data, projectPath());
    // With one page, rows 100 to 300 gain nothing and each day-value row gains only its first
    // page, 401 to 1101.
    ASSERT_TRUE(design.InsertDataProperties(1));
    std::vector<int> expected = before;
    for (int s = 4; s <= 11; ++s)
        expected.push_back(100 * s + 1);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(parameterIds(projectPath() + "DataProperties.csv"), expected);
}

TEST_F(UserInterfaceDesignTest, TwoChartPagesGiveTheTageswerteTree)
{
    // Runs the whole job on the runner and waits for the reopen message; the tree must then equal
    // the two-page layout element for element, in file order.
    ASSERT_TRUE(runJob(2));
    EXPECT_TRUE(m_result);
    EXPECT_TRUE(m_reopened);
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    EXPECT_EQ(tree(), twoPageTree());
    // A job that completes leaves progress at 100, with exactly one progress box shown and hidden.
    EXPECT_EQ(m_ui.lastProgress, 100);
    EXPECT_EQ(m_ui.count("progress Ordne User Interface - Bitte warten..."), 1);
    EXPECT_EQ(m_ui.count("progress hidden"), 1);
    // The windows of the reopened project: every element has one.
    EXPECT_EQ(CLayoutorApp::instance().ElementList().size(), twoPageTree().size());
}

TEST_F(UserInterfaceDesignTest, ThreeChartPagesLayOutWithoutMessages)
{
    ASSERT_TRUE(runJob(3));
    EXPECT_TRUE(m_result);
    EXPECT_TRUE(m_reopened);
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    expectLaidOut(3, tree());
}

TEST_F(UserInterfaceDesignTest, AMissingDayValueRowStopsTheMovesAtStromAC)
{
    // A template whose "Tageswerte" has four quantities only: the fifth move has no place.
    std::string csv;
    ASSERT_TRUE(platform::TextFile::readBytes(programm() + "DataProperties_org.csv", csv));
    for (const char* id : {"800;", "900;", "1000;", "1100;"}) {
        // The search includes the preceding CR LF, so "800;" matches only at the start of a line.
        // The erase starts after that CR LF and runs two characters past the next one, removing
        // the row together with its own line end.
        const std::size_t at = csv.find(std::string("\r\n") + id);
        ASSERT_NE(at, std::string::npos);
        csv.erase(at + 2, csv.find("\r\n", at + 2) - at);
    }
    // The change is made to the template in the data folder's "Programm", so the job's copy step
    // picks up the shortened file.
    ASSERT_TRUE(platform::TextFile::replaceAtomically(programm() + "DataProperties_org.csv", csv));

    ASSERT_TRUE(runJob(2));
    // The job reports failure, yet it hides its progress once and the project is still reopened.
    EXPECT_FALSE(m_result);
    EXPECT_EQ(m_ui.lastProgress, 56);
    EXPECT_EQ(m_ui.count("progress hidden"), 1);
    // The first four boards were moved, "Strom AC" stays where the design put it.
    const std::vector<std::string> t = tree();
    // "Spannung AC" is the fourth Tageswerte register, so finding it there shows that the first
    // four moves ran.
    EXPECT_NE(std::find(t.begin(), t.end(), "1.7.1_4|Spannung AC|0"), t.end());
    // Registers 10 to 90, then one page per quantity: "Strom AC" is page 12.
    EXPECT_NE(std::find(t.begin(), t.end(), "1_12|Strom AC|0"), t.end());
    // The project is reopened all the same.
    EXPECT_EQ(m_reopenMessages, 1);
    EXPECT_TRUE(m_reopened);
}

TEST_F(UserInterfaceDesignTest, TemplateThatCannotBeCopiedChangesNothing)
{
    ASSERT_TRUE(reopen(false));
    // Keeps the project CSV's bytes from before the job, for comparison afterwards.
    const std::string csvBefore = [&] {
        std::string b;
        platform::TextFile::readBytes(projectPath() + "DataProperties.csv", b);
        return b;
    }();
    // Without the template the design stops at its copy step and shows the single message checked
    // below.
    std::filesystem::remove(programm() + "DataProperties_org.csv");
    CUserInterfaceDesign design(m_ui, m_data, projectPath());
    EXPECT_FALSE(design.DesignUserInterface(2));
    EXPECT_EQ(messages(), std::vector<std::string>{"Fehler!\n\nDie Vorlage\n\n" + programm()
                                                   + "DataProperties_org.csv\n\nkann nicht kopiert werden."});
    std::string csvAfter;
    platform::TextFile::readBytes(projectPath() + "DataProperties.csv", csvAfter);
    EXPECT_EQ(csvAfter, csvBefore);
    // The interface file was not replaced either: it still holds the one-page display.
    EXPECT_EQ(tree().size(), 32u);
    // The message is framed by the cursor requests of every job box.
    EXPECT_EQ(m_ui.events(), (std::vector<std::string>{"cursor 1", "cursor 2"}));
}

// What job 5 relies on in the shipped templates.
TEST(ShippedTemplates, HoldWhatTheLayoutReliesOn)
{
    // Reads the templates straight from the source tree, without the fixture's data folder.
    const std::string programm = std::string(SW_SOURCE_DIR) + "/templates/Programm/";
    layoutor::UserInterfaceDocument start;
    ASSERT_TRUE(start.Load(programm + "UserInterface_org.xml"));
    // The start interface file holds a single element, whose id is "NULL".
    ASSERT_EQ(start.Size(), 1u);
    EXPECT_EQ(start.IdAt(0), "NULL");

    std::string bytes;
    ASSERT_TRUE(platform::TextFile::readBytes(programm + "DataProperties_org.csv", bytes));
    // The first CR LF must sit right before the first line feed, so the first line ends in CR LF;
    // a file with bare line feeds fails this check.
    EXPECT_EQ(bytes.find("\r\n"), bytes.find('\n') - 1);  // CR LF
    const layoutor::DataPropertiesText csv = layoutor::DataPropertiesText::fromBytes(bytes);
    EXPECT_FALSE(csv.isUtf8());
    std::map<int, std::set<std::string>> groups;  // register -> group names
    std::vector<int> tageswerte;
    std::set<int> ids;
    for (int line = 1; line <= csv.rowCount(); ++line) {
        const std::vector<std::string> f = layoutor::DataPropertiesText::splitFields(csv.decodedLine(line));
        // Every row has 23 fields; field 0 is the id, field 4 the group name and field 5 the
        // register.
        ASSERT_EQ(f.size(), 23u) << line;
        const int id = std::stoi(f[0]);
        const int reg = std::stoi(f[5]);
        ids.insert(id);
        EXPECT_EQ(f[3], "1") << id;
        EXPECT_EQ(f[6], "3") << id;
        groups[reg].insert(f[4]);
        // No row may use registers 1000 to 1700.
        EXPECT_FALSE(reg >= 1000 && reg <= 1700) << id;
        // Ids 2 to 5 must lie on registers below 60, the first of the WR registers.
        if (id >= 2 && id <= 5) {
            EXPECT_LT(reg, 60) << id;
        }
        // "Tageswerte" rows lie on registers above 80 and below 1000; their ids are collected in
        // file order.
        if (f[4] == "Tageswerte") {
            EXPECT_TRUE(reg > 80 && reg < 1000) << id;
            tageswerte.push_back(id);
        }
    }
    // Each register carries exactly one group name, and registers 60, 70 and 80 hold the three WR
    // groups.
    for (const auto& [reg, names] : groups)
        EXPECT_EQ(names.size(), 1u) << "register " << reg;
    EXPECT_EQ(groups[60], std::set<std::string>{"Monatsertrag WR"});
    EXPECT_EQ(groups[70], std::set<std::string>{"Jahresertrag WR"});
    EXPECT_EQ(groups[80], std::set<std::string>{"Gesamtertrag WR"});
    // The day-value rows must be exactly 400 to 1100 in steps of 100, in this order, because these
    // are the ids the insertion adds pages to.
    EXPECT_EQ(tageswerte, (std::vector<int>{400, 500, 600, 700, 800, 900, 1000, 1100}));

    layoutor::UserInterfaceDocument onePage;
    ASSERT_TRUE(onePage.Load(programm + "UserInterface_SETTINGS_SINGLE_org.xml"));
    for (std::size_t i = 0; i < onePage.Size(); ++i) {
        CLayoutor_PARAMETERS r;
        onePage.ReadAt(i, r);
        // Every nonzero parameter id in the one-page interface must name a row of the CSV.
        if (r.nParameterID != 0) {
            EXPECT_TRUE(ids.count(r.nParameterID)) << r.nParameterID;
        }
    }
}
