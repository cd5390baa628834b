// Signal values, triggers, buffers and stimulus files against the test double.
#include "MdiFixture.h"
#include "MdiOperations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace simgate_test;

namespace {

// AddModel takes the lowest free number, so on a server without models Motor becomes model 0; that
// is why every call passes 0 and replies start with MOD000.
class MdiSignalRequestsTest : public MdiFixture {
protected:
    void SetUp() override
    {
        MdiFixture::SetUp();
        server.AddModel(MdiTestServer::Motor());
    }
};

TEST_F(MdiSignalRequestsTest, ValuesOfARunningModel)
{
    double values[2] = {-1, -1};
    MDISignalData data{0.0, values, 2};
    const int signals[2] = {1, 2};
    EXPECT_EQ(MDI_Get_Output(0, &data, signals, 2, msg, 190), 0) << msg;
    EXPECT_DOUBLE_EQ(values[0], 1450.25);
    EXPECT_DOUBLE_EQ(values[1], 12.5);
    EXPECT_DOUBLE_EQ(data.time, 0.5);  // the last reply's time

    double value = 0;
    EXPECT_EQ(MDI_Get_Input(0, 1, &value, msg, 190), 0);
    EXPECT_DOUBLE_EQ(value, 50.5);
    EXPECT_EQ(MDI_Set_Input(0, 1, 1.5, msg, 190), 0);
    EXPECT_STREQ(msg, "OKAY");
    EXPECT_DOUBLE_EQ(server.ModelAt(0).inputValues[1], 1.5);
    EXPECT_EQ(MDI_Save_Input(0, msg, 190), 0);

    // Each output signal takes a request of its own, and the input value is written with six
    // decimals, so 1.5 travels as 1.500000.
    EXPECT_EQ(server.RequestTexts(),
              (std::vector<std::string>{"_DATA_:0:0:1:1", "_DATA_:0:0:1:2", "_INFO_:1:0:1",
                                        "_PARA_:0:1:1.500000", "_CTRL_:0:0"}));
}

TEST_F(MdiSignalRequestsTest, OutputsGoOnPastAReplyThatDoesNotFitButTheLastDecides)
{
    // The count 3 promises one field more than this reply carries; a fitting reply such as
    // 2:1.25:8.5 has count 2 for the time and one value.
    server.Script("_DATA_:0:0:1:4", "MOD000:3:9.5:77\n");
    server.Script("_DATA_:0:0:1:5", "MOD000:2:1.25:8.5\n");
    double values[2] = {-1, -1};
    MDISignalData data{0.0, values, 2};
    int signals[2] = {4, 5};
    EXPECT_EQ(MDI_Get_Output(0, &data, signals, 2, msg, 190), 0);
    // The unfitting reply leaves its slot at -1, yet the call returns 0, because only the last
    // reply decides the result and the time.
    EXPECT_DOUBLE_EQ(values[0], -1);
    EXPECT_DOUBLE_EQ(values[1], 8.5);
    EXPECT_DOUBLE_EQ(data.time, 1.25);

    std::swap(signals[0], signals[1]);
    data.time = 0;
    // With the order swapped the bad reply comes last, so the call returns 7 and leaves data.time
    // at 0. Signal 5's value was still stored in values[0].
    EXPECT_EQ(MDI_Get_Output(0, &data, signals, 2, msg, 190), 7);
    EXPECT_DOUBLE_EQ(data.time, 0);
    EXPECT_DOUBLE_EQ(values[0], 8.5);

    // A server error ends the walk at once.
    server.Script("_DATA_:0:0:1:5", "_DATA_:ERROR:0x0100:Unknown signal\n");
    server.ClearRequests();
    EXPECT_EQ(MDI_Get_Output(0, &data, signals, 2, msg, 190), 6);
    EXPECT_STREQ(msg, "Unknown signal\n");
    // Only the request for the first signal, now 5, was sent, and the error text is passed on with
    // its line feed.
    EXPECT_EQ(server.RequestTexts().size(), 1u);
}

TEST_F(MdiSignalRequestsTest, ArgumentChecksSendNothing)
{
    double values[3] = {};
    MDISignalData data{0.0, values, 3};
    const int signals[2] = {1, 2};
    // Each refusal returns 1 with a message naming the checking function; the final look at
    // Requests proves none of them reached the server.
    EXPECT_EQ(MDI_Get_Output(0, &data, signals, 2, msg, 190), 1);
    EXPECT_STREQ(msg, "Error: SignalList length not equal with Data->numData");
    EXPECT_EQ(MDI_Get_Output(0, nullptr, signals, 2, msg, 190), 1);
    EXPECT_STREQ(msg, "Program failed: NULL pointer access (MDI_Get_Output)");
    data.numData = 2;
    EXPECT_EQ(MDI_Get_Output(0, &data, nullptr, 2, msg, 190), 1);
    EXPECT_STREQ(msg, "Program failed: NULL pointer access (GetModelOutValues)");
    EXPECT_EQ(MDI_Get_Input(0, 1, nullptr, msg, 190), 1);
    EXPECT_STREQ(msg, "Program failed: NULL pointer access (GetModelInValues)");
    // Non-finite numbers are refused instead of sending "nan" or "inf".
    EXPECT_EQ(MDI_Set_Input(0, 1, std::numeric_limits<double>::quiet_NaN(), msg, 190), 1);
    EXPECT_STREQ(msg, "Program failed: invalid argument (SetModelInValues)");
    EXPECT_EQ(MDI_Set_Input(0, 1, INFINITY, msg, 190), 1);
    // A name holding a colon is refused, since the server splits every request at colons and the
    // name would become two fields.
    EXPECT_EQ(MDI_Stimulifile_Load(0, 1, "a:b", 2, 3, msg, 190), 1);
    EXPECT_STREQ(msg, "Program failed: invalid argument (LoadStimuliFile)");
    EXPECT_EQ(MDI_Stimulifile_Load(0, 1, nullptr, 2, 3, msg, 190), 1);
    EXPECT_STREQ(msg, "Program failed: NULL pointer access (MDI_Stimulifile_Load)");
    EXPECT_EQ(MDI_Start_Trigger(0, nullptr, msg, 190), 1);
    EXPECT_STREQ(msg, "Program failed: NULL pointer access (MDI_Start_Trigger)");
    // A list count of 2 with no list array is refused just like a missing pointer.
    MDITriggerSignals noList{1, 2, nullptr, 0};
    MDILevelTriggerSpec spec{1, 2.0, 0};
    int trigger = 0;
    EXPECT_EQ(MDI_Level_Trigger(0, &trigger, &spec, &noList, msg, 190), 1);
    EXPECT_STREQ(msg, "Program failed: NULL pointer access (LevelTrigger)");
    EXPECT_EQ(MDI_Switch_Trigger(0, &trigger, nullptr, &noList, msg, 190), 1);
    EXPECT_STREQ(msg, "Program failed: NULL pointer access (MDI_Switch_Trigger)");
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(MdiSignalRequestsTest, InputRepliesMustNameTheSignal)
{
    double value = 3;
    server.Script("_INFO_:1:0:1", "MOD000:P:2:9.5\n");
    // The reply names signal 2 while signal 1 was asked for, so the call returns 7 and value keeps
    // its 3. Server error lines return 6, for reading as well as setting.
    EXPECT_EQ(MDI_Get_Input(0, 1, &value, msg, 190), 7);
    EXPECT_DOUBLE_EQ(value, 3);
    server.Script("_INFO_:1:0:1", "_INFO_:ERROR:0x0100:Unknown signal\n");
    EXPECT_EQ(MDI_Get_Input(0, 1, &value, msg, 190), 6);
    server.Script("_PARA_:0:1:1.000000", "_PARA_:ERROR:0x0100:Unknown signal\n");
    EXPECT_EQ(MDI_Set_Input(0, 1, 1.0, msg, 190), 6);
}

TEST_F(MdiSignalRequestsTest, Triggers)
{
    int list[2] = {4, 9};
    MDITriggerSignals signals{11, 12, list, 2};
    MDILevelTriggerSpec spec{3, 2.5, 5};
    int trigger = 0;
    // A script matches only the whole request text, so this pins down how spec and signal list are
    // written out; the number in the reply becomes the trigger handle.
    server.Script("_TRIG_:0:0:1:3:2.500000:0:11:12:2:4:9", "MOD000:12\n");
    EXPECT_EQ(MDI_Level_Trigger(0, &trigger, &spec, &signals, msg, 190), 0) << msg;
    EXPECT_EQ(trigger, 12);

    const int switchSpec[1] = {7};
    server.Script("_TRIG_:0:0:0:0:11:12:2:4:9", "MOD000:13\n");
    EXPECT_EQ(MDI_Switch_Trigger(0, &trigger, switchSpec, &signals, msg, 190), 0) << msg;
    EXPECT_EQ(trigger, 13);

    const int startPair[2] = {12, 2};
    server.Script("_TRIG_:0:4:12:1", "MOD000:OKAY\n");
    // Only the first entry of each pair, the handle 12, appears unchanged in the requests.
    EXPECT_EQ(MDI_Start_Trigger(0, startPair, msg, 190), 0);
    const int stopPair[2] = {12, 7};
    server.Script("_TRIG_:0:1:12:0", "MOD000:OKAY\n");
    EXPECT_EQ(MDI_Stop_Trigger(0, stopPair, msg, 190), 0);
    server.Script("_TRIG_:0:2:12", "MOD000:OKAY\n");
    EXPECT_EQ(MDI_Delete_Trigger(0, 12, msg, 190), 0);
    int count = 0;
    server.Script("_DATA_:0:1:12", "MOD000:40\n");
    EXPECT_EQ(MDI_Trigger_Buffer_Info(0, 12, &count, msg, 190), 0);
    EXPECT_EQ(count, 40);
    // A null count place is refused with 1.
    EXPECT_EQ(MDI_Trigger_Buffer_Info(0, 12, nullptr, msg, 190), 1);
}

TEST_F(MdiSignalRequestsTest, BufferData)
{
    server.Script("_DATA_:0:2:3", "MOD000:5:0.5:1:2:3:4\n");
    double values[8];
    std::fill(values, values + 8, -1.0);
    MDISignalData data{0.0, values, 2};
    // The reply carries a time and four values. With numData 2 only the first two are copied and
    // values[2] keeps its -1.
    EXPECT_EQ(MDI_Get_Buffer_Data(0, 3, &data, msg, 190), 0);
    EXPECT_DOUBLE_EQ(data.time, 0.5);
    EXPECT_DOUBLE_EQ(values[1], 2);
    EXPECT_DOUBLE_EQ(values[2], -1);

    data.numData = 8;
    EXPECT_EQ(MDI_Get_Buffer_Data(0, 3, &data, msg, 190), 0);
    EXPECT_DOUBLE_EQ(values[3], 4);
    // With room for 8, the slots past the four values received are set to 0 instead of being left
    // alone.
    EXPECT_DOUBLE_EQ(values[4], 0);
    EXPECT_DOUBLE_EQ(values[7], 0);

    server.Script("_DATA_:0:2:3", "MOD000:5:0.5:1:2\n");
    // A reply whose count promises more values than it carries, or one with count 0, returns 7.
    EXPECT_EQ(MDI_Get_Buffer_Data(0, 3, &data, msg, 190), 7);
    server.Script("_DATA_:0:2:3", "MOD000:0:0.5\n");
    EXPECT_EQ(MDI_Get_Buffer_Data(0, 3, &data, msg, 190), 7);
}

TEST_F(MdiSignalRequestsTest, BufferRows)
{
    double a[2], b[2], c[2];
    MDISignalData rows[3] = {{0, a, 2}, {0, b, 2}, {0, c, 2}};
    int read = -1;
    server.Script("_DATA_:0:3:3:6:3", "MOD000:3:0.1:1:2:0.2:3:4\n");
    EXPECT_EQ(MDI_Get_Buffer_DataArray(0, 3, rows, 3, &read, msg, 190), 0);
    // The reply holds two rows of a time plus two values, so read is 2 of the 3 rows offered.
    EXPECT_EQ(read, 2);
    EXPECT_DOUBLE_EQ(rows[1].time, 0.2);
    EXPECT_DOUBLE_EQ(b[1], 4);

    server.Script("_DATA_:0:3:3:6:3", "MOD000:3:0.1:1:2:0.2:3\n");
    EXPECT_EQ(MDI_Get_Buffer_DataArray(0, 3, rows, 3, &read, msg, 190), 7);
    // When the last row is short, read drops to 0 and the call returns 7.
    EXPECT_EQ(read, 0);
    EXPECT_EQ(MDI_Get_Buffer_DataArray(0, 3, nullptr, 3, &read, msg, 190), 1);
    EXPECT_STREQ(msg, "Program failed: NULL pointer access (MDI_Get_Buffer_Data)");
}

TEST_F(MdiSignalRequestsTest, StimulusFiles)
{
    server.Script("_CTRL_:0:3:1:stim.txt:2:-1:3", "MOD000:5:OKAY\n");
    // The whole request, including the two numbers around -1, must match the script for this to
    // return 0.
    EXPECT_EQ(MDI_Stimulifile_Load(0, 1, "stim.txt", 2, 3, msg, 190), 0);

    server.Script("_CTRL_:0:4", "MOD000:10:11:12:13:14\n");
    int blocks[2] = {0, 0};
    int count = 0;
    EXPECT_EQ(MDI_Stimulifile_GetBlocks(0, &count, blocks, 2, msg, 190), 0);
    // Five block numbers are offered but the array holds two, so count is capped at 2 and blocks
    // holds 10 and 11.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(blocks[1], 11);

    server.Script("_CTRL_:0:2:1", "MOD000:3\n");
    int status = 0;
    EXPECT_EQ(MDI_Stimulifile_Status(0, 1, &status, msg, 190), 0);
    EXPECT_EQ(status, 3);

    MDIStimuliFileInfo info{};
    server.Script("_CTRL_:0:1:1", "MOD000:stim.txt:1:2:3\n");
    EXPECT_EQ(MDI_Stimulifile_Info(0, 1, &info, msg, 190), 0);
    EXPECT_EQ(info.value3, 3);
    MDIStimuliFileInfo partial{};
    server.Script("_CTRL_:0:1:1", "MOD000:other.txt\n");
    // A reply holding only the name still fills name, line feed included, but then fails with 1
    // and an empty message.
    EXPECT_EQ(MDI_Stimulifile_Info(0, 1, &partial, msg, 190), 1);
    EXPECT_STREQ(msg, "");
    EXPECT_STREQ(partial.name, "other.txt\n");
}

// Buffer rows of different sizes: every row takes at most its own numData values, the values
// a row has no room for are passed over, and a row without an array but with a count is
// refused before anything is sent.
struct BufferRow {
    int numData;
    // False gives the row a null array, whatever numData says.
    bool withArray = true;
};

struct BufferRowsCase {
    const char* name;
    std::vector<BufferRow> rows;
    const char* reply;  // nullptr: nothing may be sent
    int result;
    // The count expected in read after the call.
    int rowsRead;
    std::vector<std::vector<double>> values;  // each row's array afterwards (99: untouched)
    // Expected time of each row; -1 means the row was never written.
    std::vector<double> times;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const BufferRowsCase& c, std::ostream* os) { *os << c.name; }

class BufferRowsTest : public MdiSignalRequestsTest, public ::testing::WithParamInterface<BufferRowsCase> {};

TEST_P(BufferRowsTest, EachRowTakesWhatItHoldsAtMost)
{
    const BufferRowsCase& c = GetParam();
    // Arrays of exactly their size on the heap, so a value past the end is caught.
    std::vector<std::vector<double>> arrays;
    for (const BufferRow& row : c.rows)
        arrays.emplace_back(row.withArray ? static_cast<std::size_t>(std::max(row.numData, 0)) : 0u, 99.0);
    std::vector<MDISignalData> rows;
    for (std::size_t j = 0; j < c.rows.size(); ++j)
        rows.push_back({-1.0, c.rows[j].withArray ? arrays[j].data() : nullptr, c.rows[j].numData});
    const int rowCount = static_cast<int>(rows.size());
    // The request ends with the row count. Without a reply no script is set, and any request sent
    // would show up in Requests.
    if (c.reply)
        server.Script("_DATA_:0:3:3:6:" + std::to_string(rowCount), c.reply);
    int read = -1;
    EXPECT_EQ(MDI_Get_Buffer_DataArray(0, 3, rows.data(), rowCount, &read, msg, 190), c.result) << msg;
    EXPECT_EQ(read, c.rowsRead);
    if (!c.reply) {
        EXPECT_STREQ(msg, "Program failed: NULL pointer access (GetBufferDataArray)");
        EXPECT_TRUE(server.Requests().empty());
    }
    for (std::size_t j = 0; j < c.values.size(); ++j)
        EXPECT_EQ(arrays[j], c.values[j]) << "row " << j;
    for (std::size_t j = 0; j < c.times.size(); ++j)
        EXPECT_DOUBLE_EQ(rows[j].time, c.times[j]) << "row " << j;
}

// Example LaterRowSmaller: every reply row has two values. Row 0, with room for 3, takes 1 and 2
// and keeps 99; row 1, with room for 1, takes 3 and skips 4; row 2 takes 5 and 6. In LastRowShort
// the first row is filled and both times set, yet read is 0 and the result is 7.
INSTANTIATE_TEST_SUITE_P(
    Rows, BufferRowsTest,
    ::testing::Values(
        BufferRowsCase{"SameSize", {{2}, {2}}, "MOD000:3:0.1:1:2:0.2:3:4\n", 0, 2, {{1, 2}, {3, 4}}, {0.1, 0.2}},
        BufferRowsCase{"LaterRowSmaller", {{3}, {1}, {2}}, "MOD000:3:0.1:1:2:0.2:3:4:0.3:5:6\n", 0, 3,
                       {{1, 2, 99}, {3}, {5, 6}}, {0.1, 0.2, 0.3}},
        BufferRowsCase{"FirstRowSmaller", {{1}, {3}}, "MOD000:4:0.1:1:2:3:0.2:4:5:6\n", 0, 2,
                       {{1}, {4, 5, 6}}, {0.1, 0.2}},
        BufferRowsCase{"RowWithoutArrayTakesItsTimeOnly", {{2}, {0, false}, {2}},
                       "MOD000:3:0.1:1:2:0.2:3:4:0.3:5:6\n", 0, 3, {{1, 2}, {}, {5, 6}}, {0.1, 0.2, 0.3}},
        BufferRowsCase{"LastRowShort", {{2}, {2}}, "MOD000:3:0.1:1:2:0.2:3\n", 7, 0, {{1, 2}, {3, 99}},
                       {0.1, 0.2}},
        BufferRowsCase{"LastRowShortButFullForItsArray", {{2}, {1}}, "MOD000:3:0.1:1:2:0.2:3\n", 0, 2,
                       {{1, 2}, {3}}, {0.1, 0.2}},
        BufferRowsCase{"RowWithoutArrayButACount", {{2}, {2, false}}, nullptr, 1, 0, {{99, 99}}, {-1.0, -1.0}},
        BufferRowsCase{"NegativeCountWithoutArray", {{-1, false}, {2}}, nullptr, 1, 0, {{}, {99, 99}}, {}}));

// Two operations no export uses: the name of one signal, then its value, the value only when
// the name was read.
TEST_F(MdiSignalRequestsTest, NameAndValueOfOneSignal)
{
    // The reply object wraps msg and its size, and the operations write their messages through it.
    simgate::MDIReply reply(msg, 190);
    char name[200] = "";
    double value = -1;
    // An input sends a name request and then a value request; the name keeps its line feed.
    EXPECT_EQ(simgate::GetModelInSignalNameAndValue(reply, 0, 1, name, 190, &value), 0) << msg;
    EXPECT_STREQ(name, "P_5_Sollwert\n");
    EXPECT_DOUBLE_EQ(value, 50.5);

    double outValue = -1;
    MDISignalData data{-1.0, &outValue, 1};
    // An output sends a name request and one data request, so the time is 0.5 for signal 2.
    EXPECT_EQ(simgate::GetModelOutSignalNameAndValue(reply, 0, 2, name, 190, data), 0) << msg;
    EXPECT_STREQ(name, "P_12_Speed\n");
    EXPECT_DOUBLE_EQ(outValue, 12.5);
    EXPECT_DOUBLE_EQ(data.time, 0.5);
    EXPECT_EQ(server.RequestTexts(),
              (std::vector<std::string>{"_INFO_:3:0:1", "_INFO_:1:0:1", "_INFO_:4:0:2", "_DATA_:0:0:1:2"}));

    // A signal the model does not have: the name fails and no value is asked for.
    server.ClearRequests();
    value = -1;
    std::strcpy(name, "alt");
    // The server answers any request it cannot serve with "Unknown model", so the message reads
    // that even for an unknown signal; name, value and outValue keep what they held.
    EXPECT_EQ(simgate::GetModelInSignalNameAndValue(reply, 0, 9, name, 190, &value), 6);
    EXPECT_STREQ(msg, "Unknown model\n");
    EXPECT_EQ(simgate::GetModelOutSignalNameAndValue(reply, 0, 9, name, 190, data), 6);
    EXPECT_EQ(server.RequestTexts(), (std::vector<std::string>{"_INFO_:3:0:9", "_INFO_:4:0:9"}));
    EXPECT_DOUBLE_EQ(value, -1);
    EXPECT_DOUBLE_EQ(outValue, 12.5);
    EXPECT_STREQ(name, "alt");

    // Missing places: nothing is sent.
    server.ClearRequests();
    // Each missing place is refused with 1 before any request goes out.
    EXPECT_EQ(simgate::GetModelInSignalNameAndValue(reply, 0, 1, nullptr, 190, &value), 1);
    EXPECT_STREQ(msg, "Program failed: NULL pointer access (GetModelInSignalNameAndValue)");
    EXPECT_EQ(simgate::GetModelInSignalNameAndValue(reply, 0, 1, name, 190, nullptr), 1);
    MDISignalData empty{0.0, nullptr, 1};
    EXPECT_EQ(simgate::GetModelOutSignalNameAndValue(reply, 0, 2, name, 190, empty), 1);
    EXPECT_STREQ(msg, "Program failed: NULL pointer access (GetModelOutSignalNameAndValue)");
    EXPECT_TRUE(server.Requests().empty());
}

} // namespace
