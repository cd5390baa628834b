// Updating a design from the changes of the data-properties file against "DataProperties.old",
// and moving register pages.
#include "LayoutorWizzardFixture.h"

namespace {

// Register 10 "A" with five rows, 20 "B" with eight (a full page), 30 "C" with one.
std::vector<PropRow> baseRows()
{
    // Rows in this order: indices 0-4 are parameters 101-105 of group A, 5-12 are 201-208 of B,
    // and 13 is 301 of C. The cases edit by these indices, so reordering them changes which
    // parameter each case touches.
    std::vector<PropRow> rows;
    for (int i = 1; i <= 5; ++i)
        rows.push_back({100 + i, 1, "A", 10});
    for (int i = 1; i <= 8; ++i)
        rows.push_back({200 + i, 1, "B", 20});
    rows.push_back({301, 1, "C", 30});
    return rows;
}

// One update scenario: a name for SCOPED_TRACE, an edit applied to a fresh copy of baseRows(), and
// the elements checked afterwards.
struct UpdateCase {
    const char* name;
    std::function<void(std::vector<PropRow>&)> edit;
    // Elements that must read exactly so ("id|...") or be "missing" afterwards.
    std::vector<std::pair<std::string, std::string>> expected;
};

std::vector<UpdateCase> updateCases()
{
    return {
        {"DeactivatedParameterLeavesItsPage",
         [](std::vector<PropRow>& rows) { rows[2].aktiv = 0; },
         {{"1.1_3", "missing"}, {"1_1", "1_1|TAFELIX_REGISTER|A|0|1|1"}, {"1.1_4", "1.1_4|PLOTWERK|PROPERTIES|104|8|4"}}},
        {"LastParameterTakesItsPageAlong",
         [](std::vector<PropRow>& rows) { rows.back().aktiv = 0; },
         {{"1.3_1", "missing"}, {"1_3", "missing"}, {"1_2", "1_2|TAFELIX_REGISTER|B|0|1|1"}}},
        {"NewParameterTakesTheFreeSlot",
         [](std::vector<PropRow>& rows) { rows.insert(rows.begin() + 5, {106, 1, "A", 10}); },
         {{"1.1_6", "1.1_6|PLOTWERK|PROPERTIES|106|8|6"},
          {"1.1_1", "1.1_1|PLOTWERK|Mein Titel|101|8|1"}}},
        {"FullPageBecomesABoard",
         [](std::vector<PropRow>& rows) { rows.insert(rows.begin() + 13, {209, 1, "B", 20}); },
         {{"1.2_1", "1.2_1|TAFELIX|PROPERTIES|0|1|1"},
          {"1.2.1_1", "1.2.1_1|TAFELIX_REGISTER|B_1|0|1|1"},
          {"1.2.1_2", "1.2.1_2|TAFELIX_REGISTER|B_2|0|1|1"},
          {"1.2.1.1_1", "1.2.1.1_1|PLOTWERK|PROPERTIES|201|8|1"},
          {"1.2.1.1_3", "1.2.1.1_3|PLOTWERK|Eigener Titel|203|8|3"},
          {"1.2.1.1_8", "1.2.1.1_8|PLOTWERK|PROPERTIES|208|8|8"},
          {"1.2.1.2_1", "1.2.1.2_1|PLOTWERK|PROPERTIES|209|8|1"},
          {"1.2_2", "missing"}}},
        {"NewGroupGetsAPageAfterTheHighest",
         [](std::vector<PropRow>& rows) { rows.push_back({401, 1, "D", 40}); },
         {{"1_4", "1_4|TAFELIX_REGISTER|D|0|1|1"}, {"1.4_1", "1.4_1|PLOTWERK|PROPERTIES|401|8|1"}}},
        {"GroupChangeMovesTheParameter",
         [](std::vector<PropRow>& rows) {
             // rows[1] is 102. With both its group and its register number changed, it leaves
             // 1.1_2 empty and lands at 1.3_2 behind 301, while 103 keeps 1.1_3.
             rows[1].gruppe = "C";
             rows[1].registerNr = 30;
         },
         {{"1.1_2", "missing"}, {"1.3_2", "1.3_2|PLOTWERK|PROPERTIES|102|8|2"},
          {"1.1_3", "1.1_3|PLOTWERK|PROPERTIES|103|8|3"}}},
    };
}

} // namespace

using LayoutorUpdateTest = LayoutorWizzardFixture;

// Each case starts from the shipped file, generated from baseRows() with two custom titles, so no
// case sees another case's changes.
TEST_F(LayoutorUpdateTest, UpdateFollowsTheChangedRows)
{
    for (const UpdateCase& c : updateCases()) {
        SCOPED_TRACE(c.name);
        writeBytes(singlePath(), shipped("UserInterface_org.xml"));
        ASSERT_TRUE(generate(baseRows())) << ::testing::PrintToString(messages());
        // The expectations check that these titles survive: on 1.1_1 in place, and on 1.2_3 after
        // its move into the board.
        setTitle("1.1_1", "Mein Titel");
        setTitle("1.2_3", "Eigener Titel");
        std::vector<PropRow> rows = baseRows();
        c.edit(rows);
        // The old copy still holds baseRows(), so the case's edit is the only difference the
        // update sees.
        writeBytes(csvPath(), propertiesFile(rows));
        // Cleared so that the count below holds only the two questions of this design run.
        m_messages->clear();
        m_messages->queueAnswer(platform::IdNo);   // not regenerated,
        m_messages->queueAnswer(platform::IdYes);  // but updated
        ASSERT_TRUE(design(8, false)) << ::testing::PrintToString(messages());
        // Exactly the two queued questions; any further message box would raise this count.
        EXPECT_EQ(m_messages->count(), 2u);
        for (const auto& [id, expected] : c.expected)
            EXPECT_EQ(element(id), expected) << id;
        // After a successful update, the old file matches the new properties and is the base for
        // the next change.
        EXPECT_EQ(bytesOf(oldPath()), bytesOf(csvPath()));
    }
}

