// The server and model requests against the test double: each export's request, its success
// and the result codes of the failure replies.
#include "MdiFixture.h"

#include <cstring>
#include <functional>

using namespace simgate_test;

namespace {

class MdiModelRequestsTest : public MdiFixture {};

// Checks that a bad model ID, a null address and a null message buffer are each refused with
// result 1 and no request, and that a ping fills "OKAY" and the server's version, line end
// included.
TEST_F(MdiModelRequestsTest, VersionAndInit)
{
    EXPECT_DOUBLE_EQ(MDI_DLL_Version(), 3.1);
    // A negative model still sets the address; the next request goes there.
    EXPECT_EQ(MDI_Init(-1, server.Address().c_str(), msg, 190), 1);
    EXPECT_STREQ(msg, "MDIInit(): Invalid Model ID!");
    EXPECT_EQ(MDI_Init(0, nullptr, msg, 190), 1);
    EXPECT_STREQ(msg, "Program failed: NULL pointer access (MDIInit)");
    EXPECT_EQ(MDI_Init(0, server.Address().c_str(), nullptr, 190), 1);
    EXPECT_TRUE(server.Requests().empty());
    char version[64] = "";
    EXPECT_EQ(MDI_Ping(msg, 190, version, 63), 0);
    EXPECT_STREQ(msg, "OKAY");
    EXPECT_STREQ(version, "MDI-Server-3.1\n");
}

// The double starts with default configuration 4 and 2; after AddModel and AddArchive,
// Install_Model adds a second model and Delete_Model(1) removes it. The final list shows every
// request in order: inputs are named with "_INFO_:3" and outputs with "_INFO_:4", and install mode
// 0 appends no host.
TEST_F(MdiModelRequestsTest, TheManagementRequestsOnAHealthyServer)
{
    server.AddModel(MdiTestServer::Motor());
    server.AddArchive(MdiTestServer::Motor());

    int config[2] = {0, 0};
    EXPECT_EQ(MDI_GetConfig(config, msg, 190), 0);
    EXPECT_EQ(config[0], 4);
    EXPECT_EQ(config[1], 2);
    const int newConfig[2] = {9, 3};
    EXPECT_EQ(MDI_SetConfig(newConfig, msg, 190), 0);
    EXPECT_EQ(MDI_GetConfig(config, msg, 190), 0);
    EXPECT_EQ(config[0], 9);

    MDIModelInfo info{};
    EXPECT_EQ(MDI_Model_Info(0, &info, msg, 190), 0);
    EXPECT_STREQ(info.name, "Motor");
    EXPECT_STREQ(info.text, "Modell-1");
    EXPECT_EQ(info.state, 0);

    EXPECT_EQ(MDI_Start(0, msg, 190), 0);
    EXPECT_EQ(server.ModelAt(0).state, 1);
    MDIModelTime time{};
    EXPECT_EQ(MDI_Model_Time(0, &time, msg, 190), 0);
    EXPECT_DOUBLE_EQ(time.time1, 1.5);
    EXPECT_DOUBLE_EQ(time.time2, 25.0);
    EXPECT_EQ(time.counter1, 7);
    EXPECT_EQ(time.counter2, 8);
    // The tests show state 10 (low three bits 2) giving 1 and state 9 (low bits 1) giving 0.
    EXPECT_EQ(time.overrunning, 1);  // state 10: low bits 2
    EXPECT_EQ(MDI_Stop(0, msg, 190), 0);
    EXPECT_EQ(server.ModelAt(0).state, 0);

    int in = 0, out = 0;
    EXPECT_EQ(MDI_Dim_IO(0, &in, &out, msg, 190), 0);
    EXPECT_EQ(in, 3);
    EXPECT_EQ(out, 2);
    char name[200] = "";
    EXPECT_EQ(MDI_Name_IO(0, 0, 1, name, 190, msg, 190), 0);
    EXPECT_STREQ(name, "P_5_Sollwert\n");
    EXPECT_EQ(MDI_Name_IO(0, 1, 2, name, 190, msg, 190), 0);
    EXPECT_STREQ(name, "P_12_Speed\n");
    // A size of 4 keeps only four characters of the name and drops the line end.
    EXPECT_EQ(MDI_Name_IO(0, 1, 2, name, 4, msg, 190), 0);
    EXPECT_STREQ(name, "P_12");

    EXPECT_EQ(MDI_Install_Model("127.0.16.1", 0, "/home/Motor.tgz", msg, 190), 0);
    EXPECT_EQ(server.Models().size(), 2u);
    EXPECT_EQ(MDI_Delete_Model(1, msg, 190), 0);
    EXPECT_EQ(server.Models().size(), 1u);
    EXPECT_STREQ(msg, "OKAY");

    EXPECT_EQ(server.RequestTexts(),
              (std::vector<std::string>{"CONFIG:0", "CONFIG:1:9:3", "CONFIG:0", "_INFO_:0:0",
                                        "INSMOD:1:0", "_TIME_:0:0", "INSMOD:0:0", "_INFO_:2:0",
                                        "_INFO_:3:0:1", "_INFO_:4:0:2", "_INFO_:4:0:2",
                                        "UPLOAD:0:/home/Motor.tgz", "DELETE:1"}));
}

// One call, its exact request, the server's reply and what the caller gets.
struct ReplyCase {
    // label names the instance, call runs one export with the shared message buffer, request is
    // the exact text expected on the wire, reply is the scripted answer, and result and message
    // are what the caller must get.
    const char* label;
    std::function<int(char* msg)> call;
    const char* request;
    const char* reply;
    int result;
    const char* message;
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.label; }

class MdiReplyCodesTest : public MdiFixture, public ::testing::WithParamInterface<ReplyCase> {};

// Each case binds model 2, scripts one reply, and checks the result code (0 success, 6 a server
// error whose text becomes the message, 7 a protocol error) and that exactly one request was sent.
TEST_P(MdiReplyCodesTest, ResultAndMessage)
{
    const ReplyCase& c = GetParam();
    ASSERT_EQ(MDI_Init(2, server.Address().c_str(), msg, 190), 0);
    server.Script(c.request, c.reply);
    EXPECT_EQ(c.call(msg), c.result);
    EXPECT_STREQ(msg, c.message);
    ASSERT_EQ(server.RequestTexts().size(), 1u);
    EXPECT_EQ(server.RequestTexts()[0], c.request);
}

// The message that goes with result 7.
const char* const kProtocolError = "MDI Server Response Protocol Error";

int ping(char* msg) { return MDI_Ping(msg, 190, nullptr, 0); }
int getConfig(char* msg) { int c[2]; return MDI_GetConfig(c, msg, 190); }
int setConfig(char* msg) { const int c[2] = {1, 2}; return MDI_SetConfig(c, msg, 190); }
// Model -1 falls back to the model given to MDI_Init, 2 here, as the expected request "_INFO_:0:2"
// shows.
int modelInfo(char* msg) { MDIModelInfo i{}; return MDI_Model_Info(-1, &i, msg, 190); }
int modelTime(char* msg) { MDIModelTime t{}; return MDI_Model_Time(2, &t, msg, 190); }
int install(char* msg) { return MDI_Install_Model("x", 1, "/m/A.tgz", msg, 190); }
int deleteModel(char* msg) { return MDI_Delete_Model(2, msg, 190); }
int start(char* msg) { return MDI_Start(2, msg, 190); }
int stop(char* msg) { return MDI_Stop(2, msg, 190); }
int dim(char* msg) { int a, b; return MDI_Dim_IO(2, &a, &b, msg, 190); }
int signalName(char* msg) { char n[200]; return MDI_Name_IO(2, 1, 3, n, 190, msg, 190); }

INSTANTIATE_TEST_SUITE_P(
    Replies, MdiReplyCodesTest,
    ::testing::Values(
        ReplyCase{"PingWithErrorAsVersion", ping, "_PING_", "_PING_:ERROR:0x0100:Unknown model\n", 0, "OKAY"},
        ReplyCase{"PingServerError", ping, "_PING_", "SERVER:ERROR:0x0100:Unknown model\n", 6, "Unknown model\n"},
        ReplyCase{"PingWithoutVersion", ping, "_PING_", "_PING_\n", 7, kProtocolError},
        ReplyCase{"ConfigMissingValue", getConfig, "CONFIG:0", "CONFIG:4\n", 7, kProtocolError},
        ReplyCase{"ConfigWordBeforeError", getConfig, "CONFIG:0", "CONFIG:ERROR:0x0100:Unknown model\n", 0, "OKAY"},
        ReplyCase{"ConfigOtherWordError", getConfig, "CONFIG:0", "X:ERROR:0x0101:Busy\n", 6, "Busy\n"},
        ReplyCase{"SetConfigOkayed", setConfig, "CONFIG:1:1:2", "CONFIG:OKAYED\n", 0, "OKAY"},
        ReplyCase{"SetConfigError", setConfig, "CONFIG:1:1:2", "CONFIG:ERROR:0x0100:Unknown model\n", 6, "Unknown model\n"},
        ReplyCase{"SetConfigOtherWord", setConfig, "CONFIG:1:1:2", "UPLOAD:OKAY\n", 7, kProtocolError},
        ReplyCase{"InfoDefaultModel", modelInfo, "_INFO_:0:2", "MOD002:A:B:1\n", 0, "OKAY"},
        ReplyCase{"InfoError", modelInfo, "_INFO_:0:2", "_INFO_:ERROR:0x0100:Unknown model\n", 6, "Unknown model\n"},
        ReplyCase{"InfoErrorOfOtherWord", modelInfo, "_INFO_:0:2", "_TIME_:ERROR:0x0100:Unknown model\n", 7, kProtocolError},
        ReplyCase{"InfoErrorTooShort", modelInfo, "_INFO_:0:2", "_INFO_:ERROR:0x0100\n", 7, kProtocolError},
        ReplyCase{"TimeShort", modelTime, "_TIME_:2:0", "MOD002:10:0:1.5:2.5:7\n", 7, kProtocolError},
        ReplyCase{"InstallModeOne", install, "UPLOAD:1:/m/A.tgz:x", "UPLOAD:OKAY\n", 0, "OKAY"},
        ReplyCase{"InstallNotOkay", install, "UPLOAD:1:/m/A.tgz:x", "UPLOAD:DONE\n", 7, kProtocolError},
        ReplyCase{"DeleteError", deleteModel, "DELETE:2", "DELETE:ERROR:0x0200:In use\n", 6, "In use\n"},
        ReplyCase{"StartOkay", start, "INSMOD:1:2", "MOD002:17:OKAY\n", 0, "OKAY"},
        ReplyCase{"StopOnStartReply", stop, "INSMOD:0:2", "MOD002:17:OKAY\n", 7, kProtocolError},
        ReplyCase{"StopOkay", stop, "INSMOD:0:2", "MOD002:OKAY\n", 0, "OKAY"},
        ReplyCase{"StartError", start, "INSMOD:1:2", "INSMOD:ERROR:0x0100:Unknown model\n", 6, "Unknown model\n"},
        ReplyCase{"DimMissingInputs", dim, "_INFO_:2:2", "MOD002:4\n", 7, kProtocolError},
        ReplyCase{"NameOfOutput", signalName, "_INFO_:4:2:3", "MOD002:P_9_Drehzahl\n", 0, "OKAY"},
        ReplyCase{"NameMissing", signalName, "_INFO_:4:2:3", "MOD002\n", 7, kProtocolError}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.label); });

