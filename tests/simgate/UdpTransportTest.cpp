// The transport under every MDI_ call: addresses, the one-second wait, oversized replies,
// foreign senders, the bounded text copy.
#include "MdiClientSettings.h"
#include "MdiFixture.h"
#include "UdpTransport.h"

#include <cstring>
#include <set>

using namespace simgate_test;

namespace {

class UdpTransportTest : public MdiFixture {};

TEST_F(UdpTransportTest, AnInvalidAddressFailsEveryRequestWithoutSending)
{
    ASSERT_EQ(MDI_Init(0, "256.256.256.256", msg, 190), 0);
    char version[64] = "unchanged";
    EXPECT_EQ(MDI_Ping(msg, 190, version, 63), 3);
    EXPECT_STREQ(msg, "Invalid IP-Address\n");
    EXPECT_STREQ(version, "unchanged");
    // The initial address is the same invalid text.
    EXPECT_EQ(simgate::MdiClientSettings::serverAddress(), "256.256.256.256");
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(UdpTransportTest, AnAddressLongerThanSixteenCharactersIsCut)
{
    ASSERT_EQ(MDI_Init(0, (server.Address() + "99999999").c_str(), msg, 190), 0);
    EXPECT_EQ(simgate::MdiClientSettings::serverAddress().size(), 16u);
    EXPECT_EQ(MDI_Ping(msg, 190, nullptr, 0), 3);
    EXPECT_STREQ(msg, "Invalid IP-Address\n");
}

TEST_F(UdpTransportTest, EveryRequestUsesAFreshSocket)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(MDI_Ping(msg, 190, nullptr, 0), 0);
    std::set<int> ports;
    for (const auto& r : server.Requests())
        ports.insert(r.sourcePort);
    EXPECT_EQ(ports.size(), 3u);
    EXPECT_EQ(server.RequestTexts(), (std::vector<std::string>{"_PING_", "_PING_", "_PING_"}));
}

// The one-second wait: silence, a reply well inside and well outside it (far enough from the
// second that a busy machine's late thread does not move it across), and replies from a
// foreign sender, in one test so the suite pays for the waits once.
TEST_F(UdpTransportTest, TheReplyWaitIsOneSecondFromTheSend)
{
    server.AddModel(MdiTestServer::Motor());
    double value = 0;

    server.SetSilent(true);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(MDI_Get_Input(0, 1, &value, msg, 190), 3);
    EXPECT_STREQ(msg, "MDI Timeout Error\n");
    EXPECT_GE(SecondsSince(start), 0.95);
    EXPECT_LT(SecondsSince(start), 10.0);
    server.SetSilent(false);

    server.SetDelay(std::chrono::milliseconds(600));
    EXPECT_EQ(MDI_Get_Input(0, 1, &value, msg, 190), 0) << msg;
    EXPECT_DOUBLE_EQ(value, 50.5);

    server.SetDelay(std::chrono::milliseconds(1600));
    EXPECT_EQ(MDI_Get_Input(0, 1, &value, msg, 190), 3);
    EXPECT_STREQ(msg, "MDI Timeout Error\n");
    server.SetDelay(std::chrono::milliseconds(0));

    // A datagram from another address is dropped and the server's own reply taken.
    server.SetForeignSender(true);
    value = 0;
    EXPECT_EQ(MDI_Get_Input(0, 1, &value, msg, 190), 0) << msg;
    EXPECT_DOUBLE_EQ(value, 50.5);

    // Only another address answers: the wait runs out.
    server.SetForeignSender(true, true);
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(MDI_Get_Input(0, 1, &value, msg, 190), 3);
    EXPECT_STREQ(msg, "MDI Timeout Error\n");
    EXPECT_GE(SecondsSince(start), 0.95);
}

// A server that sends its replies from a second socket of its address, another port than
// the one the request went to: the reply counts.
TEST_F(UdpTransportTest, AReplyFromAnotherPortOfTheServersAddressCounts)
{
    server.AddModel(MdiTestServer::Motor());
    server.SetSecondSocket(true);
    double value = 0;
    EXPECT_EQ(MDI_Get_Input(0, 1, &value, msg, 190), 0) << msg;
    EXPECT_DOUBLE_EQ(value, 50.5);
    char version[64] = "";
    EXPECT_EQ(MDI_Ping(msg, 190, version, 63), 0) << msg;
    EXPECT_STREQ(version, "MDI-Server-3.1\n");
}

struct OversizeCase {
    std::size_t length;
    int result;
    std::size_t nameLength;  // what reaches the caller
};

void PrintTo(const OversizeCase& c, std::ostream* os) { *os << c.length << " bytes"; }

class OversizedReplyTest : public MdiFixture, public ::testing::WithParamInterface<OversizeCase> {};

TEST_P(OversizedReplyTest, LongRepliesAreCutAndTooLongOnesRefused)
{
    const OversizeCase c = GetParam();
    const std::string prefix = "MOD000:";
    server.Script("_INFO_:3:0:1", prefix + std::string(c.length - prefix.size(), 'x'));
    std::vector<char> name(3000, '\0');
    EXPECT_EQ(MDI_Name_IO(0, 0, 1, name.data(), 2900, msg, 190), c.result) << msg;
    if (c.result == 0)
        EXPECT_EQ(std::strlen(name.data()), c.nameLength);
    else
        EXPECT_STREQ(msg, "MDI Client Receive Error\n");
}

INSTANTIATE_TEST_SUITE_P(Lengths, OversizedReplyTest,
                         ::testing::Values(OversizeCase{2047, 0, 2040}, OversizeCase{2048, 0, 2040},
                                           OversizeCase{4096, 0, 2040}, OversizeCase{4097, 3, 0},
                                           OversizeCase{5000, 3, 0}));

TEST(CopyBoundedText, CutsAndAlwaysTerminates)
{
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(simgate::CopyBoundedText(buffer, "OKAYED", 4), 0);
    EXPECT_STREQ(buffer, "OKAY");
    EXPECT_EQ(buffer[5], '#');  // five characters written
    EXPECT_EQ(simgate::CopyBoundedText(nullptr, "x", 4), 1);
    EXPECT_EQ(simgate::CopyBoundedText(buffer, nullptr, 4), 1);
    EXPECT_STREQ(buffer, "OKAY");
}

TEST_F(UdpTransportTest, TheDefaultModelStandsInForNegativeModelNumbers)
{
    ASSERT_EQ(MDI_Init(7, server.Address().c_str(), msg, 190), 0);
    server.Script("_INFO_:2:7", "MOD007:4:7\n");
    int in = 0, out = 0;
    EXPECT_EQ(MDI_Dim_IO(-1, &in, &out, msg, 190), 0) << msg;
    EXPECT_EQ(in, 7);
    EXPECT_EQ(out, 4);
    // A reply for another model's prefix does not fit.
    server.Script("_INFO_:2:7", "MOD000:4:7\n");
    EXPECT_EQ(MDI_Dim_IO(-1, &in, &out, msg, 190), 7);
    EXPECT_STREQ(msg, "MDI Server Response Protocol Error");
}

TEST_F(UdpTransportTest, ATransportErrorLineFromTheServerIsNoModelReply)
{
    server.Script("_INFO_:2:0", "------:ERROR:0xF004:MDI Timeout Error\n");
    int in = 0, out = 0;
    EXPECT_EQ(MDI_Dim_IO(0, &in, &out, msg, 190), 7);
    EXPECT_STREQ(msg, "MDI Server Response Protocol Error");
}

TEST_F(UdpTransportTest, RunsOfSeparatorsCountAsOneAndAnEmptyReplyDoesNotFit)
{
    server.Script("_INFO_:2:0", "MOD000::4:::7\n");
    int in = 0, out = 0;
    EXPECT_EQ(MDI_Dim_IO(0, &in, &out, msg, 190), 0) << msg;
    EXPECT_EQ(in, 7);
    EXPECT_EQ(out, 4);
    server.Script("_INFO_:2:0", "");
    EXPECT_EQ(MDI_Dim_IO(0, &in, &out, msg, 190), 7);
}

} // namespace
