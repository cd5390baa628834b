// Job 1 over the whole road of a daily mail: a private dovecot holds the mails, the job dials
// the internet connection (a fake dial-up service) or finds a network up (the system service
// over a stand-in nmcli, or no NetworkManager and a default route) or a permanent line, and
// Postfach_DownloadMails runs getmail6, which fetches them into the profile's Maildir.
#include "MailAccessFixture.h"
#include "FakePop3Server.h"
#include "GetmailAccount.h"
#include "PrivateDovecot.h"

#include "DialupBackend.h"
#include "FakeDialupBackend.h"
#include "FakeNmcli.h"
#include "ShownMessageBoxes.h"

#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/CErtragValues.h"

#include "platform/GuiMessageService.h"
#include "platform/Trace.h"

#include <QApplication>
#include <QDialog>

#include <sys/stat.h>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

class MailAccessChainTest : public MailAccessFixture {
protected:
    void SetUp() override
    {
        MailAccessFixture::SetUp();
        ASSERT_TRUE(m_server.running()) << m_server.error();
        ASSERT_TRUE(GetmailAccount::installed()) << "getmail not found (scripts/install-deps installs getmail6)";
        platform::Settings("Postfach").setString(
            kProfile, "FetchCommand", GetmailAccount::write(m_temp.path().toStdString(), m_server.port(), "testpass", m_maildir));

        CProjectParameters& project = SonnwachtContext::project();
        project.DateFirstTagesfiles = platform::DateTime(2005, 12, 9);
        project.InternetConnectionName = "Internet";
        project.PvConnectionName = "Sonnlog";
        project.SelectDFUeInternet = false;
        platform::Trace::setEnabled(true);
        platform::Trace::setSink([this](const std::string& line) { m_trace += line; });
        auto fake = std::make_unique<FakeDialupBackend>();
        fake->phonebook = {"Internet", "Sonnlog"};
        m_dialup = fake.get();
        m_previousBackend = DialupBackend::install(std::move(fake));
    }

    void TearDown() override
    {
        DialupBackend::install(std::move(m_previousBackend));
        platform::Trace::setSink({});
        platform::Trace::setEnabled(false);
        MailAccessFixture::TearDown();
    }

    void deliverToServer(const platform::DateTime& date, Encoding encoding = Encoding::Base64)
    {
        const std::string file = path("mail-" + std::to_string(date.day()) + ".eml");
        DataTestProject::writeFile(file, makeMail("Tagesfiles", dailyAttachments(date), encoding));
        m_server.deliver(file);
    }

    // True when the event comes right after the job let queued messages through.
    bool followsBreak(const std::string& event) const
    {
        const std::vector<std::string> events = m_ui.events();
        for (std::size_t i = 1; i < events.size(); ++i) {
            if (events[i] == event && events[i - 1] == "break")
                return true;
        }
        return false;
    }

    void useAccount(const std::string& password)
    {
        platform::Settings("Postfach").setString(
            kProfile, "FetchCommand", GetmailAccount::write(m_temp.path().toStdString(), m_server.port(), password, m_maildir));
    }

    // Both days' files arrived and were entered.
    void expectFiled(const std::vector<int>& days)
    {
        for (int day : days) {
            const platform::DateTime date(2005, 12, day);
            std::string name;
            CWrDataFile::MakeInverterFileName(name, date);
            EXPECT_TRUE(DataTestProject::readFile(projectFile("WrData/2005/" + name)) == dayFile(date)) << day;
            CErtragValues yields;
            EXPECT_TRUE(CErtragFile::Read(date, &yields)) << day;
        }
    }

    PrivateDovecot m_server;
    std::string m_trace;
    FakeDialupBackend* m_dialup = nullptr;
    std::unique_ptr<DialupBackend> m_previousBackend;
};

