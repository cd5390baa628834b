// Job 1 against mails already in the profile's Maildir.
#include "MailAccessFixture.h"
#include "ModesHold.h"
#include "ShownMessageBoxes.h"

#include "platform/Paths.h"

#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CResultDataFile.h"

#include <sys/stat.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// Wraps the out-parameter of MakeInverterFileName so expected names can be built inline, e.g.
// "int_kwr_051210.txt" for 10 December 2005.
std::string name(const platform::DateTime& date)
{
    std::string n;
    CWrDataFile::MakeInverterFileName(n, date);
    return n;
}

const std::string kDone = "Tagesfiles wurden aktualisiert!";
// A day file of 22 inverters for the project's 23, the mail's of 10 December 2005.
const std::string kInverterCountMessage =
    "Fehler!\nDie Projekteinstellung für die Anzahl der Wechselrichter ist 23.\n"
    "Die Wechselrichter-Datei enthält Daten von 22 Wechselrichtern.\n"
    "Die Einstellung stimmt nicht mit den Daten in der Wechselrichter-Datei überein.\n"
    "Bitte passen Sie die Projekteinstellung an.\n\n"
    "Die Wechselrichter-Datei \"int_051210.txt\" vom\n\n\tSa. 10.12.2005\n\n"
    "aus einer Mail mit Tagesfiles wurde deshalb nicht gespeichert.";

} // namespace

// Adds nothing to the fixture: first daily-file date 1 December 2005, Today 11 December at noon, a
// permanent line, and an empty Maildir for profile "Anlage".
class MailAccessTest : public MailAccessFixture {};

TEST_F(MailAccessTest, CountingLooksUpEveryExpectedDay)
{
    // Starts non-empty to show that CountMissingDailyFiles appends to the list rather than
    // replacing it.
    std::vector<std::string> names{"schon da"};
    // Ten days expected (1 to 10 December); Today's own file is not expected yet.
    EXPECT_EQ(CMailAccess::CountMissingDailyFiles(kToday, names), 10);
    // Ten appended names, newest day first: names[1] is 10 December and names[10] is 1 December.
    ASSERT_EQ(names.size(), 11u);
    EXPECT_EQ(names[0], "schon da");
    EXPECT_EQ(names[1], "int_kwr_051210.txt");
    EXPECT_EQ(names[10], "int_kwr_051201.txt");

    // A filed day and a stray file: only the filed day counts.
    const std::string folder = m_project.wrDataYearFolder(2005);
    CTestDataGenerator(folder).WriteDayFile(platform::DateTime(2005, 12, 5));
    DataTestProject::writeFile(folder + "/notiz.txt", "x");
    names.clear();
    // 10 expected days minus the filed 5 December give 9; notiz.txt in the same year folder is not
    // taken for a day.
    EXPECT_EQ(CMailAccess::CountMissingDailyFiles(kToday, names), 9);
    EXPECT_EQ(std::count(names.begin(), names.end(), "int_kwr_051205.txt"), 0);

    // First date yesterday, no file: one name.
    SonnwachtContext::project().DateFirstTagesfiles = platform::DateTime(2005, 12, 10);
    names.clear();
    EXPECT_EQ(CMailAccess::CountMissingDailyFiles(kToday, names), 1);
    EXPECT_EQ(names, std::vector<std::string>{"int_kwr_051210.txt"});

    // First date today: nothing.
    SonnwachtContext::project().DateFirstTagesfiles = platform::DateTime(2005, 12, 11);
    names.clear();
    EXPECT_EQ(CMailAccess::CountMissingDailyFiles(kToday, names), 0);
    EXPECT_TRUE(names.empty());

    // Across a year: a missing year folder counts every day of it, the later year first.
    SonnwachtContext::project().DateFirstTagesfiles = platform::DateTime(2004, 1, 1);
    names.clear();
    // 2004 is a leap year (366 days), 1 January to 30 November 2005 is 334 days, and of 1 to 10
    // December only the 5th is filed, leaving 9.
    EXPECT_EQ(CMailAccess::CountMissingDailyFiles(kToday, names), 366 + 334 + 9);
    // The names of the missing 2004 folder come first, 31 December 2004 backwards, so names[366]
    // is the first 2005 name, 10 December.
    EXPECT_EQ(names.front(), "int_kwr_041231.txt");
    EXPECT_EQ(names[366], "int_kwr_051210.txt");
}

