// The POP3 exports against a scripted server: the dialogue, slow, wrong and broken replies.
#include "CPostfachPop3Client.h"
#include "FakePop3Server.h"
#include "PostfachFixture.h"

#include <map>

namespace {

using Lines = std::vector<std::string>;

// The standard server with some commands answered otherwise.
FakePop3Server::Script changing(std::map<std::string, FakeReply> changed)
{
    return [changed](const std::string& command) {
        const std::string word = command.substr(0, command.find(' '));
        const auto it = changed.find(word);
        return it != changed.end() ? it->second : FakePop3Server::standard(command);
    };
}

} // namespace

class Pop3ClientTest : public PostfachFixture {
protected:
    CPostfach_PARAMETERS pop3(const FakePop3Server& server) const
    {
        CPostfach_PARAMETERS rec;
        rec.strPop3Server = "127.0.0.1";
        rec.nPop3Port = server.port();
        rec.strProfileName = "anna";
        rec.strPassword = "geheim";
        return rec;
    }
};

TEST_F(Pop3ClientTest, NothingWorksBeforeAConnect)
{
    CPostfach_PARAMETERS rec;
    EXPECT_EQ(Postfach_WS_GetMessageNumberOnServer(&rec), -1);
    EXPECT_FALSE(Postfach_WS_ReadMailDataOnServer(&rec));
    EXPECT_FALSE(Postfach_WS_DeleteMailOnServer(&rec));
    EXPECT_FALSE(Postfach_WS_DisconnectFromServer(&rec));
}

TEST_F(Pop3ClientTest, LogsOnCountsReadsHeadersAndDeletes)
{
    FakePop3Server server(changing({
        {"LIST", FakeReply::line("+OK 1 820")},
        {"TOP", FakeReply::line("+OK 120 octets\r\nReceived: from x\r\nX-Original-From: falsch@example.org\r\n"
                                "SUBJECT:   Tagesfiles f\xc3\xbcr M\xc3\xa4rz  \r\nfrom: <logger@anlage.example>\r\n"
                                "X-Rest: bleibt\r\n\r\nErste Zeile\r\n.")},
    }));
    CPostfach_PARAMETERS rec = pop3(server);
    ASSERT_TRUE(Postfach_WS_ConnectToServer(&rec));
    EXPECT_TRUE(Postfach_WS_ConnectToServer(&rec)) << "connected already";
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(Postfach_WS_GetMessageNumberOnServer(&rec), 2);

    // Reading twice leaves only the entries of the second reading.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Postfach_WS_ReadMailDataOnServer(&rec));
        EXPECT_EQ(rec.astrHeaderMessageID, (Lines{"1", "2"}));
        EXPECT_EQ(rec.astrHeaderSize, (Lines{"820", "820"}));
        EXPECT_EQ(rec.astrHeaderSubject, (Lines{"Tagesfiles für März", "Tagesfiles für März"}));
        EXPECT_EQ(rec.astrHeaderFrom, (Lines{"<logger@anlage.example>", "<logger@anlage.example>"}));
        EXPECT_EQ(rec.astrHeaderDate, (Lines{"", ""}));
        ASSERT_EQ(rec.astrHeaderRest.size(), 2u);
        EXPECT_EQ(rec.astrHeaderRest[0], "X-Rest: bleibt\r\n\r\nErste Zeile\r\n.\r\n");
    }
    rec.strMessageID = "2";
    EXPECT_TRUE(Postfach_WS_DeleteMailOnServer(&rec));
    EXPECT_TRUE(Postfach_WS_DisconnectFromServer(&rec));
    EXPECT_FALSE(Postfach_WS_DisconnectFromServer(&rec)) << "the client is gone";
    EXPECT_EQ(server.received(), (Lines{"USER anna", "PASS geheim", "STAT", "STAT", "LIST 1", "TOP 1 200",
                                        "LIST 2", "TOP 2 200", "STAT", "LIST 1", "TOP 1 200", "LIST 2",
                                        "TOP 2 200", "DELE 2", "QUIT"}));
}

