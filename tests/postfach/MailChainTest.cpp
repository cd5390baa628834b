// The whole road of a daily mail: a private dovecot holds it, Postfach_DownloadMails runs
// getmail6 to fetch it into the profile's Maildir, then Postfach finds, reads and saves it.
#include "PostfachFixture.h"
#include "FakePop3Server.h"
#include "GetmailAccount.h"
#include "PrivateDovecot.h"

#include <QByteArray>

#include <filesystem>

namespace fs = std::filesystem;

class MailChainTest : public PostfachFixture {
protected:
    void SetUp() override
    {
        PostfachFixture::SetUp();
        ASSERT_TRUE(m_server.running()) << m_server.error();
        ASSERT_TRUE(GetmailAccount::installed()) << "getmail not found (scripts/install-deps installs getmail6)";
        // As root the delivery runs as nobody and keeps its scratch files in TMPDIR: a folder of
        // the test's, open to all like /tmp, whatever TMPDIR the suite was given.
        m_savedTmpdir = qgetenv("TMPDIR");
        fs::create_directories(path("tmp"));
        fs::permissions(path("tmp"), fs::perms::all | fs::perms::sticky_bit);
        qputenv("TMPDIR", QByteArray::fromStdString(path("tmp")));
    }

    void TearDown() override
    {
        PostfachFixture::TearDown();
        if (m_savedTmpdir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_savedTmpdir);
    }

    void useAccount(const std::string& password)
    {
        platform::Settings("Postfach").setString(
            kProfile, "FetchCommand", GetmailAccount::write(m_temp.path().toStdString(), m_server.port(), password, m_maildir));
    }

    PrivateDovecot m_server;
    QByteArray m_savedTmpdir;
};

TEST_F(MailChainTest, AFetchedDailyMailIsFoundReadAndItsAttachmentsSaved)
{
    m_server.deliver(fixture("daily.eml"));
    m_server.deliver(fixture("evil-name.eml"));
    useAccount("testpass");

    CPostfach_PARAMETERS rec = record();
    ASSERT_EQ(Postfach_DownloadMails(&rec), 1) << traceText();
    ASSERT_TRUE(Postfach_ReadHeaderDataUnread(&rec));
    ASSERT_EQ(rec.astrHeaderSubject, (std::vector<std::string>{"Tagesfiles", "Tagesfiles"}));
    EXPECT_EQ(rec.astrHeaderFrom[0], "Sonnlog Anlage");

    const std::string folder = path("temp");
    fs::create_directories(folder);
    for (std::size_t i = 0; i < rec.astrHeaderMessageID.size(); ++i) {
        CPostfach_PARAMETERS mail = record();
        mail.strMessageID = rec.astrHeaderMessageID[i];
        mail.bPeek = 0;
        ASSERT_TRUE(Postfach_ReadMail(&mail));
        mail.astrAttachmentPaths.assign(mail.astrAttachmentNames.size(), folder);
        ASSERT_TRUE(Postfach_SaveAttachments(&mail));
    }
    EXPECT_EQ(bytesOf(folder + "/INT_060305.txt"), bytesOf(fixture("daily-int.txt")));
    EXPECT_EQ(bytesOf(folder + "/Anom_060305.txt"), bytesOf(fixture("daily-anom.txt")));
    EXPECT_EQ(bytesOf(folder + "/tag_060305.txt"), bytesOf(fixture("daily-tag.txt")));
    EXPECT_EQ(bytesOf(folder + "/evil.txt"), "nicht hier\r\n");
    EXPECT_FALSE(fs::exists(path("evil.txt")));

    // Both are read now, and the server's mailbox was emptied by the fetch.
    CPostfach_PARAMETERS again = record();
    EXPECT_EQ(Postfach_GetMessageNumberUnread(&again), 0);
    EXPECT_EQ(Postfach_GetMessageNumberComplete(&again), 2);
    EXPECT_EQ(Postfach_DownloadMails(&again), 1);
    EXPECT_EQ(Postfach_GetMessageNumberComplete(&again), 2);
}

