// Reconciling the project with the model's signals at opening: the questions about new and old
// parameters, the data-properties rows written, the regenerated design and its measurement.
#include "LayoutorMeasureFixture.h"

namespace {

// Start of the box about parameters the model has and the project lacks; a case appends the
// comma-separated IDs and kNewQuestionEnd, so the whole text must match.
const std::string kNewQuestion = "Neue Parameter im Simulationsmodell gefunden!\n\nSollen die Parameter mit Parameter-ID\n\n";
const std::string kNewQuestionEnd = "\n\nim User-Interface integriert werden?";
const std::string kOldQuestion = "Alte Parameter im User-Interface gefunden!\n\nSollen die Parameter mit Parameter-ID\n\n";
const std::string kOldQuestionEnd = "\n\naus dem User-Interface entfernt werden?";
// The whole row expected for P_20_Last when the model brings it and the project has no row: ID 20,
// the signal name, active, group "Neue Parameter" and kind Eingabe. It is compared as a prefix, so
// here it covers the entire row.
const std::string kNewRow20 = "20;P_20_Last;P_20_Last;1;Neue Parameter;998877;1;Eingabe;0;100;V;V;1;2;Skala;0,000000;"
                              "-1000,000000;1000,000000;-900,000000;900,000000;1;MM;Neuer Parameter im Simulationsmodell";
// An existing row for ID 30 with Aktiv, the fourth field, set to 0 in group Reserve. The case that
// appends it expects the same row back with Aktiv 1, not a new row.
const std::string kRow30 = "30;Druck;Druck;0;Reserve;2;1;Anzeige;0;100;bar;bar;0;1;lin;0;0;10;0;9;0;keins;Druck im Kreislauf";
// An active row for ID 40, which no model signal matches, so opening lists it with 7 as an old
// parameter.
const std::string kRow40 = "40;Zusatz;Zusatz;1;Neue Parameter;998877;1;Anzeige;0;100;V;V;1;2;Skala;0,000000;-1000,000000;"
                           "1000,000000;-900,000000;900,000000;1;MM;Neuer Parameter im Simulationsmodell";
// An inactive row for ID 99, which the model lacks; the case without a design expects it to keep
// its own name.
const std::string kRow99 = "99;Reserve;Reserve;0;Reserve;1;1;Anzeige;0;100;V;V;0;0;lin;0;0;1;0;1;0;keins;unbenutzt";
// The text names parameter 5, so it fits only the case that edits row 5 from Eingabe to Anzeige,
// where the row is expected back as Eingabe.
const std::string kKindWarning = "Warnung!\n\nDie Parameterart (Eingabe / Anzeige) des Paramertes mit Parameter-ID\n\n\t5\n\n"
                                 ", die in der Datei \"Properties.csv\" definiert ist,\nstimmt nicht mit der Verwendung im "
                                 "Simulationsmodell überein.\nEs werden die Vorgaben vom Simulationsmodell übernommen.";

// Twelve names, P_101_Wert to P_112_Wert. Twelve IDs make the expected question break its list
// after the tenth ID, so 111 and 112 go on a new line.
std::vector<std::string> manyOutputs()
{
    std::vector<std::string> names;
    for (int id = 101; id <= 112; ++id)
        names.push_back("P_" + std::to_string(id) + "_Wert");
    return names;
}

struct ReconcileCase {
    const char* name;
    // The model: Motor with output P_7_Temperatur (unless without7) and these signals.
    std::vector<std::string> extraInputs = {};
    std::vector<std::string> extraOutputs = {};
    // prepare drops the model's last output, so this removes P_7_Temperatur only while that is the
    // fixture model's last output.
    bool without7 = false;
    // The project: rows appended, one row edited, panels added on page 1_1 (Objekt-ID,
    // Parameter-ID), or no design at all (the template as SINGLE file, one inactive row).
    std::vector<std::string> appendRows = {};
    // Text to find in DataProperties.csv and its replacement, passed to editDataProperties; an
    // empty first string means no edit.
    std::pair<std::string, std::string> edit = {};
    std::vector<std::pair<std::string, int>> extraPanels = {};
    // Replaces the design with the shipped template and cuts DataProperties.csv to its header line
    // before any rows are appended.
    bool noDesign = false;
    std::vector<int> answers = {};
    // Expected: the boxes in order, rows by prefix (empty: no row), files kept byte for byte,
    // texts in the design, a page to show and the requests that show the measurement.
    std::vector<std::string> messages = {};
    // Each entry is a Parameter-ID and the expected start of its row; an empty prefix requires
    // that no row exists.
    std::vector<std::pair<int, std::string>> rows = {};
    bool filesKept = false;
    bool designed = false;  // a design was generated: "DataProperties.old" matches the rows
    std::vector<std::string> designHas = {};
    int showParameter = 0;  // the page of this parameter's panel is shown
    std::vector<std::string> requests = {};
};

class Reconcile : public LayoutorMeasureFixture, public ::testing::WithParamInterface<ReconcileCase> {
protected:
    // The noDesign reset runs before rows are appended and panels are added. Those steps therefore
    // land in the header-only file and the template instead of being overwritten by the reset.
    void prepare(const ReconcileCase& c)
    {
        if (c.without7)
            model.outputs.pop_back();
        for (const std::string& name : c.extraInputs) {
            model.inputs.push_back(name);
            // Values are keyed by the 1-based position of the signal, which is the list size right
            // after the push; after three inputs, the first extra one gets key 4.
            model.inputValues[static_cast<int>(model.inputs.size())] = 0.0;
        }
        for (const std::string& name : c.extraOutputs) {
            model.outputs.push_back(name);
            model.outputValues[static_cast<int>(model.outputs.size())] = 1.0;
        }
        if (c.noDesign) {
            writeBytes(projectFolder() + "UserInterface_SETTINGS_SINGLE.xml", shipped("UserInterface_org.xml"));
            // find gives the index of the first CR, and +2 keeps the CRLF, so only the header line
            // remains.
            writeBytes(projectFolder() + "DataProperties.csv",
                       projectFile("DataProperties.csv").substr(0, projectFile("DataProperties.csv").find("\r\n") + 2));
        }
        for (const std::string& row : c.appendRows)
            appendDataProperties(row);
        if (!c.edit.first.empty())
            editDataProperties(c.edit.first, c.edit.second);
        for (const auto& [objektId, parameterId] : c.extraPanels)
            addPanel(objektId, parameterId);
    }

