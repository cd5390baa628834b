// The automatic design: a fresh generation from the data-properties rows, the choice between
// regenerating and updating, keeping "DataProperties.old", and failures that leave the files
// as they were.
#include "LayoutorWizzardFixture.h"

namespace {

using Elements = std::vector<std::string>;

// Makes count active rows with consecutive IDs from firstId, all in one group and RegisterNr 10.
// They keep the default Darstellung 3, which the ElementTypes case shows becomes a PLOTWERK chart.
std::vector<PropRow> register10(int count, int firstId = 101, const std::string& group = "Gruppe", int aktiv = 1)
{
    std::vector<PropRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({firstId + i, aktiv, group, 10});
    return rows;
}

// Expected strings follow describe, as id|type|name|parameter|arrangement|number; the root board
// carries parameter 0.
const std::string kRoot = "1|TAFELIX|PROPERTIES|0|1|1";

std::string page(const std::string& id, const std::string& title)
{
    return id + "|TAFELIX_REGISTER|" + title + "|0|1|1";
}
std::string board(const std::string& id)
{
    return id + "|TAFELIX|PROPERTIES|0|1|1";
}
// The arrangement is repeated on each chart, and number is the chart's position on its own page,
// counted from 1.
std::string chart(const std::string& id, int parameter, int arrangement, int number, const char* type = "PLOTWERK")
{
    return id + "|" + type + "|PROPERTIES|" + std::to_string(parameter) + "|" + std::to_string(arrangement) + "|"
        + std::to_string(number);
}

struct GenerationCase {
    const char* name;
    int arrangement;  // as given to the export
    std::vector<PropRow> rows;
    Elements expected;
};

std::vector<GenerationCase> generationCases()
{
    std::vector<GenerationCase> cases;
    {
        // Eight rows at eight per page fit, so the charts sit directly on page 1_1 as 1.1_1 to
        // 1.1_8 with parameters 101 to 108.
        GenerationCase c{"EightAtEightFitOnePage", 8, register10(8), {kRoot, page("1_1", "Gruppe")}};
        for (int i = 1; i <= 8; ++i)
            c.expected.push_back(chart("1.1_" + std::to_string(i), 100 + i, 8, i));
        cases.push_back(c);
    }
    {
        GenerationCase c{"NineAtEightMakeTwoPages", 8, register10(9),
                         {kRoot, page("1_1", "Gruppe"), board("1.1_1"), page("1.1.1_1", "Gruppe_1"),
                          page("1.1.1_2", "Gruppe_2")}};
        for (int i = 1; i <= 8; ++i)
            c.expected.push_back(chart("1.1.1.1_" + std::to_string(i), 100 + i, 8, i));
        c.expected.push_back(chart("1.1.1.2_1", 109, 8, 1));
        cases.push_back(c);
    }
    {
        // Register 20 has no active row: no page, and register 30 takes page 2.
        std::vector<PropRow> rows = {{101, 1, "Erste", 10}, {201, 0, "Leer", 20}, {202, 0, "Leer", 20},
                                     {301, 1, "Dritte", 30}, {302, 0, "Dritte", 30}};
        // Page IDs run on over registers that get a page, so register 30 becomes 1_2; the inactive
        // row 302 gets no chart.
        cases.push_back({"InactiveRegisterGetsNoPage", 8, rows,
                         {kRoot, page("1_1", "Erste"), page("1_2", "Dritte"), chart("1.1_1", 101, 8, 1),
                          chart("1.2_1", 301, 8, 1)}});
    }
    {
        // Ten rows at four per page need three pages holding 4, 4 and 2 charts: 101 to 104, 105 to
        // 108, and 109 to 110.
        GenerationCase c{"TenAtFourMakeThreePages", 4, register10(10),
                         {kRoot, page("1_1", "Gruppe"), board("1.1_1"), page("1.1.1_1", "Gruppe_1"),
                          page("1.1.1_2", "Gruppe_2"), page("1.1.1_3", "Gruppe_3")}};
        for (int i = 1; i <= 4; ++i)
            c.expected.push_back(chart("1.1.1.1_" + std::to_string(i), 100 + i, 4, i));
        for (int i = 1; i <= 4; ++i)
            c.expected.push_back(chart("1.1.1.2_" + std::to_string(i), 104 + i, 4, i));
        for (int i = 1; i <= 2; ++i)
            c.expected.push_back(chart("1.1.1.3_" + std::to_string(i), 108 + i, 4, i));
        cases.push_back(c);
    }
    {
        // Charts for Darstellung 3, panels for everything else.
        std::vector<PropRow> rows = {{101, 1, "Typen", 10, 1}, {102, 1, "Typen", 10, 2}, {103, 1, "Typen", 10, 3},
                                     {104, 1, "Typen", 10, 7}};
        // Numbers follow row order across both element types, so the PLOTWERK chart is number 3
        // between the panels.
        cases.push_back({"ElementTypes", 8, rows,
                         {kRoot, page("1_1", "Typen"), chart("1.1_1", 101, 8, 1, "DIALDECK"),
                          chart("1.1_2", 102, 8, 2, "DIALDECK"), chart("1.1_3", 103, 8, 3, "PLOTWERK"),
                          chart("1.1_4", 104, 8, 4, "DIALDECK")}});
    }
    // 0, -1 and 16 all give a design at eight per page, recorded as 8 on each chart;
    // FifteenPerPage shows that 15 is still taken as given.
    for (int arrangement : {0, -1, 16}) {
        GenerationCase c{"OutOfRangeArrangementMeansEight", arrangement, register10(8), {kRoot, page("1_1", "Gruppe")}};
        for (int i = 1; i <= 8; ++i)
            c.expected.push_back(chart("1.1_" + std::to_string(i), 100 + i, 8, i));
        cases.push_back(c);
    }
    {
        GenerationCase c{"FifteenPerPage", 15, register10(15), {kRoot, page("1_1", "Gruppe")}};
        for (int i = 1; i <= 15; ++i)
            c.expected.push_back(chart("1.1_" + std::to_string(i), 100 + i, 15, i));
        cases.push_back(c);
    }
    return cases;
}

} // namespace

