// Reading outputs and inputs, setting inputs and the reset, against the default model that the
// start-up left behind.
#include "SimgateFixture.h"

using namespace simgate_test;

namespace {

class ExchangeTest : public SimgateFixture {
public:
    // Start-up must return 2, and the requests it sent are cleared so each test sees only its own.
    void SetUp() override
    {
        SimgateFixture::SetUp();
        ASSERT_EQ(StartUp(), 2);
        server.ClearRequests();
    }

    // The time defaults to -7 so a test can tell whether a call wrote the time.
    static SctLayoutor_PARAMETERS Bound(int signal, double value, double time = -7)
    {
        SctLayoutor_PARAMETERS row;
        row.nSignalID = signal;
        row.dValue = value;
        row.dTime = time;
        return row;
    }
};

TEST_F(ExchangeTest, ReadsOutputsWithTheirTimesUpToTheFirstFailure)
{
    // Signal 99 makes the second read fail: the first row gets its value and time, the failing row
    // is set to 0 and 0, and the third row is left as it was because reading stops there.
    SimgateRows list = {Bound(1, -1), Bound(99, -2), Bound(2, -3)};
    EXPECT_FALSE(Simgate_ReadOutput(0, &list));
    EXPECT_DOUBLE_EQ(list[0].dValue, 1450.25);
    EXPECT_DOUBLE_EQ(list[0].dTime, 0.25);
    EXPECT_DOUBLE_EQ(list[1].dValue, 0);
    EXPECT_DOUBLE_EQ(list[1].dTime, 0);
    EXPECT_DOUBLE_EQ(list[2].dValue, -3);
    EXPECT_DOUBLE_EQ(list[2].dTime, -7);
    // Only the requests up to the failure are sent, each in the form "_DATA_:0:0:1:<signal>".
    EXPECT_EQ(server.RequestTexts(), (std::vector<std::string>{"_DATA_:0:0:1:1", "_DATA_:0:0:1:99"}));

    list = {Bound(1, -1), Bound(2, -3)};
    EXPECT_TRUE(Simgate_ReadOutput(0, &list));
    EXPECT_DOUBLE_EQ(list[1].dValue, 12.5);
    EXPECT_DOUBLE_EQ(list[1].dTime, 0.5);
}

TEST_F(ExchangeTest, ReadsAndSetsInputs)
{
    // Signal 42 fails: its value becomes 0 with the time untouched, and the row after it keeps its
    // 9.
    SimgateRows list = {Bound(1, 0), Bound(2, 0), Bound(42, 5), Bound(3, 9)};
    EXPECT_FALSE(Simgate_ReadInput(0, &list));
    EXPECT_DOUBLE_EQ(list[0].dValue, 50.5);
    EXPECT_DOUBLE_EQ(list[1].dValue, 1.0);
    EXPECT_DOUBLE_EQ(list[2].dValue, 0);
    EXPECT_DOUBLE_EQ(list[2].dTime, -7);  // the time is not touched
    EXPECT_DOUBLE_EQ(list[3].dValue, 9);

    list = {Bound(1, 12.25), Bound(2, 0.5)};
    const SimgateRows before = list;
    server.ClearRequests();
    EXPECT_TRUE(Simgate_SetInput(0, &list));
    EXPECT_DOUBLE_EQ(server.ModelAt(0).inputValues[1], 12.25);
    EXPECT_DOUBLE_EQ(server.ModelAt(0).inputValues[2], 0.5);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // A set request carries the value with six decimals, and consecutive requests are at least 4
    // ms apart; the caller's list is left unchanged.
    EXPECT_EQ(requests[0].text, "_PARA_:0:1:12.250000");
    EXPECT_GE(std::chrono::duration<double>(requests[1].time - requests[0].time).count(), 0.004);
    EXPECT_DOUBLE_EQ(list[0].dValue, before[0].dValue);

    list = {Bound(1, 1), Bound(42, 2), Bound(2, 3)};
    server.ClearRequests();
    // The unknown signal in the middle stops the run after its own request, so two requests are
    // sent.
    EXPECT_FALSE(Simgate_SetInput(0, &list));
    EXPECT_EQ(server.RequestTexts().size(), 2u);
}

TEST_F(ExchangeTest, AnEmptyListSendsNothing)
{
    SimgateRows list;
    EXPECT_TRUE(Simgate_ReadOutput(0, &list));
    EXPECT_TRUE(Simgate_ReadInput(0, &list));
    EXPECT_TRUE(Simgate_SetInput(0, &list));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ExchangeTest, ASilentServerFailsOnTheFirstRow)
{
    server.SetSilent(true);
    SimgateRows list = {Bound(1, 1), Bound(2, 2), Bound(3, 3)};
    const auto start = std::chrono::steady_clock::now();
    // The first row waits about a second for a reply and fails; nothing more is sent, and later
    // rows keep their values.
    EXPECT_FALSE(Simgate_SetInput(0, &list));
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.95);
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_DOUBLE_EQ(list[1].dValue, 2);
    server.SetSilent(false);
}

TEST_F(ExchangeTest, NothingIsSentAfterTheReset)
{
    // After the reset every exchange fails before sending, and a second reset fails as well.
    EXPECT_TRUE(Simgate_ResetMdiServer(0));
    server.ClearRequests();
    SimgateRows list = {Bound(1, -1)};
    EXPECT_FALSE(Simgate_ReadOutput(0, &list));
    EXPECT_FALSE(Simgate_ReadInput(0, &list));
    EXPECT_FALSE(Simgate_SetInput(0, &list));
    EXPECT_DOUBLE_EQ(list[0].dValue, -1);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(Simgate_ResetMdiServer(0));
}

} // namespace