// getmail6 stores mail with LF line ends: a quoted-printable text keeps its CR LF, base64 stays
// as sent, and an attached mail comes out as it lies in the store.
TEST_F(MailChainTest, AFetchedMailKeepsItsTextAttachmentsAndItsAttachedMail)
{
    m_server.deliver(fixture("forwarded.eml"));
    useAccount("testpass");
    CPostfach_PARAMETERS rec = record();
    ASSERT_EQ(Postfach_DownloadMails(&rec), 1) << traceText();
    ASSERT_TRUE(Postfach_ReadHeaderDataUnread(&rec));
    ASSERT_EQ(rec.astrHeaderMessageID.size(), 1u);
    const std::string stored = bytesOf(m_maildir + "/new/" + rec.astrHeaderMessageID[0]);
    EXPECT_EQ(stored.find('\r'), std::string::npos) << "getmail6 stores LF line ends";

    CPostfach_PARAMETERS mail = record();
    mail.strMessageID = rec.astrHeaderMessageID[0];
    ASSERT_TRUE(Postfach_ReadMail(&mail));
    ASSERT_EQ(mail.astrAttachmentNames, (std::vector<std::string>{"tag_060305.txt", "lf.txt", "weitergeleitet.eml"}));
    const std::string folder = path("temp");
    fs::create_directories(folder);
    mail.astrAttachmentPaths.assign(3, folder);
    ASSERT_TRUE(Postfach_SaveAttachments(&mail));
    EXPECT_EQ(bytesOf(folder + "/tag_060305.txt"), bytesOf(fixture("forwarded-tag.txt")));
    EXPECT_EQ(bytesOf(folder + "/lf.txt"), "nur LF\nzweite Zeile\n");
    std::string inner = bytesOf(fixture("forwarded-inner.eml"));
    std::erase(inner, '\r');
    EXPECT_EQ(bytesOf(folder + "/weitergeleitet.eml"), inner);
    EXPECT_NE(stored.find(inner), std::string::npos);
}

TEST_F(MailChainTest, AWrongPasswordAndAStoppedServerAreToldApart)
{
    m_server.deliver(fixture("daily.eml"));
    useAccount("falsch");
    CPostfach_PARAMETERS rec = record();
    EXPECT_EQ(Postfach_DownloadMails(&rec), -4) << traceText();
    EXPECT_FALSE(traced("falsch")) << traceText();
    // The user is told what getmail6 said, without the password of its configuration.
    EXPECT_EQ(rec.strErrorText.rfind("Der Mailserver hat die Anmeldung abgewiesen", 0), 0u) << rec.strErrorText;
    EXPECT_NE(rec.strErrorText.find("Authentication failed"), std::string::npos) << rec.strErrorText;
    EXPECT_EQ(rec.strErrorText.find("falsch"), std::string::npos) << rec.strErrorText;

    useAccount("testpass");
    m_server.stop();
    EXPECT_EQ(Postfach_DownloadMails(&rec), -2) << traceText();
    EXPECT_EQ(rec.strErrorText.find("abgewiesen"), std::string::npos) << rec.strErrorText;
    // Told in German first, with the server of getmail's configuration; getmail's own line after it.
    EXPECT_EQ(rec.strErrorText.rfind("Der Mailserver \"127.0.0.1\" ist nicht erreichbar: Verbindung abgelehnt.", 0), 0u)
        << rec.strErrorText;
    EXPECT_NE(rec.strErrorText.find("Connection refused"), std::string::npos) << rec.strErrorText;
    EXPECT_EQ(Postfach_GetMessageNumberComplete(&rec), 0);
}

// A server that takes the connection and never answers. With getmail's own timeout below
// FetchTimeout, as the README sets it up, getmail gives up and says so; with FetchTimeout the
// shorter, the fetch is stopped. Either way the user reads which server did not answer.
TEST_F(MailChainTest, AServerThatNeverAnswersIsNamed)
{
    FakePop3Server silent([](const std::string&) { return FakeReply::silence(); });
    const struct {
        const char* what;
        int getmailTimeout;
        int fetchTimeout;
        std::string says;
    } cases[] = {
        {"getmail's timeout first", 1, 60,
         "Der Mailserver \"127.0.0.1\" ist nicht erreichbar: Zeitüberschreitung. Bitte prüfen Sie"},
        {"FetchTimeout first", 60, 2,
         "(getmail) wurde nach 2 s abgebrochen (Zeitgrenze FetchTimeout).\n\nDer Mailserver \"127.0.0.1\" hat nicht "
         "rechtzeitig geantwortet. Bitte prüfen Sie"},
    };
    for (const auto& c : cases) {
        platform::Settings("Postfach").setString(
            kProfile, "FetchCommand",
            GetmailAccount::write(m_temp.path().toStdString(), silent.port(), "testpass", m_maildir, c.getmailTimeout));
        platform::Settings("Postfach").setInt(kProfile, "FetchTimeout", c.fetchTimeout);
        CPostfach_PARAMETERS rec = record();
        EXPECT_EQ(Postfach_DownloadMails(&rec), -2) << c.what << "\n" << traceText();
        EXPECT_NE(rec.strErrorText.find(c.says), std::string::npos) << c.what << ":\n" << rec.strErrorText;
    }
    EXPECT_GE(silent.connections(), 1);
}
