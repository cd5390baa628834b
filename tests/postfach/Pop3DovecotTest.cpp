// The POP3 client against a real, private dovecot.
#include "PostfachFixture.h"
#include "PrivateDovecot.h"

#include <algorithm>

// Each test gets its own PrivateDovecot as a fixture member, and pop3 gives the parameters to log
// on to it as testuser, by default with the password that server accepts.
class Pop3DovecotTest : public PostfachFixture {
protected:
    CPostfach_PARAMETERS pop3(const std::string& password = "testpass") const
    {
        CPostfach_PARAMETERS rec;
        rec.strPop3Server = "127.0.0.1";
        rec.nPop3Port = m_server.port();
        rec.strProfileName = "testuser";
        rec.strPassword = password;
        return rec;
    }
    PrivateDovecot m_server;
};

TEST_F(Pop3DovecotTest, CountsListsReadsHeadersAndDeletesOnQuit)
{
    ASSERT_TRUE(m_server.running()) << m_server.error();
    m_server.deliver(fixture("daily.eml"));
    m_server.deliver(fixture("umlauts.eml"));

    CPostfach_PARAMETERS rec = pop3();
    ASSERT_TRUE(Postfach_WS_ConnectToServer(&rec));
    EXPECT_EQ(Postfach_WS_GetMessageNumberOnServer(&rec), 2);
    ASSERT_TRUE(Postfach_WS_ReadMailDataOnServer(&rec));
    EXPECT_EQ(rec.astrHeaderMessageID, (std::vector<std::string>{"1", "2"}));
    ASSERT_EQ(rec.astrHeaderSize.size(), 2u);
    // Sizes count CR LF line ends: every LF of the file becomes two bytes.
    const std::string daily = bytesOf(fixture("daily.eml"));
    // For example, a file of 10 bytes with 2 LFs is reported as 12.
    EXPECT_EQ(rec.astrHeaderSize[0], std::to_string(daily.size() + std::count(daily.begin(), daily.end(), '\n')));
    // Subjects come back as the server sends them: the encoded word of the second mail is not
    // decoded at this level.
    EXPECT_EQ(rec.astrHeaderSubject,
              (std::vector<std::string>{"Tagesfiles", "=?ISO-8859-1?Q?Tagesfiles_f=FCr_M=E4rz?="}));
    // From keeps the quoted display name together with the address.
    EXPECT_EQ(rec.astrHeaderFrom[0], "\"Sonnlog Anlage\" <logger@anlage.example>");
    EXPECT_EQ(rec.astrHeaderDate[0], "Mon, 6 Mar 2006 00:05:00 +0100");
    EXPECT_NE(rec.astrHeaderRest[0].find("Tagesfiles vom 05.03.2006"), std::string::npos);

    rec.strMessageID = "1";
    EXPECT_TRUE(Postfach_WS_DeleteMailOnServer(&rec));
    EXPECT_TRUE(Postfach_WS_DisconnectFromServer(&rec));

    // Message numbers restart at 1 after the new logon, and the date of the remaining mail is the
    // second fixture's, so the first mail was the one deleted.
    ASSERT_TRUE(Postfach_WS_ConnectToServer(&rec));
    EXPECT_EQ(Postfach_WS_GetMessageNumberOnServer(&rec), 1) << "QUIT committed the deletion";
    ASSERT_TRUE(Postfach_WS_ReadMailDataOnServer(&rec));
    EXPECT_EQ(rec.astrHeaderDate, (std::vector<std::string>{"Tue, 7 Mar 2006 08:00:00 +0100"}));
    // Only one mail is left, so there is no mail 5.
    rec.strMessageID = "5";
    EXPECT_FALSE(Postfach_WS_DeleteMailOnServer(&rec)) << "dovecot answers -ERR for a mail it has not";
}

TEST_F(Pop3DovecotTest, AWrongPasswordFailsTheConnect)
{
    ASSERT_TRUE(m_server.running()) << m_server.error();
    CPostfach_PARAMETERS rec = pop3("falsch");
    // A refused login leaves no connection, so the count fails with -1 rather than reporting an
    // empty mailbox.
    EXPECT_FALSE(Postfach_WS_ConnectToServer(&rec));
    EXPECT_EQ(Postfach_WS_GetMessageNumberOnServer(&rec), -1);
    rec.strPassword = "testpass";
    // The same parameters log on once the password is right; this test delivered nothing, so the
    // count is 0.
    EXPECT_TRUE(Postfach_WS_ConnectToServer(&rec));
    EXPECT_EQ(Postfach_WS_GetMessageNumberOnServer(&rec), 0);
}
