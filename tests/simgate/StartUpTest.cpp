// The model-server start-up end to end: MDI.xml, ping, stopping, upload through the fake scp,
// install, start and the binding of the signals to the rows; the status codes.
#include "SimgateFixture.h"

#include <functional>

using namespace simgate_test;

namespace {

// Compared byte for byte with the first box. This warning for Parameter-ID 5 has ", " after the
// ID, while the one for ID 12 in OnlyKindCorrected has a plain " ". Any change to the wording in
// the start-up code must be made here as well.
const char* const kWarningWithComma =
    "Warnung!\n\nDie Parameterart (Eingabe / Anzeige) des Paramertes mit Parameter-ID\n\n\t5\n\n, "
    "die in der Datei \"Properties.csv\" definiert ist,\nstimmt nicht mit der Verwendung im "
    "Simulationsmodell überein.\nEs werden die Vorgaben vom Simulationsmodell übernommen.";

// Adds nothing to SimgateFixture. Each test gets its own server, temporary project folder, fake
// scp and message guard.
class StartUpTest : public SimgateFixture {};

TEST_F(StartUpTest, InstallsStartsAndBindsTheModel)
{
    // Two models are already installed before the start-up: a copy named "motor" at number 0 and
    // "Fremd" at number 1. The expected requests show that only the copy named "motor" is deleted.
    MdiTestServer::Model oldCopy = MdiTestServer::Motor();
    oldCopy.name = "motor";
    server.AddModel(oldCopy);
    MdiTestServer::Model other = MdiTestServer::Motor();
    other.name = "Fremd";
    server.AddModel(other);

    // Five rows are checked against the Motor signals (inputs P_5_Sollwert, P_1_Start, Q_3_Intern;
    // outputs P_9_Drehzahl, P_12_Speed). ID 5 is a signal but has the wrong kind. IDs 1 and 12
    // match. IDs 7 and 0 have no signal. P_9_Drehzahl has no row.
    rows = {Row(5, "Anzeige"), Row(1, "Eingabe"), Row(7, "Anzeige"), Row(12, "Anzeige"), Row(0, "Anzeige")};
    // A new row together with a corrected kind gives 4. Each alone gives 2 or 3 in the status
    // cases.
    EXPECT_EQ(StartUp(), 4);

    // The expected order is: ping, then stop each installed model, then delete the old copy, then
    // upload. After that come a fresh _INFO_:0:0, the start as INSMOD:1:0, the signal counts, and
    // one _INFO_ per input (1 to 3) and per output (1 to 2).
    EXPECT_EQ(server.RequestTexts(),
              (std::vector<std::string>{
                  "_PING_",
                  "_INFO_:0:0", "INSMOD:0:0", "_INFO_:0:1", "INSMOD:0:1", "_INFO_:0:2",
                  "_INFO_:0:0", "DELETE:0", "_INFO_:0:1", "_INFO_:0:2",
                  "UPLOAD:0:/srv/modelle/Motor.tgz",
                  "_INFO_:0:0",
                  "INSMOD:1:0",
                  "_INFO_:2:0",
                  "_INFO_:3:0:1", "_INFO_:3:0:2", "_INFO_:3:0:3",
                  "_INFO_:4:0:1", "_INFO_:4:0:2"}));

    // P_5_Sollwert binds Parameter-ID 5 and corrects its kind; Q_3_Intern binds nothing.
    ASSERT_EQ(rows.size(), 5u);
    // Signal IDs count from 1 within their direction. P_5_Sollwert is input 1, P_1_Start is input
    // 2, and P_12_Speed is output 2.
    EXPECT_EQ(rows[0].nSignalID, 1);
    EXPECT_EQ(rows[0].chParameterart, "Eingabe");
    EXPECT_EQ(rows[1].nSignalID, 2);
    // Rows without a signal get -99. Only ID 7 reappears in oldRows, with its ObjektID "1.7" from
    // Row; the row for ID 0 does not.
    EXPECT_EQ(rows[2].nSignalID, -99);
    EXPECT_EQ(rows[3].nSignalID, 2);
    EXPECT_EQ(rows[3].chParameterart, "Anzeige");
    EXPECT_EQ(rows[4].nSignalID, -99);
    ASSERT_EQ(newRows.size(), 1u);
    // P_9_Drehzahl gets a new row. Its Parameter-ID 9 is taken from the name and its signal is
    // output 1. The name and short name are both the signal name, and the kind is Anzeige because
    // it is an output. The ObjektID is "NULL" and the sampling rate is -1.
    EXPECT_EQ(newRows[0].nParameterID, 9);
    EXPECT_EQ(newRows[0].nSignalID, 1);
    EXPECT_EQ(newRows[0].chName, "P_9_Drehzahl");
    EXPECT_EQ(newRows[0].chKurzbezeichnung, "P_9_Drehzahl");
    EXPECT_EQ(newRows[0].chParameterart, "Anzeige");
    EXPECT_EQ(newRows[0].chObjektID, "NULL");
    EXPECT_EQ(newRows[0].nAbtastrate, -1);
    ASSERT_EQ(oldRows.size(), 1u);
    EXPECT_EQ(oldRows[0].nParameterID, 7);
    EXPECT_EQ(oldRows[0].chObjektID, "1.7");

    // Only row 5 had a wrong kind, so the one box is that warning, shown under the application
    // name from the record.
    ASSERT_EQ(messages->count(), 1u);
    EXPECT_EQ(messages->shown()[0].text, kWarningWithComma);
    EXPECT_EQ(messages->shown()[0].caption, "Testprogramm");

    // The server's number is written back and kept.
    EXPECT_NE(ReadAll(project + "MDI.xml").find("<Nummer>0</Nummer>"), std::string::npos);
    // After the start-up the table holds one model: Motor under the server's number 0, aimed at
    // the test server's address.
    EXPECT_EQ(CSimgateApp::Instance().Model(0).chName, "Motor");
    EXPECT_EQ(CSimgateApp::Instance().Model(0).nNummer, 0);
    EXPECT_EQ(CSimgateApp::Instance().ModelCount(), 1);
    EXPECT_EQ(CSimgateApp::Instance().TargetAddress(), server.Address());

    // scp copied the archive, with the password through the askpass helper only.
    ASSERT_EQ(ScpCalls(), 1);
    // "archive" is the content SetUp wrote into Motor.tgz.
    EXPECT_EQ(ReadAll(scpDir + "/copied/Motor.tgz"), "archive");
    // The user and target folder come from MDI.xml. The known-hosts file is the one SetUp set in
    // the upload options. The "--" makes scp read the two following words as paths, never as
    // options.
    EXPECT_EQ(ScpLines(1, "arg"),
              (std::vector<std::string>{"-o", "StrictHostKeyChecking=yes", "-o",
                                        "NumberOfPasswordPrompts=1", "-o", "ConnectTimeout=10", "-o",
                                        "UserKnownHostsFile=\"" + root + "/known_hosts\"", "-P", "22",
                                        "--", project + "Motor.tgz",
                                        "modell@" + server.Address() + ":/srv/modelle"}));
    // With SSH_ASKPASS_REQUIRE=force, OpenSSH asks the askpass program for the password even when
    // a terminal is present. The password, spaces included, arrives only that way.
    EXPECT_EQ(ScpLines(1, "SSH_ASKPASS_REQUIRE"), std::vector<std::string>{"force"});
    EXPECT_EQ(ScpLines(1, "password-answer"), std::vector<std::string>{"geheim mit Leerzeichen"});
    EXPECT_EQ(ScpLines(1, "question-exit"), std::vector<std::string>{"1 answer="});
    for (const std::string& arg : ScpLines(1, "arg"))
        EXPECT_EQ(arg.find("geheim"), std::string::npos) << arg;

    // A second start-up without a reset sends nothing.
    server.ClearRequests();
    // Neither the server's log nor the message guard is reset by the fixture between the two
    // start-ups, so both are cleared here.
    messages->clear();
    // Without Simgate_ResetMdiServer in between, a second start-up returns -5 and shows the
    // generic error without sending anything.
    EXPECT_EQ(StartUp(), -5);
    ASSERT_EQ(messages->count(), 1u);
    EXPECT_EQ(messages->shown()[0].text, "Fehler bei der Initialisierung des MDI-Servers!");
    EXPECT_TRUE(server.Requests().empty());
}

// One row of the status table. arrange changes the fixture after SetUp, status is the return of
// StartUp, and scpCalls is the count the fake scp wrote.
struct StatusCase {
    const char* label;
    std::function<void(SimgateFixture&)> arrange;
    int status;
    const char* message;  // the first box, or empty for none
    int scpCalls;
};

// Lets googletest print a case by its label instead of its bytes.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.label; }

class StartUpStatusTest : public SimgateFixture, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StartUpStatusTest, StatusAndMessage)
{
    const StatusCase& c = GetParam();
    // Runs after SetUp, so a case can rewrite MDI.xml, set the fake scp's mode or replace the
    // server's archive.
    c.arrange(*this);
    EXPECT_EQ(StartUp(), c.status);
    // An empty message string means no box may be shown at all.
    if (*c.message) {
        ASSERT_GE(messages->count(), 1u);
        EXPECT_EQ(messages->shown()[0].text, c.message);
        EXPECT_EQ(messages->shown()[0].caption, "Testprogramm");
    } else {
        EXPECT_EQ(messages->count(), 0u);
    }
    // If the fake scp never ran, its count file is missing. ReadAll then returns "", and atoi
    // gives 0.
    EXPECT_EQ(ScpCalls(), c.scpCalls);
    // Whatever the outcome, the next start-up needs a reset first.
    messages->clear();
    // This also holds after a failed start-up such as NoMdiXml: the second call still returns -5.
    EXPECT_EQ(StartUp(), -5);
}