TEST_F(MailAccessTest, NothingMissingTouchesNoMail)
{
    // First date equal to Today: no day is expected, so the job reports it is current and reads no
    // mail.
    SonnwachtContext::project().DateFirstTagesfiles = kToday.date();
    deliverDay(platform::DateTime(2005, 12, 1));
    runJob();
    EXPECT_EQ(messages(), std::vector<std::string>{"Tagesfiles sind bereits aktuell!"});
    // The delivered mail is still in new/, and no WrData year folder was created.
    EXPECT_EQ(unreadCount(), 1u);
    EXPECT_FALSE(exists(projectFile("WrData/2005")));
    EXPECT_EQ(m_ui.count("refresh reset"), 1);
}

TEST_F(MailAccessTest, TenUnreadMailsAreFiledAndEntered)
{
    std::vector<std::vector<Attachment>> sent;
    for (int day = 1; day <= 10; ++day) {
        sent.push_back(dailyAttachments(platform::DateTime(2005, 12, day)));
        deliver(makeMail("Tagesfiles", sent.back()));
    }
    // A mail with a different subject but valid attachments must be ignored, though it would bring
    // an eleventh day.
    deliver(makeMail("Rechnung", dailyAttachments(platform::DateTime(2005, 12, 11))));

    CErtragValues before;
    ASSERT_TRUE(CResultDataFile::Read(&before));
    runJob();

    // Only the done box: all ten expected days arrived, so no list of missing files follows.
    EXPECT_EQ(messages(), std::vector<std::string>{kDone});
    for (int day = 1; day <= 10; ++day) {
        const platform::DateTime date(2005, 12, day);
        const auto& files = sent[std::size_t(day - 1)];
        EXPECT_TRUE(DataTestProject::readFile(projectFile("WrData/2005/" + name(date))) == files[0].second) << day;
        EXPECT_EQ(DataTestProject::readFile(projectFile("Anomalie/2005/anomalie_kwr_#_2005_12_" + std::to_string(day) + ".txt")),
                  files[1].second)
            << day;
        CErtragValues yields;
        ASSERT_TRUE(CErtragFile::Read(date, &yields)) << day;
        EXPECT_DOUBLE_EQ(yields.DayValues[1], 480.0) << day;
        EXPECT_NE(DataTestProject::readFile(CErtragFile::PathOf(date)).find("480.000"), std::string::npos);
    }
    // Every day writes the same tag_xxx.txt, so after ten days it holds the input of the last one
    // sent, sent[9].
    EXPECT_EQ(DataTestProject::readFile(projectFile("SonnlogInput/2005/tag_xxx.txt")), sent[9][2].second);
    CErtragValues after;
    ASSERT_TRUE(CResultDataFile::Read(&after));
    // Each of the ten filed days adds the same amount to the result file's ThirdTotal.
    EXPECT_DOUBLE_EQ(after.ThirdTotal - before.ThirdTotal, 10 * 121440.0);
    // Every daily mail was read; the other one stays unread.
    EXPECT_EQ(unreadCount(), 1u);
    EXPECT_EQ(m_ui.count("refresh reset"), 1);
    // After a run that files mails, the progress ends at 100 and the refresh is reset exactly
    // once.
    EXPECT_EQ(m_ui.lastProgress, 100);
}

TEST_F(MailAccessTest, LettersOfTheAttachmentNamesDoNotMatterAndTheDateComesFromTheFile)
{
    // Only 10 December is expected, so the mail's file, dated elsewhere, leaves that day missing.
    SonnwachtContext::project().DateFirstTagesfiles = platform::DateTime(2005, 12, 10);
    std::string bytes = dayFile(platform::DateTime(2005, 12, 10));
    const std::string datum = "Datum=051210";
    // The Datum line of the file now says 5 March 2006, while the attachment name says nothing of
    // the date.
    bytes.replace(bytes.find(datum), datum.size(), "Datum=060305");
    deliver(makeMail("Tagesfiles", {{"INT_x.TXT", bytes}, {"Anom_x.txt", "A\r\n"}, {"Tag_x.txt", "T\r\n"}}));
    runJob();

    EXPECT_TRUE(DataTestProject::readFile(projectFile("WrData/2006/int_kwr_060305.txt")) == bytes);
    // The anomaly name takes month and day without leading zeros: 2006_3_5, not 2006_03_05.
    EXPECT_EQ(DataTestProject::readFile(projectFile("Anomalie/2006/anomalie_kwr_#_2006_3_5.txt")), "A\r\n");
    EXPECT_EQ(DataTestProject::readFile(projectFile("SonnlogInput/2006/tag_xxx.txt")), "T\r\n");
    CErtragValues yields;
    EXPECT_TRUE(CErtragFile::Read(platform::DateTime(2006, 3, 5), &yields));
    // The tenth is still missing.
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[1], "Achtung!\n\nFolgende Dateien konnten nicht ermittelt werden:\n\nint_kwr_051210.txt\n");
}