    // A copy of panel 1.1_3 under another Objekt-ID and Parameter-ID.
    void addPanel(const std::string& objektId, int parameterId)
    {
        std::string single = projectFile("UserInterface_SETTINGS_SINGLE.xml");
        // The block starts at the indented GrafikObjekt whose Objekt-ID is 1.1_3; the trailing '<'
        // keeps IDs that merely begin with 1.1_3 from matching.
        const std::size_t start = single.find("  <GrafikObjekt>\r\n    <Objekt-ID>1.1_3<");
        // 17 is the length of the closing tag plus CRLF, so end points just past that line.
        const std::size_t end = single.find("</GrafikObjekt>\r\n", start) + 17;
        std::string panel = single.substr(start, end - start);
        panel.replace(panel.find("1.1_3"), 5, objektId);
        // 16 is the length of "<Parameter-ID>9<", so panel 1.1_3 must carry parameter 9; the '<'
        // added back closes the new number.
        panel.replace(panel.find("<Parameter-ID>9<"), 16, "<Parameter-ID>" + std::to_string(parameterId) + "<");
        single.insert(end, panel);
        writeBytes(projectFolder() + "UserInterface_SETTINGS_SINGLE.xml", single);
    }

    // Parent window of the first listed element with this parameter, or an empty handle when there
    // is none, which the test's ASSERT_TRUE turns into a failure.
    platform::WindowHandle pageOf(int parameterId)
    {
        for (const auto& entry : app().ElementList())
            if (entry.nParameterID == parameterId)
                return entry.pParent;
        return {};
    }
};

TEST_P(Reconcile, WritesWhatTheUserAcceptedAndMeasuresIt)
{
    const ReconcileCase& c = GetParam();
    prepare(c);
    // Answers are queued before opening because the boxes appear inside openWithModelServer.
    for (int answer : c.answers)
        m_messages->queueAnswer(answer);
    const std::string csvBefore = projectFile("DataProperties.csv");
    const std::string designBefore = projectFile("UserInterface_SETTINGS_SINGLE.xml");

    ASSERT_TRUE(openWithModelServer());
    EXPECT_EQ(messages(), c.messages);
    EXPECT_TRUE(measure().IsMeasuring());
    for (const auto& [id, prefix] : c.rows) {
        if (prefix.empty())
            EXPECT_EQ(dataPropertiesRow(id), "") << id;
        else
            EXPECT_EQ(dataPropertiesRow(id).substr(0, prefix.size()), prefix) << id;
    }
    if (c.filesKept) {
        EXPECT_EQ(projectFile("DataProperties.csv"), csvBefore);
        EXPECT_EQ(projectFile("UserInterface_SETTINGS_SINGLE.xml"), designBefore);
    }
    // A generated design leaves DataProperties.old equal to the rows just written; without one, no
    // .old file may exist.
    if (c.designed)
        EXPECT_EQ(projectFile("DataProperties.old"), projectFile("DataProperties.csv"));
    else
        EXPECT_FALSE(std::filesystem::exists(projectFolder() + "DataProperties.old"));
    const std::string design = projectFile("UserInterface_SETTINGS_SINGLE.xml");
    for (const std::string& text : c.designHas)
        EXPECT_NE(design.find(text), std::string::npos) << text;

    // Switches board 1_1 to the page that holds this parameter's panel before the requests are
    // awaited.
    if (c.showParameter) {
        const platform::WindowHandle page = pageOf(c.showParameter);
        ASSERT_TRUE(page);
        mainWnd().OnActiveBoardChanged(windowOf("1_1"), page);
    }
    for (const std::string& request : c.requests)
        EXPECT_TRUE(waitFor([&] { return requested(request); })) << request;
    EXPECT_TRUE(measure().IsMeasuring());
}

// The cases are named by their name field through the last argument. In the first case,
// P_7_Temperatur is removed and twelve outputs are added, so two questions appear; answering No to
// both keeps both files byte for byte and writes no .old. In the noDesign case, the new IDs are
// listed as 5, 1, 9, 12, 7, and row 5 is rebuilt in group "Neue Parameter".
INSTANTIATE_TEST_SUITE_P(
    Measure, Reconcile,
    ::testing::Values(
        ReconcileCase{.name = "NoToBothQuestionsKeepsTheFiles",
                      .extraOutputs = manyOutputs(),
                      .without7 = true,
                      .answers = {platform::IdNo, platform::IdNo},
                      .messages = {kNewQuestion + "101, 102, 103, 104, 105, 106, 107, 108, 109, 110,\n111, 112" + kNewQuestionEnd,
                                   kOldQuestion + "7" + kOldQuestionEnd},
                      .filesKept = true,
                      .requests = {"_DATA_:0:0:1:1"}},
        ReconcileCase{.name = "ANewParameterGetsItsRowAndPanel",
                      .extraInputs = {"P_20_Last"},
                      .answers = {platform::IdYes},
                      .messages = {kNewQuestion + "20" + kNewQuestionEnd},
                      .rows = {{20, kNewRow20}},
                      .designed = true,
                      .designHas = {"<Name>Neue Parameter</Name>", "<Parameter-ID>20</Parameter-ID>"},
                      .showParameter = 20,
                      .requests = {"_PARA_:0:4:0.000000", "_INFO_:1:0:4"}},
        ReconcileCase{.name = "ANewParameterWithARowIsActivated",
                      .extraOutputs = {"P_30_Druck"},
                      .appendRows = {kRow30},
                      .answers = {platform::IdYes, platform::IdOk},
                      .messages = {kNewQuestion + "30" + kNewQuestionEnd,
                                   "Hinweis!\n\n Der Parameter mit Parameter-ID\n\n\t30\n\nwar bereits in der Datei "
                                   "\"Properties.csv\" vorhanden.\nDer Parameter wurde aktiviert und befindet sich im Board "
                                   "mit folgender Bezeichnung:\n\n\tReserve"},
                      .rows = {{30, "30;Druck;Druck;1;Reserve;2;1;Anzeige;"}},
                      .designed = true,
                      .designHas = {"<Name>Reserve</Name>", "<Parameter-ID>30</Parameter-ID>"},
                      .showParameter = 30,
                      .requests = {"_DATA_:0:0:1:4"}},
        ReconcileCase{.name = "OldParametersAreDeletedOrSetInactive",
                      .without7 = true,
                      .appendRows = {kRow40},
                      .extraPanels = {{"1.1_6", 40}},
                      .answers = {platform::IdYes},
                      .messages = {kOldQuestion + "7, 40" + kOldQuestionEnd},
                      .rows = {{7, "7;Temperatur;Temperatur;0;Motor;"}, {40, ""}},
                      .designed = true,
                      .requests = {"_DATA_:0:0:1:1"}},
        ReconcileCase{.name = "TheModelDecidesTheKind",
                      .edit = {"5;Sollwert;Sollwert;1;Motor;1;1;Eingabe", "5;Sollwert;Sollwert;1;Motor;1;1;Anzeige"},
                      .answers = {platform::IdOk},
                      .messages = {kKindWarning},
                      .rows = {{5, "5;Sollwert;Sollwert;1;Motor;1;1;Eingabe;"}},
                      .requests = {"_PARA_:0:1:2.500000", "_INFO_:1:0:1"}},
        ReconcileCase{.name = "TheFirstDesignComesFromTheModel",
                      .appendRows = {kRow99},
                      .noDesign = true,
                      .answers = {platform::IdYes},
                      .messages = {kNewQuestion + "5, 1, 9, 12, 7" + kNewQuestionEnd},
                      .rows = {{5, "5;P_5_Sollwert;P_5_Sollwert;1;Neue Parameter;998877;1;Eingabe;"}, {99, "99;Reserve;"}},
                      .designed = true,
                      .designHas = {"<Name>Neue Parameter</Name>", "<Parameter-ID>12</Parameter-ID>"},
                      .requests = {"_DATA_:0:0:1:3", "_INFO_:1:0:2"}}),
    [](const ::testing::TestParamInfo<ReconcileCase>& info) { return std::string(info.param.name); });

} // namespace