// One row for each numbered P_ signal, each with the kind the model gives it. Nothing is new,
// corrected or left over, so "Clean" returns 1.
void matchingRows(SimgateFixture& f)
{
    f.rows = {SimgateFixture::Row(5, "Eingabe"), SimgateFixture::Row(1, "Eingabe"),
              SimgateFixture::Row(9, "Anzeige"), SimgateFixture::Row(12, "Anzeige")};
}

void withModelName(SimgateFixture& f, const std::string& name)
{
    std::string text = FixtureWith("MDI_motor.xml", "127.0.16.250", f.server.Address());
    // "<Name>Motor" is 6 + 5 = 11 characters, so only the first model's name is replaced. The text
    // must be present: otherwise find gives npos and replace throws std::out_of_range.
    text.replace(text.find("<Name>Motor"), 11, "<Name>" + name);
    f.WriteMdiXml(text);
}

void withUser(SimgateFixture& f, const std::string& user)
{
    std::string text = FixtureWith("MDI_motor.xml", "127.0.16.250", f.server.Address());
    // "<User>modell" is 6 + 6 = 12 characters, replaced in its first occurrence only.
    text.replace(text.find("<User>modell"), 12, "<User>" + user);
    f.WriteMdiXml(text);
}

const char* const kNotInstalled =
    "Fehler bei der Initialisierung des MDI-Servers!\n\nModell mit dem Namen\n\n\tMotor\n\n"
    "konnte nicht auf dem Zielsystem installiert werden.";