using LayoutorWizzardTest = LayoutorWizzardFixture;

TEST_F(LayoutorWizzardTest, GenerationFromTheRows)
{
    for (const GenerationCase& c : generationCases()) {
        SCOPED_TRACE(c.name);
        // Each case starts from the shipped template rather than from the design the previous case
        // left.
        writeBytes(singlePath(), shipped("UserInterface_org.xml"));
        ASSERT_TRUE(generate(c.rows, c.arrangement)) << ::testing::PrintToString(messages());
        EXPECT_EQ(elements(), c.expected);
        // With noQuery set, a fresh generation shows no box at all.
        EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
        // The next update compares against exactly these rows.
        EXPECT_EQ(bytesOf(oldPath()), bytesOf(csvPath()));
    }
}

TEST_F(LayoutorWizzardTest, GroupConflictStopsBeforeAnythingChanges)
{
    // A first design produces a DataProperties.old and a SINGLE file whose bytes must survive the
    // failing run.
    ASSERT_TRUE(generate(register10(3)));
    const std::string single = bytesOf(singlePath());
    const std::string old = bytesOf(oldPath());
    // Clearing keeps the first run's boxes out of the comparison below.
    m_messages->clear();

    // RegisterNr 3 has the groups "Drei" and "Anders"; register 1 alone is consistent, and the
    // error names only register 3.
    writeBytes(csvPath(), propertiesFile({{101, 1, "A", 1}, {301, 1, "Drei", 3}, {302, 1, "Anders", 3}}));
    EXPECT_FALSE(design(8, true));
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "Fehler!\n\nIn der Datei >DataProperties.csv< dieses Projektes sind für RegisterNr. 3\n"
                              "unterschiedliche Gruppennamen definiert.\n\nBitte korrigieren Sie die Datei "
                              ">DataProperties.csv<."});
    EXPECT_EQ(bytesOf(singlePath()), single);
    EXPECT_EQ(bytesOf(oldPath()), old);
}