TEST_F(LayoutorUpdateTest, MissingOldFileFailsWithoutChange)
{
    ASSERT_TRUE(generate(baseRows()));
    // Without the old file there is nothing to compare against, so design must fail after both
    // questions.
    std::filesystem::remove(oldPath());
    const std::string single = bytesOf(singlePath());
    m_messages->clear();
    m_messages->queueAnswer(platform::IdNo);
    m_messages->queueAnswer(platform::IdYes);
    EXPECT_FALSE(design(8, false));
    EXPECT_EQ(bytesOf(singlePath()), single);
    EXPECT_EQ(m_messages->count(), 3u);  // two questions and the file's own message
    EXPECT_EQ(messages().back(), "Fehler beim Öffnen der Data-Properties-Datei!");
}

namespace {

// Pages 1_1 to 1_5 titled P1 to P5; page 2 holds a board with pages, page 5 two charts.
std::vector<UiElement> movePages()
{
    const std::map<std::string, int> one{{"Arrangement", 1}, {"GraficElementNo", 1}};
    std::vector<UiElement> e = {{"1", 0, "TAFELIX", one, "Wurzel"}};
    for (int k = 1; k <= 5; ++k)
        e.push_back({"1_" + std::to_string(k), 0, "TAFELIX_REGISTER", one, "P" + std::to_string(k)});
    e.push_back({"1.2_1", 0, "TAFELIX", one, "Tafel"});
    e.push_back({"1.2.1_1", 0, "TAFELIX_REGISTER", one, "Innen"});
    e.push_back({"1.2.1_3", 0, "TAFELIX_REGISTER", one, "Innen3"});
    e.push_back({"1.2.1.3_1", 7, "PLOTWERK", one, "Chart7"});
    e.push_back({"1.5_1", 8, "PLOTWERK", one, "Chart8"});
    e.push_back({"1.5_2", 9, "PLOTWERK", one, "Chart9"});
    return e;
}

// Cuts each described element at its first '|' to keep the Objekt-ID; a text without '|' is kept
// whole, since find returns npos.
std::vector<std::string> idsOf(const std::vector<std::string>& described)
{
    std::vector<std::string> ids;
    for (const std::string& d : described)
        ids.push_back(d.substr(0, d.find('|')));
    return ids;
}

} // namespace

TEST_F(LayoutorUpdateTest, MovePageTwoOntoPageFive)
{
    writeBytes(singlePath(), interfaceFile(movePages()));
    ASSERT_TRUE(openWithoutWindows());
    ASSERT_TRUE(Layoutor_MoveTabRegister("P2", "P5", 0)) << ::testing::PrintToString(messages());
    // P2 takes slot 1_5 with its subtree renumbered from 1.2 to 1.5. The old page 5 with Chart8
    // and Chart9 is gone, 1_2 is left empty, and 1_3 and 1_4 keep their ids.
    EXPECT_EQ(idsOf(elements()), (std::vector<std::string>{"1", "1_1", "1_3", "1_4", "1_5", "1.5_1", "1.5.1_1",
                                                           "1.5.1_3", "1.5.1.3_1"}));
    EXPECT_EQ(element("1_5"), "1_5|TAFELIX_REGISTER|P2|0|1|1");
    EXPECT_EQ(element("1.5_1"), "1.5_1|TAFELIX|Tafel|0|1|1");
    EXPECT_EQ(element("1.5.1_3"), "1.5.1_3|TAFELIX_REGISTER|Innen3|0|1|1");
    EXPECT_EQ(element("1.5.1.3_1"), "1.5.1.3_1|PLOTWERK|Chart7|7|1|1");
    EXPECT_TRUE(messages().empty());
}

TEST_F(LayoutorUpdateTest, RefusedMovesLeaveTheFile)
{
    const std::pair<const char*, const char*> refused[] = {
        {"P9", "P5"},      // no such page
        {"P2", "P9"},
        {"P2", "P2"},      // one page twice
        {"P2", "Innen"},   // the target inside the page to move
        {"Innen", "P2"},   // the page to move inside the target
        {"Chart8", "P1"},  // a chart is no register page
    };
    writeBytes(singlePath(), interfaceFile(movePages()));
    ASSERT_TRUE(openWithoutWindows());
    // Snapshot taken after opening, so every refused move is compared with the same bytes.
    const std::string before = bytesOf(singlePath());
    for (const auto& [from, to] : refused) {
        SCOPED_TRACE(std::string(from) + " -> " + to);
        // Each refusal returns false silently, as the empty message list after the loop confirms.
        EXPECT_FALSE(Layoutor_MoveTabRegister(from, to, 0));
        EXPECT_EQ(bytesOf(singlePath()), before);
    }
    EXPECT_TRUE(messages().empty());
}