TEST_F(MailAccessChainTest, MailsOnlyOnTheServerAreFetchedOverTheDialledConnection)
{
    SonnwachtContext::project().PermanentInternet = false;
    deliverToServer(platform::DateTime(2005, 12, 9));
    deliverToServer(platform::DateTime(2005, 12, 10));
    runJob();

    EXPECT_EQ(messages(), std::vector<std::string>{"Tagesfiles wurden aktualisiert!"}) << m_trace;
    EXPECT_EQ(m_dialup->dialled, std::vector<std::string>{"Internet"});
    for (int day : {9, 10}) {
        const platform::DateTime date(2005, 12, day);
        std::string name;
        CWrDataFile::MakeInverterFileName(name, date);
        EXPECT_TRUE(DataTestProject::readFile(projectFile("WrData/2005/" + name)) == dayFile(date))
            << day;
        CErtragValues yields;
        EXPECT_TRUE(CErtragFile::Read(date, &yields)) << day;
    }
    // Queued messages go through before the mails fetched are searched.
    EXPECT_TRUE(followsBreak("progress Durchsuche ungelesene Mails nach Tagesfiles - Bitte warten..."));
}

// getmail6 stores the fetched mail with LF line ends: quoted-printable day files still arrive
// with their CR LF.
TEST_F(MailAccessChainTest, QuotedPrintableDayFilesArriveByteForByte)
{
    SonnwachtContext::project().PermanentInternet = false;
    deliverToServer(platform::DateTime(2005, 12, 9), Encoding::QuotedPrintable);
    deliverToServer(platform::DateTime(2005, 12, 10), Encoding::QuotedPrintable);
    runJob();

    EXPECT_EQ(messages(), std::vector<std::string>{"Tagesfiles wurden aktualisiert!"}) << m_trace;
    for (const auto& entry : std::filesystem::directory_iterator(m_maildir + "/cur")) {
        EXPECT_EQ(DataTestProject::readFile(entry.path().string()).find('\r'), std::string::npos)
            << "the fetched mail is stored with LF line ends";
    }
    for (int day : {9, 10}) {
        const platform::DateTime date(2005, 12, day);
        std::string name;
        CWrDataFile::MakeInverterFileName(name, date);
        EXPECT_TRUE(DataTestProject::readFile(projectFile("WrData/2005/" + name)) == dayFile(date)) << day;
        EXPECT_EQ(DataTestProject::readFile(projectFile("Anomalie/2005/anomalie_kwr_#_2005_12_" + std::to_string(day) + ".txt")),
                  anomalyFile(date))
            << day;
    }
    EXPECT_EQ(DataTestProject::readFile(projectFile("SonnlogInput/2005/tag_xxx.txt")),
              inputFile(platform::DateTime(2005, 12, 10)));
}

// Over a permanent line nothing else fetches the mail: the fetch command runs, and no connection
// is dialled or hung up, not even the logger's dial-up line that happens to be up.
TEST_F(MailAccessChainTest, APermanentConnectionFetchesWithoutDialling)
{
    ASSERT_TRUE(SonnwachtContext::project().PermanentInternet);
    m_dialup->active = {{"Sonnlog", "fake"}};
    deliverToServer(platform::DateTime(2005, 12, 10));
    runJob();

    EXPECT_TRUE(m_dialup->dialled.empty());
    EXPECT_TRUE(m_dialup->hungUp.empty());
    expectFiled({10});
    ASSERT_EQ(messages().size(), 2u) << m_trace;
    EXPECT_EQ(messages()[0], "Tagesfiles wurden aktualisiert!");
    EXPECT_EQ(messages()[1], "Achtung!\n\nFolgende Dateien konnten nicht ermittelt werden:\n\n"
                             "int_kwr_051209.txt\n");
    // Queued messages go through before all mails are searched.
    EXPECT_TRUE(followsBreak("progress Durchsuche alle Mails nach Tagesfiles - Bitte warten..."));
}