// Each case is named by its label, so test names read like
// StartUpStatusTest.StatusAndMessage/Codes/ScpFails.
INSTANTIATE_TEST_SUITE_P(
    Codes, StartUpStatusTest,
    ::testing::Values(
        StatusCase{"Clean", matchingRows, 1, "", 1},
        StatusCase{"OnlyNewRows", [](SimgateFixture&) {}, 2, "", 1},
        StatusCase{"OnlyKindCorrected",
                   [](SimgateFixture& f) {
                       matchingRows(f);
                       // P_12_Speed is an output, so a row 12 marked Eingabe is corrected to
                       // Anzeige. The result is a warning and status 3.
                       f.rows[3].chParameterart = "Eingabe";
                   },
                   3,
                   "Warnung!\n\nDie Parameterart (Eingabe / Anzeige) des Paramertes mit Parameter-ID\n\n"
                   "\t12\n\n die in der Datei \"Properties.csv\" definiert ist,\nstimmt nicht mit der "
                   "Verwendung im Simulationsmodell überein.\nEs werden die Vorgaben vom "
                   "Simulationsmodell übernommen.",
                   1},
        StatusCase{"NoMdiXml",
                   [](SimgateFixture& f) { QFile::remove(QString::fromStdString(f.project + "MDI.xml")); },
                   0, "Fehler beim Oeffnen der MDI-Datei!", 0},
        StatusCase{"ScpFails", [](SimgateFixture&) { ::setenv("FAKE_SCP_MODE", "fail", 1); }, -2,
                   kNotInstalled, 1},
        StatusCase{"ArchiveUnknownToServer",
                   [](SimgateFixture& f) {
                       withModelName(f, "Pumpe");
                       // Pumpe.tgz exists, so scp copies it once. The server holds an archive only
                       // for Motor, so the install fails with -2.
                       WriteAll(f.project + "Pumpe.tgz", "archive");
                   },
                   -2,
                   "Fehler bei der Initialisierung des MDI-Servers!\n\nModell mit dem Namen\n\n\tPumpe"
                   "\n\nkonnte nicht auf dem Zielsystem installiert werden.",
                   1},
        StatusCase{"ModelNameLeavesTheFolder", [](SimgateFixture& f) { withModelName(f, "../x"); }, -2,
                   "Fehler bei der Initialisierung des MDI-Servers!\n\nModell mit dem Namen\n\n\t../x"
                   "\n\nkonnte nicht auf dem Zielsystem installiert werden.",
                   0},
        StatusCase{"UserLooksLikeAnOption",
                   [](SimgateFixture& f) { withUser(f, "-oProxyCommand=x"); }, -2, kNotInstalled, 0},
        StatusCase{"SignalPZero",
                   [](SimgateFixture& f) {
                       MdiTestServer::Model motor = MdiTestServer::Motor();
                       motor.inputs.push_back("P_0");
                       // The archive for Motor is replaced by one with a fourth input "P_0", whose
                       // number 0 cannot become a Parameter-ID, giving -6.
                       f.server.AddArchive(motor);
                       matchingRows(f);
                   },
                   -6,
                   "Fehler bei der Initialisierung des MDI-Servers!\n\nSignalname des Eingabeparameters"
                   "\n\n\t0\n\nkann nicht in eine Parameter-ID konvertiert werden.",
                   1},
        StatusCase{"SignalNameUnreadable",
                   [](SimgateFixture& f) { f.server.FailFirst("_INFO_:4:0:2", 1); }, -6,
                   "Fehler bei der Initialisierung des MDI-Servers!\n\nSignalname des Anzeigeparameters "
                   "mit der Signal-ID\n\n\t2\n\nkonnte nicht ermittelt werden.",
                   1}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.label); });