TEST_F(LayoutorWizzardTest, MissingTemplateIsReportedAndNothingChanges)
{
    ASSERT_TRUE(generate(register10(2)));
    const std::string single = bytesOf(singlePath());
    m_messages->clear();
    // The project's own design stays in place; only the settings-folder template that the design
    // copies from is removed.
    std::filesystem::remove(settingsFolder() + "UserInterface_org.xml");
    EXPECT_FALSE(design(8, true));
    EXPECT_EQ(messages(), std::vector<std::string>{"Fehler!\n\nDie Vorlage\n\n" + settingsFolder()
                                                   + "UserInterface_org.xml\n\nkann nicht kopiert werden."});
    EXPECT_EQ(bytesOf(singlePath()), single);
}

// The design reads the project's element file first; without it the design's own message
// tells, once, and nothing is written.
TEST_F(LayoutorWizzardTest, MissingElementFileIsReportedByTheDesign)
{
    ASSERT_TRUE(generate(register10(2)));
    const std::string old = bytesOf(oldPath());
    m_messages->clear();
    // Only the SINGLE file is removed; DataProperties.old from the first run must stay unchanged.
    std::filesystem::remove(singlePath());
    EXPECT_FALSE(design(8, true));
    EXPECT_EQ(messages(), std::vector<std::string>{"Fehler beim Öffnen der User-Interface-Datei!"});
    EXPECT_FALSE(std::filesystem::exists(singlePath()));
    EXPECT_EQ(bytesOf(oldPath()), old);
}

TEST_F(LayoutorWizzardTest, FailedSaveLeavesTheFileAndShowsOneMessage)
{
    ASSERT_TRUE(generate(register10(2)));
    const std::string single = bytesOf(singlePath());
    const std::string old = bytesOf(oldPath());
    m_messages->clear();
    // Five rows instead of two, so the design has something new to write.
    writeBytes(csvPath(), propertiesFile(register10(5)));
    // Read-only permissions make writing the SINGLE file fail. They are restored right after the
    // call so the checks and later tests can write the file again.
    std::filesystem::permissions(singlePath(), std::filesystem::perms(0444));
    EXPECT_FALSE(design(8, true));
    std::filesystem::permissions(singlePath(), std::filesystem::perms(0644));
    EXPECT_EQ(messages(), std::vector<std::string>{"Fehler beim Erstellen der Datei \"UserInterface_SETTINGS_SINGLE.xml\"!"});
    EXPECT_EQ(bytesOf(singlePath()), single);
    EXPECT_EQ(bytesOf(oldPath()), old);
}

TEST_F(LayoutorWizzardTest, WithoutProjectNothingIsDesigned)
{
    // With the project closed first, design fails with a single error box.
    Layoutor_CloseProject();
    EXPECT_FALSE(design(8, true));
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "Fehler!\n\nKein gültiges Projekt geladen oder Projektdateien sind unvollständig."});
}

namespace {

// What the user answers to the questions of an existing design, and what follows.
struct QuestionCase {
    const char* name;
    bool noQuery;
    std::vector<int> answers;
    // The total number of boxes expected; 0 when noQuery skips the questions.
    std::size_t questions;
    // Regenerated and Updated both return true and refresh DataProperties.old; Unchanged returns
    // false and leaves both files as they were.
    enum Outcome { Regenerated, Updated, Unchanged } outcome;
};

} // namespace