// One malformed mail: attachments derives its attachment list from the good three of 10 December,
// and boxes lists the error texts expected before the done box.
struct BadMailCase {
    const char* what;
    // A plain function pointer, so the captureless lambdas of the instantiation convert to it.
    std::vector<Attachment> (*attachments)(MailAccessFixture&, const std::vector<Attachment>& good);
    std::vector<std::string> boxes; // before the final "Tagesfiles wurden aktualisiert!"
};

class MailAccessBadMailTest : public MailAccessFixture, public ::testing::WithParamInterface<BadMailCase> {};

// One day missing (10 December); one bad mail, read in the unread pass; the day stays missing.
TEST_P(MailAccessBadMailTest, ABadMailFilesNothingAndTellsWhy)
{
    SonnwachtContext::project().DateFirstTagesfiles = platform::DateTime(2005, 12, 10);
    const auto good = dailyAttachments(platform::DateTime(2005, 12, 10));
    deliver(makeMail("Tagesfiles", GetParam().attachments(*this, good)));
    runJob();

    // Expected order: the case's error boxes, then the done box, then the list naming the
    // still-missing 10 December.
    std::vector<std::string> expected = GetParam().boxes;
    expected.push_back(kDone);
    expected.push_back("Achtung!\n\nFolgende Dateien konnten nicht ermittelt werden:\n\nint_kwr_051210.txt\n");
    EXPECT_EQ(messages(), expected);
    EXPECT_FALSE(exists(projectFile("WrData/2005/int_kwr_051210.txt")));
    EXPECT_FALSE(exists(CErtragFile::PathOf(platform::DateTime(2005, 12, 10))));
    // Nothing was written outside the project's folders.
    EXPECT_FALSE(exists(m_project.dataFolder() + "/int_evil.txt"));
    EXPECT_FALSE(exists(path("int_evil.txt")));
}

// The name generator uses what as the test name, so each what must be unique and a valid test-name
// identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, MailAccessBadMailTest,
    ::testing::Values(
        BadMailCase{"NoAttachments", [](MailAccessFixture&, const std::vector<Attachment>&) { return std::vector<Attachment>{}; },
                    {"Fehler!\nMail mit Tagesfiles enthält keine Attachments."}},
        BadMailCase{"NoInverterFile",
                    [](MailAccessFixture&, const std::vector<Attachment>& good) {
                        // Only the anomaly and tag attachments: the int_ file is left out.
                        return std::vector<Attachment>{good[1], good[2]};
                    },
                    {"Fehler!\n\nAttachment mit Wechselrichter-Daten fehlt.\nTagesfiles konnten nicht korrekt gespeichert werden."}},
        BadMailCase{"NoDatumLine",
                    [](MailAccessFixture&, const std::vector<Attachment>& good) {
                        auto files = good;
                        const auto at = files[0].second.find("Datum=");
                        // Overwrites the five letters "Datum", so the file keeps no "Datum=" line
                        // at all.
                        files[0].second.replace(at, 5, "Dat_m");
                        return files;
                    },
                    {"Fehler!\n\nDatum der Wechselrichter-Datei\n\n\tint_051210.txt\n\nist ungültig."}},
        BadMailCase{"InvalidDatum",
                    [](MailAccessFixture&, const std::vector<Attachment>& good) {
                        auto files = good;
                        const auto at = files[0].second.find("Datum=051210");
                        // Month 13 makes the date invalid while the line itself is still found.
                        files[0].second.replace(at, 12, "Datum=051310");
                        return files;
                    },
                    {"Fehler!\n\nDatum der Wechselrichter-Datei\n\n\tint_051210.txt\n\nist ungültig."}}),
    [](const ::testing::TestParamInfo<BadMailCase>& info) { return std::string(info.param.what); });