TEST_F(StartUpTest, ASilentServerIsToldWithItsAddress)
{
    // With a silent server only the ping goes out. The box names the address, and no upload is
    // tried.
    server.SetSilent(true);
    EXPECT_EQ(StartUp(), -1);
    ASSERT_EQ(messages->count(), 1u);
    EXPECT_EQ(messages->shown()[0].text,
              "Fehler bei der Initialisierung des MDI-Servers!\n\nZum Zielsystem mit der IP-Adresse\n\n\t"
                  + server.Address() + "\n\nkonnte keine Verbindung aufgebaut werden.");
    EXPECT_EQ(server.RequestTexts(), std::vector<std::string>{"_PING_"});
    EXPECT_EQ(ScpCalls(), 0);
}

TEST_F(StartUpTest, AFailedBindingLeavesTheRowsAsTheyWere)
{
    MdiTestServer::Model motor = MdiTestServer::Motor();
    // "P_x" becomes output 3. Binding fails only after P_1_Start, P_9_Drehzahl and P_12_Speed have
    // made new rows with IDs 1, 9 and 12.
    motor.outputs.push_back("P_x");
    server.AddArchive(motor);
    rows = {Row(5, "Anzeige")};
    EXPECT_EQ(StartUp(), -6);
    ASSERT_EQ(rows.size(), 1u);
    // Row 5 is neither bound nor corrected, although P_5_Sollwert is an input.
    EXPECT_EQ(rows[0].nSignalID, -99);
    EXPECT_EQ(rows[0].chParameterart, "Anzeige");
    // The rows made for signals before the failure stay in the new list.
    ASSERT_EQ(newRows.size(), 3u);
    EXPECT_EQ(newRows[0].nParameterID, 1);
    EXPECT_EQ(newRows[2].nParameterID, 12);
    EXPECT_EQ(messages->shown().back().text,
              "Fehler bei der Initialisierung des MDI-Servers!\n\nSignalname des Anzeigeparameters\n\n\tx"
              "\n\nkann nicht in eine Parameter-ID konvertiert werden.");
}