TEST_F(LayoutorWizzardTest, QuestionsChooseRegenerationOrUpdate)
{
    // The first answer picks the path: Yes regenerates and No updates. The second answer must be
    // Yes for either to happen; No leaves everything unchanged.
    const QuestionCase cases[] = {
        {"YesYesRegenerates", false, {platform::IdYes, platform::IdYes}, 2, QuestionCase::Regenerated},
        {"NoYesUpdates", false, {platform::IdNo, platform::IdYes}, 2, QuestionCase::Updated},
        {"YesNoChangesNothing", false, {platform::IdYes, platform::IdNo}, 2, QuestionCase::Unchanged},
        {"NoNoChangesNothing", false, {platform::IdNo, platform::IdNo}, 2, QuestionCase::Unchanged},
        {"NoQueryRegeneratesUnasked", true, {}, 0, QuestionCase::Regenerated},
    };
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(singlePath(), shipped("UserInterface_org.xml"));
        // Three rows give charts 1.1_1 to 1.1_3. The user's title and the fourth row then make
        // regeneration and update differ.
        ASSERT_TRUE(generate(register10(3)));
        // A title the user gave; a regeneration loses it, an update keeps it.
        setTitle("1.1_1", "Mein Titel");
        writeBytes(csvPath(), propertiesFile(register10(4)));
        const std::string single = bytesOf(singlePath());
        const std::string old = bytesOf(oldPath());
        // Clearing before queuing means count() below sees only this run's boxes.
        m_messages->clear();
        for (int answer : c.answers)
            m_messages->queueAnswer(answer);

        const bool result = design(8, c.noQuery);
        EXPECT_EQ(m_messages->count(), c.questions);
        if (c.questions > 0) {
            // Only the first question's text is fixed here; the second box is counted, not
            // compared.
            EXPECT_EQ(messages().front(), "Das Design des User Interface für dieses Projekt ist bereits definiert!\n"
                                          "Sollen alle Festlegungen gelöscht und neu generiert werden?");
        }
        switch (c.outcome) {
        case QuestionCase::Regenerated:
            EXPECT_TRUE(result);
            // Regeneration resets the retitled chart to PROPERTIES and adds 1.1_4 for the new row
            // 104.
            EXPECT_EQ(element("1.1_1"), chart("1.1_1", 101, 8, 1));
            EXPECT_EQ(element("1.1_4"), chart("1.1_4", 104, 8, 4));
            EXPECT_EQ(bytesOf(oldPath()), bytesOf(csvPath()));
            break;
        case QuestionCase::Updated:
            EXPECT_TRUE(result);
            // The update keeps the user's title on 1.1_1 and still adds the chart for row 104.
            EXPECT_EQ(element("1.1_1"), "1.1_1|PLOTWERK|Mein Titel|101|8|1");
            EXPECT_EQ(element("1.1_4"), chart("1.1_4", 104, 8, 4));
            EXPECT_EQ(bytesOf(oldPath()), bytesOf(csvPath()));
            break;
        case QuestionCase::Unchanged:
            EXPECT_FALSE(result);
            // Declining at either question leaves the SINGLE file and DataProperties.old byte for
            // byte.
            EXPECT_EQ(bytesOf(singlePath()), single);
            EXPECT_EQ(bytesOf(oldPath()), old);
            break;
        }
    }
}

TEST_F(LayoutorWizzardTest, DesignBuildsTheWindowsWhenAsked)
{
    // Two active rows of one register give one page with two charts.
    writeBytes(csvPath(), propertiesFile({{2, 1, "Ertrag", 10}, {3, 1, "Ertrag", 10}}));
    ASSERT_TRUE(openWithoutWindows());
    // The third argument asks the design to build the windows as well.
    ASSERT_TRUE(design(8, true, true)) << ::testing::PrintToString(messages());
    // Events are pumped until the interface state reads 1, and only then are the window IDs
    // listed.
    EXPECT_TRUE(pumpUntil([] { return Layoutor_GetUserInterfaceState() == 1; }));
    EXPECT_EQ(listedIds(), (std::vector<std::string>{"1", "1_1", "1.1_1", "1.1_2"}));
}