TEST_F(MailAccessTest, ASecondMailForAFiledDayIsSkipped)
{
    SonnwachtContext::project().DateFirstTagesfiles = platform::DateTime(2005, 12, 9);
    const auto first = dailyAttachments(platform::DateTime(2005, 12, 10));
    auto second = first;
    // The second mail differs in both files, so the comparisons below show which mail was filed.
    second[0].second += "\r\n";
    second[1].second = "anders\r\n";
    deliver(makeMail("Tagesfiles", first));
    deliver(makeMail("Tagesfiles", second));
    runJob();

    EXPECT_TRUE(DataTestProject::readFile(projectFile("WrData/2005/int_kwr_051210.txt")) == first[0].second);
    EXPECT_EQ(DataTestProject::readFile(projectFile("Anomalie/2005/anomalie_kwr_#_2005_12_10.txt")), first[1].second);
    // The ninth is still missing: the second mail was not counted for it.
    ASSERT_EQ(messages().size(), 2u);
    // The second mail, also for the 10th, must not be taken as the 9th: that day stays missing.
    EXPECT_EQ(messages()[1], "Achtung!\n\nFolgende Dateien konnten nicht ermittelt werden:\n\nint_kwr_051209.txt\n");
    // The private folder is gone.
    EXPECT_FALSE(exists(platform::Paths::privateTempFolder() + "/int_051210.txt"));
    // rfind with position 0 tests for a prefix: no entry left in the private temp folder may start
    // with "tagesfiles-".
    for (const auto& entry : fs::directory_iterator(platform::Paths::privateTempFolder()))
        EXPECT_EQ(entry.path().filename().string().rfind("tagesfiles-", 0), std::string::npos) << entry.path();
}

// A mail whose file the program may not read cannot tell whether it brings a day: it is named
// with the cause, once per run, and the other mails are read as ever.
TEST_F(MailAccessTest, AMailThatCannotBeReadIsNamedWithItsCause)
{
    SonnwachtContext::project().DateFirstTagesfiles = platform::DateTime(2005, 12, 9);
    deliverDay(platform::DateTime(2005, 12, 9));
    const std::string unreadable = maildirFile(deliverDay(platform::DateTime(2005, 12, 10)));
    // Mode 0 makes the 10 December mail unreadable; the 9 December mail stays readable.
    ASSERT_EQ(::chmod(unreadable.c_str(), 0), 0);
    {
        const ModesHold asTheUser;
        runJob();
    }
    ::chmod(unreadable.c_str(), 0644);

    EXPECT_TRUE(exists(projectFile("WrData/2005/int_kwr_051209.txt")));
    EXPECT_FALSE(exists(projectFile("WrData/2005/int_kwr_051210.txt")));
    // One box names the unreadable file and its cause, before the done box, and the 10th then
    // appears as missing.
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "Fehler!\n\nEine Mail im Mail-Ordner kann nicht gelesen werden:\n\n" + unreadable
                                  + "\nGrund: Keine Berechtigung.\n\nEnthält sie Tagesfiles, fehlt ihr Tag, bis sie "
                                    "gelesen werden kann: Bitte prüfen Sie die Zugriffsrechte der Datei.",
                              kDone, "Achtung!\n\nFolgende Dateien konnten nicht ermittelt werden:\n\nint_kwr_051210.txt\n"}));
}

// The fetch shows the job's wait box and keeps the wait cursor from its start to its end.
TEST_F(MailAccessTest, TheFetchShowsTheWaitBoxAndTheWaitCursorThroughout)
{
    // A fetch command that only waits, so the fetch lasts long enough to be observed and delivers
    // no mail.
    platform::Settings("Postfach").setString(kProfile, "FetchCommand", "sleep 0.2");
    runJob();

    const std::vector<std::string> events = m_ui.events();
    const auto shown = std::find(events.begin(), events.end(), "progress Rufe neue Mails vom Mailserver ab - Bitte warten...");
    ASSERT_NE(shown, events.end());
    const auto hidden = std::find(shown, events.end(), "progress hidden");
    ASSERT_NE(hidden, events.end());
    // Between showing the wait text and hiding it, the recorder saw exactly one cursor event and
    // nothing else.
    EXPECT_EQ(std::vector<std::string>(shown + 1, hidden), (std::vector<std::string>{"cursor 2"}));
}