TEST_F(StartUpTest, TwoModelsWhereTheFirstUploadFails)
{
    std::string text = FixtureWith("MDI_motor.xml", "127.0.16.250", server.Address());
    // A length of 0 makes replace insert: a first model "Fehlt" without an archive goes before
    // Motor.
    text.replace(text.find("  <Modell>"), 0,
                 "  <Modell>\n    <Nummer>-99</Nummer>\n    <Name>Fehlt</Name>\n  </Modell>\n");
    WriteMdiXml(text);
    matchingRows(*this);
    // The missing first model costs one box naming it. Motor still installs and binds cleanly, so
    // the status stays 1.
    EXPECT_EQ(StartUp(), 1);
    ASSERT_EQ(messages->count(), 1u);
    EXPECT_NE(messages->shown()[0].text.find("\tFehlt\n"), std::string::npos);
    EXPECT_EQ(CSimgateApp::Instance().ModelCount(), 2);
    // Both table entries are kept: the failed one still carries the name "ModelName" in slot 0,
    // and Motor sits in slot 1.
    EXPECT_EQ(CSimgateApp::Instance().Model(0).chName, "ModelName");
    EXPECT_EQ(CSimgateApp::Instance().Model(1).chName, "Motor");
}

// The signal counts are asked up to 20 times, 500 ms apart.
TEST_F(StartUpTest, TheSignalCountsAreAskedTwentyTimes)
{
    // All 20 asks fail. With the default 500 ms pause this test takes about ten seconds.
    server.FailFirst("_INFO_:2:", 20);
    EXPECT_EQ(StartUp(), -6);
    std::vector<std::chrono::steady_clock::time_point> asks;
    for (const auto& r : server.Requests())
        if (r.text == "_INFO_:2:0")
            asks.push_back(r.time);
    ASSERT_EQ(asks.size(), 20u);
    for (std::size_t i = 1; i < asks.size(); ++i)
        EXPECT_GE(std::chrono::duration<double>(asks[i] - asks[i - 1]).count(), 0.45);
    EXPECT_EQ(messages->shown().back().text,
              "Fehler bei der Initialisierung des MDI-Servers!\n\nAnzahl der Eingabe- und "
              "Anzeigeparameter konnte nicht ermittelt werden.");
}

TEST_F(StartUpTest, TheTwentiethAskIsEnough)
{
    // A 10 ms pause keeps the 19 failures short. TearDown sets it back to 500 ms.
    CSimgateApp::Instance().SetDimRetryPause(std::chrono::milliseconds(10));
    server.FailFirst("_INFO_:2:", 19);
    // Rows are empty, so every numbered signal becomes a new row and the result is 2.
    EXPECT_EQ(StartUp(), 2);
}

TEST_F(StartUpTest, ResetStopsEveryModelOnce)
{
    // Before any start-up a reset returns false and sends nothing.
    EXPECT_FALSE(Simgate_ResetMdiServer(0));
    EXPECT_TRUE(server.Requests().empty());
    MdiTestServer::Model other = MdiTestServer::Motor();
    other.name = "Fremd";
    server.AddModel(other);
    ASSERT_EQ(StartUp(), 2);
    server.ClearRequests();
    // "Fremd" holds number 0 and Motor was installed at 1. The reset stops each of them with one
    // INSMOD:0 and ends at the free number 2.
    EXPECT_TRUE(Simgate_ResetMdiServer(0));
    EXPECT_EQ(server.RequestTexts(),
              (std::vector<std::string>{"_INFO_:0:0", "INSMOD:0:0", "_INFO_:0:1", "INSMOD:0:1",
                                        "_INFO_:0:2"}));
    // Every slot checked here, 0 to 2, returns to the name "ModelName" and number -99, and the
    // count drops to 0.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(CSimgateApp::Instance().Model(i).chName, "ModelName");
        EXPECT_EQ(CSimgateApp::Instance().Model(i).nNummer, -99);
    }
    EXPECT_EQ(CSimgateApp::Instance().ModelCount(), 0);
    // The target address and project folder are cleared as well, so a second reset has nothing to
    // do and returns false.
    EXPECT_EQ(CSimgateApp::Instance().TargetAddress(), CSimgateFileData_TARGET::kPlaceholderAddress);
    EXPECT_TRUE(CSimgateApp::Instance().File().Folder().empty());
    EXPECT_FALSE(Simgate_ResetMdiServer(0));
    // After the reset a new start-up runs.
    EXPECT_EQ(StartUp(), 2);
}

} // namespace