// A reply lacking the state field gives 7, but the name and text parsed before it are kept, and
// the state keeps the caller's 42.
TEST_F(MdiModelRequestsTest, ModelInfoKeepsNameAndTextReadBeforeAMissingState)
{
    server.Script("_INFO_:0:1", "MOD001:Motor:Modell-1\n");
    MDIModelInfo info{};
    info.state = 42;
    EXPECT_EQ(MDI_Model_Info(1, &info, msg, 190), 7);
    EXPECT_STREQ(info.name, "Motor");
    EXPECT_STREQ(info.text, "Modell-1\n");  // the last field keeps the line end
    EXPECT_EQ(info.state, 42);
}

TEST_F(MdiModelRequestsTest, ModelTimeReportsOverrunningAndClearsBeforeTheRequest)
{
    server.Script("_TIME_:0:0", "MOD000:9:0:1.5:2.5e1:7:8\n");
    MDIModelTime time{};
    EXPECT_EQ(MDI_Model_Time(0, &time, msg, 190), 0);
    EXPECT_EQ(time.overrunning, 0);  // 9 & 7 == 1
    // The short reply fails with 7, and time1 and counter2 hold -1, so the previous call's values
    // do not survive a failed request.
    server.Script("_TIME_:0:0", "MOD000:10\n");
    EXPECT_EQ(MDI_Model_Time(0, &time, msg, 190), 7);
    EXPECT_DOUBLE_EQ(time.time1, -1.0);
    EXPECT_EQ(time.counter2, -1);
}