TEST_F(MailAccessTest, TheMessageAboutAnUnreadableMailIsLegible)
{
    SonnwachtContext::project().DateFirstTagesfiles = platform::DateTime(2005, 12, 10);
    const std::string unreadable = maildirFile(deliverDay(platform::DateTime(2005, 12, 10)));
    ASSERT_EQ(::chmod(unreadable.c_str(), 0), 0);
    // Declared outside the block so the result outlives the ModesHold scope and can be checked
    // after the mode is restored.
    ShownBoxes shown;
    {
        const ModesHold asTheUser;
        shown = runShowingBoxes([this] { runJob(); }, "sonnwacht_mail_nicht_lesbar.png");
    }
    ::chmod(unreadable.c_str(), 0644);
    EXPECT_TRUE(shown.saved);
    EXPECT_TRUE(shown.fitsTheScreen);
    EXPECT_TRUE(shown.text.startsWith("Fehler!\n\nEine Mail im Mail-Ordner kann nicht gelesen werden:")) << shown.text.toStdString();
}

TEST_F(MailAccessTest, ADayFileThatDoesNotFitIsNotFiledAndALaterMailBringsTheDay)
{
    const platform::DateTime day(2005, 12, 10);
    SonnwachtContext::project().DateFirstTagesfiles = day;
    // The day file without inverter 23: 22 inverters where the project has 23.
    auto bad = dailyAttachments(day);
    // Removes every line containing ";900;23;", leaving a file of 22 inverters against the
    // project's 23.
    bad[0].second = withoutInverter23(bad[0].second);
    deliver(makeMail("Tagesfiles", bad));
    const auto good = dailyAttachments(day);
    deliver(makeMail("Tagesfiles", good));
    runJob();

    EXPECT_TRUE(DataTestProject::readFile(projectFile("WrData/2005/int_kwr_051210.txt")) == good[0].second);
    // One box tells why the first mail's file does not fit, with the file's count.
    EXPECT_EQ(messages(), (std::vector<std::string>{kInverterCountMessage, kDone}));
    CErtragValues yields;
    EXPECT_TRUE(CErtragFile::Read(day, &yields));
}

TEST_F(MailAccessTest, AnAttachmentNameWithFoldersWritesNothingOutside)
{
    const platform::DateTime day(2005, 12, 10);
    SonnwachtContext::project().DateFirstTagesfiles = day;
    auto files = dailyAttachments(day);
    // Both slash kinds are tried: "../" on the int_ file and "..\" on the tag file.
    files[0].first = "../../int_evil.txt";
    files[2].first = "..\\..\\tag_evil.txt";
    deliver(makeMail("Tagesfiles", files));
    runJob();

    // The int_ file is still filed, under the name made from its own Datum line, not from the
    // attachment name.
    EXPECT_TRUE(DataTestProject::readFile(projectFile("WrData/2005/int_kwr_051210.txt")) == files[0].second);
    for (const std::string& folder : {m_project.dataFolder(), m_project.projectPath(), path(""),
                                      platform::Paths::privateTempFolder()}) {
        EXPECT_FALSE(exists(folder + "/int_evil.txt")) << folder;
        EXPECT_FALSE(exists(folder + "/tag_evil.txt")) << folder;
    }
}

TEST_F(MailAccessTest, FiftyMissingDaysListFortyTwoNames)
{
    // 22 to 31 October (10 days), November (30) and 1 to 10 December (10) make 50 missing days and
    // no mail at all.
    SonnwachtContext::project().DateFirstTagesfiles = platform::DateTime(2005, 10, 22);
    runJob();
    const auto texts = messages();
    ASSERT_EQ(texts.size(), 2u);
    // With no mail found the job still shows the done box first.
    EXPECT_EQ(texts[0], kDone);
    std::string expected = "Achtung!\n\nFolgende Dateien konnten nicht ermittelt werden:\n\n";
    platform::DateTime d(2005, 12, 10);
    // The list stops after 42 names, from 10 December backwards, and ends with "...weitere...".
    for (int i = 0; i < 42; ++i, d = d.addDays(-1))
        expected += name(d) + "\n";
    expected += "...weitere...\n";
    EXPECT_EQ(texts[1], expected);
}

TEST(MailAccessNames, DatesFromNames)
{
    std::string anomaly;
    EXPECT_TRUE(CMailAccess::MakeAnomalyFileName(anomaly, platform::DateTime(2006, 3, 5)));
    EXPECT_EQ(anomaly, "anomalie_kwr_#_2006_3_5.txt");

    platform::DateTime date(2000, 1, 1);
    // Two-digit years: 06 gives 2006 here, and 99 gives 1999 below.
    EXPECT_TRUE(CMailAccess::GetDateFromFileName("int_kwr_060305.txt", date, 1));
    EXPECT_EQ(date, platform::DateTime(2006, 3, 5));
    EXPECT_TRUE(CMailAccess::GetDateFromFileName("tag_991231.txt", date, 2));
    EXPECT_EQ(date, platform::DateTime(1999, 12, 31));

    // Empty and dot names, either path separator and a tab are all refused; mixed-case letters
    // alone are allowed.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "a\tb"})
        EXPECT_FALSE(CMailAccess::IsSafeAttachmentName(bad)) << bad;
    EXPECT_TRUE(CMailAccess::IsSafeAttachmentName("INT_x.txt"));
}