// A wrong password, over a permanent line or over a home network with no dial-up entry for the
// internet connection: one message that names the refused log-on; nothing is dialled or hung up
// and no dial-up box appears. When the internet connection is a dial-up entry, or a dial-up line
// of another name is up, the job still gives that line up and dials once, and then names the
// refused log-on all the same.
TEST_F(MailAccessChainTest, AWrongPasswordIsNamedAndNothingIsDialled)
{
    const struct {
        const char* what;
        bool permanent;
        std::vector<std::string> phonebook;
        std::vector<DialupConnection> active;
        std::vector<std::string> dialled;
        std::vector<std::string> hungUp;
        std::size_t boxes;
    } cases[] = {
        {"permanent line", true, {"Sonnlog"}, {{"Kabel", "fake", false}}, {}, {}, 1},
        {"home network", false, {"Sonnlog"}, {{"Kabel", "fake", false}}, {}, {}, 1},
        {"internet entry", false, {"Internet", "Sonnlog"}, {{"Kabel", "fake", false}}, {"Internet"}, {}, 1},
        // "Internet" is no entry: its dial fails with a box of its own, the phonebook is closed.
        {"another dial-up line", false, {"Sonnlog", "Mobil"}, {{"Mobil", "fake"}}, {}, {"Mobil"}, 2},
    };
    QTimer closePhonebook;
    QObject::connect(&closePhonebook, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    closePhonebook.start(50);
    for (const auto& c : cases) {
        SonnwachtContext::project().PermanentInternet = c.permanent;
        m_dialup->phonebook = c.phonebook;
        m_dialup->active = c.active;
        m_dialup->dialled.clear();
        m_dialup->hungUp.clear();
        m_boxes.service().clear();
        deliverToServer(platform::DateTime(2005, 12, 10));
        useAccount("falsch");
        runJob();

        const std::vector<std::string> shown = messages();
        ASSERT_EQ(shown.size(), c.boxes) << c.what << "\n" << m_trace;
        const std::string text = shown.back();
        EXPECT_EQ(text.rfind("Fehler beim Herunterladen der Mails vom Server!\n\nDer Mailserver hat die Anmeldung "
                             "abgewiesen: Benutzername oder Passwort stimmen nicht.", 0),
                  0u)
            << c.what << ": " << text;
        EXPECT_NE(text.find("Authentication failed"), std::string::npos) << text;
        EXPECT_EQ(text.find("falsch"), std::string::npos) << text;
        EXPECT_EQ(m_dialup->dialled, c.dialled) << c.what;
        EXPECT_EQ(m_dialup->hungUp, c.hungUp) << c.what;
        EXPECT_FALSE(exists(projectFile("WrData/2005"))) << c.what;
    }
}

// The system dial-up service, without any nmcli of the machine on PATH: a bridge that
// NetworkManager runs, and a machine without NetworkManager whose kernel has a default route,
// are connections that are up. The fetch command runs over them and nothing is dialled.
TEST_F(MailAccessChainTest, ABridgeOrADefaultRouteWithoutNetworkManagerIsAConnection)
{
    SonnwachtContext::project().PermanentInternet = false;
    for (const bool networkManager : {true, false}) {
        FakeNmcli nm(networkManager);
        ASSERT_TRUE(nm.isValid());
        for (const char* tool : {"getmail", "sleep", "mktemp", "rm"})
            ASSERT_TRUE(nm.addTool(tool)) << tool;
        // As root getmail delivers as nobody, who must reach the tools too.
        ASSERT_EQ(::chmod(nm.path().toLocal8Bit().constData(), 0755), 0);
        ASSERT_TRUE(nm.writeFile("nm-all", "Internet:gsm\nSonnlog:gsm\n"));
        if (networkManager) {
            ASSERT_TRUE(nm.writeFile("nm-active", "br0:bridge\n"));
        } else {
            ASSERT_TRUE(nm.writeFile("proc-net/route", "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
                                                       "enp3s0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"));
        }
        auto fake = DialupBackend::install(nm.backend());
        const platform::DateTime day(2005, 12, networkManager ? 9 : 10);
        deliverToServer(day);
        runJob();
        DialupBackend::install(std::move(fake));

        expectFiled({day.day()});
        EXPECT_FALSE(nm.anyDial()) << networkManager;
        EXPECT_FALSE(nm.anyCallContains("down")) << networkManager;
        EXPECT_EQ(messages().back().find("Fehler"), std::string::npos) << messages().back() << "\n" << m_trace;
    }
    EXPECT_TRUE(m_dialup->dialled.empty());
}

TEST_F(MailAccessChainTest, ADialFailureEndsTheJobWithItsMessage)
{
    SonnwachtContext::project().PermanentInternet = false;
    SonnwachtContext::project().InternetConnectionName = "Unbekannt";
    m_dialup->phonebook = {"Sonnlog"};
    // Without the dialog setting a failed dial is the end: no phonebook dialog.
    runJob();
    EXPECT_EQ(messages().back(), "Fehler beim Herunterladen der Mails vom Server!");
    EXPECT_FALSE(exists(projectFile("WrData/2005")));
}

TEST_F(MailAccessChainTest, TheMessageAboutAFailedFetchIsLegible)
{
    m_dialup->active = {{"Kabel", "fake", false}};
    deliverToServer(platform::DateTime(2005, 12, 10));
    useAccount("falsch");
    const ShownBoxes shown = runShowingBoxes([this] { runJob(); }, "sonnwacht_abruf_fehler.png");
    EXPECT_TRUE(shown.saved);
    EXPECT_TRUE(shown.fitsTheScreen);
    EXPECT_TRUE(shown.text.startsWith("Fehler beim Herunterladen der Mails vom Server!\n\nDer Mailserver hat die Anmeldung "
                                      "abgewiesen"))
        << shown.text.toStdString();
}

// A server that refuses the connection is told in German, with getmail's own lines after it.
TEST_F(MailAccessChainTest, TheMessageAboutAnUnreachableServerIsLegible)
{
    m_dialup->active = {{"Kabel", "fake", false}};
    platform::Settings("Postfach").setString(
        kProfile, "FetchCommand", GetmailAccount::write(m_temp.path().toStdString(), 1, "testpass", m_maildir));
    const ShownBoxes shown = runShowingBoxes([this] { runJob(); }, "sonnwacht_mailserver_nicht_erreichbar.png");
    EXPECT_TRUE(shown.saved);
    EXPECT_TRUE(shown.fitsTheScreen);
    EXPECT_TRUE(shown.text.contains(QString::fromUtf8("Der Mailserver \"127.0.0.1\" ist nicht erreichbar: Verbindung abgelehnt.")))
        << shown.text.toStdString();
}

// A server that takes the connection and never answers, with FetchTimeout shorter than getmail's
// own wait: the time limit is told first, then which server did not answer.
TEST_F(MailAccessChainTest, TheMessageAboutAServerThatNeverAnswersIsLegible)
{
    m_dialup->active = {{"Kabel", "fake", false}};
    FakePop3Server silent([](const std::string&) { return FakeReply::silence(); });
    platform::Settings("Postfach").setString(
        kProfile, "FetchCommand",
        GetmailAccount::write(m_temp.path().toStdString(), silent.port(), "testpass", m_maildir, 60));
    platform::Settings("Postfach").setInt(kProfile, "FetchTimeout", 2);
    const ShownBoxes shown = runShowingBoxes([this] { runJob(); }, "sonnwacht_abruf_zeitgrenze.png");
    EXPECT_TRUE(shown.saved);
    EXPECT_TRUE(shown.fitsTheScreen);
    EXPECT_TRUE(shown.text.contains(QString::fromUtf8("(getmail) wurde nach 2 s abgebrochen (Zeitgrenze FetchTimeout).\n\n"
                                                      "Der Mailserver \"127.0.0.1\" hat nicht rechtzeitig geantwortet.")))
        << shown.text.toStdString();
}