TEST_F(MdiModelRequestsTest, RefusedArgumentsSendNothing)
{
    // Install mode 2 is refused before anything is sent.
    EXPECT_EQ(MDI_Install_Model("x", 2, "/m/A.tgz", msg, 190), 1);
    EXPECT_STREQ(msg, "Program failed: NULL pointer access (InstallModel)");
    EXPECT_EQ(MDI_Install_Model(nullptr, 1, "/m/A.tgz", msg, 190), 1);
    EXPECT_EQ(MDI_Install_Model("x", 0, nullptr, msg, 190), 1);
    // A text that would add or split fields is refused, not sent.
    EXPECT_EQ(MDI_Install_Model("x", 0, "/m/A.tgz:DELETE", msg, 190), 1);
    EXPECT_STREQ(msg, "Program failed: invalid argument (InstallModel)");
    EXPECT_EQ(MDI_Install_Model("a\nb", 1, "/m/A.tgz", msg, 190), 1);
    // The request holds at most 515 characters.
    const std::string longest = "/" + std::string(515 - std::strlen("UPLOAD:0:/"), 'p');
    const std::string tooLong = longest + "p";
    EXPECT_EQ(MDI_Install_Model("x", 0, tooLong.c_str(), msg, 190), 1);
    EXPECT_STREQ(msg, "Program failed: invalid argument (InstallModel)");
    int in = 0;
    EXPECT_EQ(MDI_Dim_IO(0, &in, nullptr, msg, 190), 1);
    EXPECT_STREQ(msg, "Program failed: NULL pointer access (MDI_Dim_IO)");
    EXPECT_EQ(MDI_Name_IO(0, 0, 1, nullptr, 10, msg, 190), 1);
    EXPECT_EQ(MDI_Model_Info(0, nullptr, msg, 190), 1);
    EXPECT_EQ(MDI_Model_Time(0, nullptr, msg, 190), 1);
    EXPECT_EQ(MDI_GetConfig(nullptr, msg, 190), 1);
    EXPECT_EQ(MDI_Start(0, nullptr, 190), 1);
    // None of the refused calls reached the server.
    EXPECT_TRUE(server.Requests().empty());

    // The longest request is sent in full; the 6 comes from the server's reply.
    EXPECT_EQ(MDI_Install_Model("x", 0, longest.c_str(), msg, 190), 6);
    EXPECT_EQ(server.RequestTexts().at(0).size(), 515u);
}

TEST_F(MdiModelRequestsTest, TheServersErrorCodesReachTheCaller)
{
    // Only the first "_INFO_:0" request fails, so the next one succeeds; model 1 is then unknown
    // to the double.
    server.FailFirst("_INFO_:0", 1);
    server.AddModel(MdiTestServer::Motor());
    MDIModelInfo info{};
    EXPECT_EQ(MDI_Model_Info(0, &info, msg, 190), 6);
    EXPECT_STREQ(msg, "Unknown model\n");
    EXPECT_EQ(MDI_Model_Info(0, &info, msg, 190), 0);
    EXPECT_EQ(MDI_Model_Info(1, &info, msg, 190), 6);
    // Without a line end in the reply, the message passes through without one.
    server.SetNoLineFeed(true);
    EXPECT_EQ(MDI_Model_Info(1, &info, msg, 190), 6);
    EXPECT_STREQ(msg, "Unknown model");
}

} // namespace