TEST_F(Pop3ClientTest, RepliesAreReadAsTheServerSendsThem)
{
    const struct {
        const char* what;
        FakeReply stat;
        int count;
    } cases[] = {
        {"count and size", FakeReply::line("+OK 2 3400"), 2},
        {"an empty mailbox", FakeReply::line("+OK 0 0"), 0},
        {"two blanks enclose an empty field", FakeReply::line("+OK  2 3400"), 0},
        {"a single field", FakeReply::line("+OK"), -1},
        {"a line in pieces", {{{0, "+OK 1"}, {300, "2 50"}, {300, "0\r\n"}}, false}, 12},
    };
    for (const auto& c : cases) {
        FakePop3Server server(changing({{"STAT", c.stat}}));
        CPostfach_PARAMETERS rec = pop3(server);
        ASSERT_TRUE(Postfach_WS_ConnectToServer(&rec)) << c.what;
        EXPECT_EQ(Postfach_WS_GetMessageNumberOnServer(&rec), c.count) << c.what;
        // A failure leaves the client disconnected.
        EXPECT_EQ(Postfach_WS_GetMessageNumberOnServer(&rec), c.count < 0 ? -1 : c.count) << c.what;
        Postfach_WS_DisconnectFromServer(&rec);
    }
}

TEST_F(Pop3ClientTest, ATopReplyInChunksIsOneText)
{
    FakeReply top{{{0, "+OK\r\nDate: heute\r\n"}, {200, "From: anna@example.org\r\nSub"}, {200, "ject: Drei Teile\r\n\r\n.\r\n"}},
                  false};
    FakePop3Server server(changing({{"TOP", top}, {"STAT", FakeReply::line("+OK 1 99")}}));
    CPostfach_PARAMETERS rec = pop3(server);
    ASSERT_TRUE(Postfach_WS_ConnectToServer(&rec));
    ASSERT_TRUE(Postfach_WS_ReadMailDataOnServer(&rec));
    EXPECT_EQ(rec.astrHeaderDate, (Lines{"heute"}));
    EXPECT_EQ(rec.astrHeaderFrom, (Lines{"anna@example.org"}));
    EXPECT_EQ(rec.astrHeaderSubject, (Lines{"Drei Teile"}));
}

TEST_F(Pop3ClientTest, SlowRepliesWithinTheWaitAreAwaited)
{
    FakePop3Server server(changing({
        {"", FakeReply::line("+OK langsam", 1500)},
        {"USER", FakeReply::line("+OK", 1500)},
        {"STAT", FakeReply::line("+OK 1 10", 1500)},
    }));
    CPostfach_PARAMETERS rec = pop3(server);
    ASSERT_TRUE(Postfach_WS_ConnectToServer(&rec));
    EXPECT_EQ(Postfach_WS_GetMessageNumberOnServer(&rec), 1);
}

TEST_F(Pop3ClientTest, ASilentServerFailsAfterTheWait)
{
    FakePop3Server server(changing({{"STAT", FakeReply::silence()}}));
    CPostfach_PARAMETERS rec = pop3(server);
    ASSERT_TRUE(Postfach_WS_ConnectToServer(&rec));
    EXPECT_EQ(Postfach_WS_GetMessageNumberOnServer(&rec), -1);
    EXPECT_EQ(Postfach_WS_GetMessageNumberOnServer(&rec), -1) << "disconnected";
    // A server that stays silent is not asked for a QUIT it would not answer either.
    EXPECT_EQ(server.received(), (Lines{"USER anna", "PASS geheim", "STAT"}));
    EXPECT_TRUE(Postfach_WS_ConnectToServer(&rec)) << "a new connect connects again";
    EXPECT_EQ(server.connections(), 2);
}