// getmail6 stores mail with LF line ends; a day's files keep their CR LF whichever way the
// logger encoded them.
TEST_F(MailAccessTest, DayFilesKeepTheirCrLfInAMailFileWithLineFeedsOnly)
{
    // Each day gets one of the four combinations of transfer encoding and line ends of the stored
    // mail.
    const struct {
        int day;
        Encoding encoding;
        bool lineFeedsOnly;
    } cases[] = {
        {1, Encoding::Base64, false},
        {2, Encoding::Base64, true},
        {3, Encoding::QuotedPrintable, false},
        {4, Encoding::QuotedPrintable, true},
    };
    for (const auto& c : cases) {
        const std::string mail = makeMail("Tagesfiles", dailyAttachments(platform::DateTime(2005, 12, c.day)), c.encoding);
        deliver(c.lineFeedsOnly ? withLineFeedsOnly(mail) : mail);
    }
    runJob();
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().front(), kDone);
    for (const auto& c : cases) {
        const platform::DateTime date(2005, 12, c.day);
        const auto files = dailyAttachments(date);
        EXPECT_TRUE(DataTestProject::readFile(projectFile("WrData/2005/" + name(date))) == files[0].second) << c.day;
        EXPECT_EQ(DataTestProject::readFile(projectFile("Anomalie/2005/anomalie_kwr_#_2005_12_" + std::to_string(c.day) + ".txt")),
                  files[1].second)
            << c.day;
        CErtragValues yields;
        EXPECT_TRUE(CErtragFile::Read(date, &yields)) << c.day;
    }
    // The shared tag_xxx.txt ends with the input of 4 December, the latest of the four days.
    EXPECT_EQ(DataTestProject::readFile(projectFile("SonnlogInput/2005/tag_xxx.txt")),
              inputFile(platform::DateTime(2005, 12, 4)));
}

// Mail settings with which no mail can be read: the message says what is missing and where.
TEST_F(MailAccessTest, MailSettingsThatCannotWorkAreNamedInTheMessage)
{
    // lead starts every expected message; each case adds its own text.
    const std::string lead = "Fehler beim Herunterladen der Mails vom Server!\n\n";
    const struct {
        const char* what;
        const char* mapi;
        const char* profile;
        std::string message;
    } cases[] = {
        {"mail switched off", "0", kProfile,
         lead + "Der Mailzugang ist ausgeschaltet: In der Datei ~/.config/Postfach/Postfach.ini fehlt im "
                "Abschnitt [Mail] die Zeile MAPI=1."},
        {"no MAPI line", "", kProfile,
         lead + "Der Mailzugang ist ausgeschaltet: In der Datei ~/.config/Postfach/Postfach.ini fehlt im "
                "Abschnitt [Mail] die Zeile MAPI=1."},
        {"unknown profile", "1", "Nirgends",
         lead + "Das Mail-Profil \"Nirgends\" des Projekts ist nicht eingerichtet: In der Datei "
                "~/.config/Postfach/Postfach.ini fehlt der Abschnitt [Nirgends] mit der Zeile Maildir=<Ordner der Mails>."},
        {"no profile", "1", "",
         lead + "Im Projekt ist kein Mail-Profil eingetragen. Tragen Sie in den Projekteinstellungen den Namen "
                "eines Abschnitts der Datei ~/.config/Postfach/Postfach.ini ein."},
    };
    // One mail for 10 December, delivered once for all cases: no case gets far enough to read it.
    deliverDay(platform::DateTime(2005, 12, 10));
    for (const auto& c : cases) {
        platform::Settings("Postfach").setString("Mail", "MAPI", c.mapi);
        SonnwachtContext::project().MailUserProfileName = c.profile;
        // Clears the boxes shown so far so that messages() holds only this case's boxes.
        m_boxes->clear();
        runJob();
        EXPECT_EQ(messages(), std::vector<std::string>{c.message}) << c.what;
        // Each setting stops the job before any day is filed.
        EXPECT_FALSE(exists(projectFile("WrData/2005/" + name(platform::DateTime(2005, 12, 10))))) << c.what;
    }
}
