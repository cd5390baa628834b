// Job 1 over the whole road of a daily mail: a private dovecot holds the mails, the job dials
// the internet connection (a fake dial-up service) and Postfach_DownloadMails runs getmail6,
// which fetches them into the profile's Maildir.
#include "MailAccessFixture.h"
#include "GetmailAccount.h"
#include "PrivateDovecot.h"

#include "DialupBackend.h"
#include "FakeDialupBackend.h"

#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/CErtragValues.h"

#include "platform/Trace.h"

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

TEST_F(MailAccessChainTest, APermanentConnectionNeitherDialsNorDownloads)
{
    deliverToServer(platform::DateTime(2005, 12, 10));
    runJob();

    EXPECT_TRUE(m_dialup->dialled.empty());
    EXPECT_EQ(unreadCount(), 0u);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[1], "Achtung!\n\nFolgende Dateien konnten nicht ermittelt werden:\n\n"
                             "int_kwr_051210.txt\nint_kwr_051209.txt\n");
    // Queued messages go through before all mails are searched.
    EXPECT_TRUE(followsBreak("progress Durchsuche alle Mails nach Tagesfiles - Bitte warten..."));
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