// Where the client departs from taking any answer as success: each case shows the old rule
// (the answer would have let the dialogue go on) and the result now.
TEST_F(Pop3ClientTest, ErrorAnswersToUserPassAndDeleAreFailures)
{
    // An error line to USER once counted as logged on and the password followed.
    {
        FakePop3Server server(changing({{"USER", FakeReply::line("-ERR wer bist du")}}));
        CPostfach_PARAMETERS rec = pop3(server);
        EXPECT_FALSE(Postfach_WS_ConnectToServer(&rec));
        EXPECT_EQ(server.received(), (Lines{"USER anna", "QUIT"})) << "no password after a refused user";
    }
    // An error line to PASS once counted as logged on; only the next command failed.
    {
        FakePop3Server server(changing({{"PASS", FakeReply::line("-ERR [AUTH] Authentication failed.")}}));
        CPostfach_PARAMETERS rec = pop3(server);
        EXPECT_FALSE(Postfach_WS_ConnectToServer(&rec));
        EXPECT_EQ(Postfach_WS_GetMessageNumberOnServer(&rec), -1);
    }
    // DELE once succeeded when any byte came back.
    {
        FakePop3Server server(changing({{"DELE", FakeReply::line("-ERR no such message")}}));
        CPostfach_PARAMETERS rec = pop3(server);
        ASSERT_TRUE(Postfach_WS_ConnectToServer(&rec));
        rec.strMessageID = "7";
        EXPECT_FALSE(Postfach_WS_DeleteMailOnServer(&rec));
        EXPECT_EQ(Postfach_WS_GetMessageNumberOnServer(&rec), -1) << "disconnected";
    }
    // STAT once read its count from whatever line came back.
    {
        FakePop3Server server(changing({{"STAT", FakeReply::line("-ERR gesperrt 5")}}));
        CPostfach_PARAMETERS rec = pop3(server);
        ASSERT_TRUE(Postfach_WS_ConnectToServer(&rec));
        EXPECT_EQ(Postfach_WS_GetMessageNumberOnServer(&rec), -1) << "not 5 mails";
    }
}

// A line break in a user name, password or id would once have sent a second command.
TEST_F(Pop3ClientTest, LineBreaksInUserPasswordOrIdAreRefusedBeforeSending)
{
    FakePop3Server server(FakePop3Server::standard);
    for (const auto& [user, password] : {std::pair{"anna\r\nDELE 1", "geheim"}, std::pair{"anna", "geheim\nDELE 1"}}) {
        CPostfach_PARAMETERS rec = pop3(server);
        rec.strProfileName = user;
        rec.strPassword = password;
        EXPECT_FALSE(Postfach_WS_ConnectToServer(&rec));
    }
    EXPECT_EQ(server.connections(), 0);

    CPostfach_PARAMETERS rec = pop3(server);
    ASSERT_TRUE(Postfach_WS_ConnectToServer(&rec));
    rec.strMessageID = "1\r\nDELE 2";
    EXPECT_FALSE(Postfach_WS_DeleteMailOnServer(&rec));
    EXPECT_EQ(Postfach_WS_GetMessageNumberOnServer(&rec), 2) << "still connected";
    EXPECT_EQ(server.received(), (Lines{"USER anna", "PASS geheim", "STAT"}));
}

// QUIT was once sent without awaiting its answer, so the connection could close before the
// server had committed the deletions.
TEST_F(Pop3ClientTest, DisconnectingAwaitsTheAnswerToQuit)
{
    FakePop3Server server(changing({{"QUIT", FakeReply::line("+OK Nachrichten gelöscht", 1000)}}));
    CPostfach_PARAMETERS rec = pop3(server);
    ASSERT_TRUE(Postfach_WS_ConnectToServer(&rec));
    rec.strMessageID = "1";
    ASSERT_TRUE(Postfach_WS_DeleteMailOnServer(&rec));
    EXPECT_TRUE(Postfach_WS_DisconnectFromServer(&rec));
    EXPECT_TRUE(server.quitAnswered());
}

// A reply cut short by a closed connection was once taken as the whole reply: half a count
// read as 0 mails, half a TOP reply as a mail's headers.
TEST_F(Pop3ClientTest, ALostConnectionIsAFailureNeverAnEmptyMailbox)
{
    const struct {
        const char* what;
        std::map<std::string, FakeReply> changed;
    } cases[] = {
        {"closed instead of the count", {{"STAT", FakeReply::hangUp()}}},
        {"closed after half a count", {{"STAT", {{{0, "+OK 0"}}, true}}}},
        {"closed instead of the size", {{"LIST", FakeReply::hangUp()}}},
        {"closed in the middle of TOP", {{"TOP", {{{0, "+OK\r\nSubject: halb\r\n"}}, true}}}},
    };
    for (const auto& c : cases) {
        FakePop3Server server(changing(c.changed));
        CPostfach_PARAMETERS rec = pop3(server);
        ASSERT_TRUE(Postfach_WS_ConnectToServer(&rec)) << c.what;
        EXPECT_FALSE(Postfach_WS_ReadMailDataOnServer(&rec)) << c.what;
        EXPECT_EQ(Postfach_WS_GetMessageNumberOnServer(&rec), -1) << c.what << ": disconnected";
        Postfach_WS_DisconnectFromServer(&rec);
    }
}

TEST_F(Pop3ClientTest, TheLogOffAfterTheCallDeletesTheClient)
{
    FakePop3Server server(FakePop3Server::standard);
    CPostfach_PARAMETERS rec = pop3(server);
    rec.bLogOffAfterCall = 1;
    ASSERT_TRUE(Postfach_WS_ConnectToServer(&rec));
    EXPECT_EQ(Postfach_WS_GetMessageNumberOnServer(&rec), 2);
    EXPECT_FALSE(Postfach_WS_DisconnectFromServer(&rec));
    ASSERT_TRUE(Postfach_WS_ConnectToServer(&rec));
    EXPECT_TRUE(Postfach_WS_ReadMailDataOnServer(&rec));
    EXPECT_FALSE(Postfach_WS_DisconnectFromServer(&rec));
    EXPECT_EQ(server.received().back(), "QUIT");
}

TEST_F(Pop3ClientTest, NoServerNoConnection)
{
    CPostfach_PARAMETERS rec;
    rec.strPop3Server = "127.0.0.1";
    {
        FakePop3Server server(FakePop3Server::standard);
        rec.nPop3Port = server.port();
    }
    EXPECT_FALSE(Postfach_WS_ConnectToServer(&rec));
    rec.strPop3Server = "host.invalid";
    EXPECT_FALSE(Postfach_WS_ConnectToServer(&rec));
}

// A multi-line reply is capped in size and the whole call in time, however steadily the server
// sends: the call fails and leaves the client disconnected.
TEST_F(Pop3ClientTest, AnEndlessOrOversizedTopReplyEndsTheCall)
{
    using namespace std::chrono;
    const std::string block(64 * 1024, 'x');
    auto stream = [&block](int chunks, int delayMs, bool ended) {
        FakeReply reply{{{0, "+OK\r\nSubject: lang\r\n\r\n"}}, false};
        for (int i = 0; i < chunks; ++i)
            reply.chunks.push_back({delayMs, block + "\r\n"});
        if (ended)
            reply.chunks.push_back({0, ".\r\n"});
        return reply;
    };
    const CPostfachPop3Client::Limits standard;
    const struct {
        const char* what;
        FakeReply top;
        CPostfachPop3Client::Limits limits;
        bool read;
        bool endedByTheCallsTime = false;
    } cases[] = {
        {"a large reply within the limits", stream(64, 0, true), standard, true},
        {"more than 16 MB", stream(17 * 16, 0, false), standard, false},
        {"64 KiB every 0.2 s past the call's time", stream(40, 200, true), {standard.replyBytes, milliseconds(1500)}, false,
         true},
    };
    for (const auto& c : cases) {
        FakePop3Server server(changing({{"TOP", c.top}, {"STAT", FakeReply::line("+OK 1 99")}}));
        CPostfach_PARAMETERS rec = pop3(server);
        CPostfachPop3Client client(c.limits);
        ASSERT_TRUE(client.ConnectToServer(&rec)) << c.what;
        const auto start = steady_clock::now();
        EXPECT_EQ(client.ReadMailDataOnServer(&rec), c.read) << c.what;
        EXPECT_EQ(client.IsConnected(), c.read) << c.what;
        if (c.read) {
            EXPECT_EQ(rec.astrHeaderSubject, (Lines{"lang"})) << c.what;
        } else if (c.endedByTheCallsTime) {
            // Long before the server would have finished (8 s for the trickle). The oversized
            // reply is ended by its size, however fast a busy machine sends it.
            EXPECT_LT(steady_clock::now() - start, seconds(6)) << c.what;
        }
    }
}
