// Measuring against the model-server test double: start values, the lists that follow the
// pages shown, one changed input per cycle, a silent server and the timer housekeeping.
#include "LayoutorMeasureFixture.h"

namespace {

using Measure = LayoutorMeasureFixture;

// The _PARA_ requests sent before the first _DATA_ request.
std::vector<std::string> startValueWrites(const std::vector<std::string>& texts)
{
    // This keeps the _PARA_ texts in the order sent and stops at the first text that begins with
    // _DATA_. For example, _INFO_, _PARA_:0:1:2.5, _DATA_, _PARA_:0:2:1 gives only _PARA_:0:1:2.5.
    std::vector<std::string> writes;
    for (const std::string& text : texts) {
        // rfind with position 0 is a prefix test.
        if (text.rfind("_DATA_", 0) == 0)
            break;
        if (text.rfind("_PARA_", 0) == 0)
            writes.push_back(text);
    }
    return writes;
}

// name becomes the suffix of the test name. startOfParameter1 replaces the last field of parameter
// 1's row, and writes lists the start writes expected.
struct StartValueCase {
    const char* name;
    const char* startOfParameter1;
    std::vector<std::string> writes;
};

class StartValues : public Measure, public ::testing::WithParamInterface<StartValueCase> {};

TEST_P(StartValues, AreWrittenBeforeTheFirstReadWithParameterOneLastAndOnlyWhenNotZero)
{
    // Only the trailing "0;" of parameter 1's row changes to the case's value.
    editDataProperties("1;Start;Start;1;Motor;1;1;Eingabe;0;100;-;-;0;0;lin;0;",
                       std::string("1;Start;Start;1;Motor;1;1;Eingabe;0;100;-;-;0;0;lin;") + GetParam().startOfParameter1 + ";");
    ASSERT_TRUE(openWithModelServer());
    ASSERT_TRUE(waitFor([&] { return !requestsStartingWith("_DATA_").empty(); }));
    // Parameter 1 is written as input 2, after input 1. At start value 0 it is not written, so
    // only input 1's write remains.
    EXPECT_EQ(startValueWrites(server.RequestTexts()), GetParam().writes);
    EXPECT_TRUE(measure().IsMeasuring());
    // The streamed front() is evaluated only when the check fails, that is when at least one box
    // was shown.
    EXPECT_TRUE(messages().empty()) << messages().front();
}

// The case names must be letters and digits only, since they become part of the test names.
INSTANTIATE_TEST_SUITE_P(
    Measure, StartValues,
    ::testing::Values(StartValueCase{"ParameterOneAtZero", "0", {"_PARA_:0:1:2.500000"}},
                      StartValueCase{"ParameterOneAtThree", "3", {"_PARA_:0:1:2.500000", "_PARA_:0:2:3.000000"}}),
    [](const ::testing::TestParamInfo<StartValueCase>& info) { return std::string(info.param.name); });

TEST_F(Measure, ReadsTheDisplaysOfTheShownPageButNeverARateOutsideTheClasses)
{
    ASSERT_TRUE(openWithModelServer());
    // 9 (10 ms) and 12 (1000 ms) are outputs 1 and 2; 7 (rate 50) is output 3.
    ASSERT_TRUE(waitFor([&] { return requested("_DATA_:0:0:1:1") && requested("_DATA_:0:0:1:2"); }));
    // No class has rate 50, so parameter 7's output is never requested.
    EXPECT_FALSE(requested("_DATA_:0:0:1:3"));
    // The inputs 5 and 1 (100 ms) are read back.
    ASSERT_TRUE(waitFor([&] { return requested("_INFO_:1:0:1") && requested("_INFO_:1:0:2"); }));
    EXPECT_EQ(listed("1.1_5"), 0);
    // Class 1 holds the 10 ms displays, class 2 the 100 ms inputs in the order 5, then 1, and
    // class 3 the 1000 ms displays.
    EXPECT_EQ(listedIds(1, true), std::vector<int>{9});
    EXPECT_EQ(listedIds(2, false), (std::vector<int>{5, 1}));
    EXPECT_EQ(listedIds(3, true), std::vector<int>{12});
    // The data queue holds one entry per element of the project.
    EXPECT_EQ(measure().DataQueue().size(), app().ElementList().size());
}

TEST_F(Measure, TwoPanelsWithOneObjektIdOnAPageAreMeasuredOnce)
{
    std::string single = projectFile("UserInterface_SETTINGS_SINGLE.xml");
    const std::size_t start = single.find("  <GrafikObjekt>\r\n    <Objekt-ID>1.1_3<");
    // 17 is the length of "</GrafikObjekt>\r\n", so end lies just after the copied panel.
    const std::size_t end = single.find("</GrafikObjekt>\r\n", start) + 17;
    // The copy sits right after the original, so two panels share the Objekt-ID 1.1_3.
    single.insert(end, single.substr(start, end - start));
    writeBytes(projectFolder() + "UserInterface_SETTINGS_SINGLE.xml", single);

    ASSERT_TRUE(openWithModelServer());
    ASSERT_TRUE(waitFor([&] { return listed("1.1_3") > 0; }));
    EXPECT_EQ(listed("1.1_3"), 1);
    EXPECT_EQ(listedIds(1, true), std::vector<int>{9});
}

TEST_F(Measure, ThePageLeftLeavesAllListsAndABoardChangeRestartsMeasuringOnceQuiet)
{
    ASSERT_TRUE(openWithModelServer());
    waitUntilQuiet();
    ASSERT_EQ(listed("1.1_4") + listed("1.1_1"), 2);
    const platform::WindowHandle page = windowOf("1_1");

    // The first argument is the page left and the second the page entered. Leaving the only page
    // stops measuring and empties every list.
    mainWnd().OnActiveBoardChanged(page, {});
    EXPECT_FALSE(measure().IsMeasuring());
    EXPECT_FALSE(anyListFilled());

    // Entering the page fills the lists again, but measuring waits for the restart timer.
    mainWnd().OnActiveBoardChanged({}, page);
    EXPECT_EQ(listed("1.1_1") + listed("1.1_2") + listed("1.1_3") + listed("1.1_4"), 4);
    EXPECT_FALSE(measure().IsMeasuring());

    // The restart waits for one tick without a board change.
    mainWnd().OnTimer(CLayoutorMainWnd::IDT_MEASURE_RESTART);
    EXPECT_FALSE(measure().IsMeasuring());
    mainWnd().OnTimer(CLayoutorMainWnd::IDT_MEASURE_RESTART);
    EXPECT_TRUE(measure().IsMeasuring());
    // Class 3 is the 1000 ms class of parameter 12.
    EXPECT_TRUE(timerRuns(3));
}

TEST_F(Measure, OneChangedInputIsWrittenPerCycleTheFirstInListOrder)
{
    ASSERT_TRUE(openWithModelServer());
    waitUntilQuiet();
    ASSERT_EQ(listedIds(2, false).size(), 2u);
    ASSERT_TRUE(Layoutor_StartStopMeasure(0, false));
    typeInto("1.1_1", "7");
    typeInto("1.1_2", "4");

    // Clearing before each tick leaves only that cycle's requests to check.
    server.ClearRequests();
    measure().OnTimer(CLayoutorMeasureMDI::IDT_MEASURE_100MS);
    // 1.1_1 was typed first and is written as input 1; 1.1_2 waits for the next cycle.
    EXPECT_EQ(requestsStartingWith("_PARA_"), std::vector<std::string>{"_PARA_:0:1:7.000000"});

    server.ClearRequests();
    measure().OnTimer(CLayoutorMeasureMDI::IDT_MEASURE_100MS);
    EXPECT_EQ(requestsStartingWith("_PARA_"), std::vector<std::string>{"_PARA_:0:2:4.000000"});

    server.ClearRequests();
    measure().OnTimer(CLayoutorMeasureMDI::IDT_MEASURE_100MS);
    EXPECT_TRUE(requestsStartingWith("_PARA_").empty());
    // The double's model now holds both typed values.
    EXPECT_DOUBLE_EQ(server.Models().at(0).inputValues.at(1), 7.0);
    EXPECT_DOUBLE_EQ(server.Models().at(0).inputValues.at(2), 4.0);
}

TEST_F(Measure, ASilentServerStopsMeasuringForGoodUntilStartedAgain)
{
    ASSERT_TRUE(openWithModelServer());
    ASSERT_TRUE(waitFor([&] { return requested("_DATA_:0:0:1:2"); }));
    server.SetSilent(true);

    // The 1000 ms cycle reads output 2 (parameter 12) and finds no answer.
    measure().OnTimer(CLayoutorMeasureMDI::IDT_MEASURE_1000MS);
    // Exactly one box is shown for the missing answer.
    EXPECT_EQ(messages(), std::vector<std::string>{"Fehler Datenverbindung!"});
    EXPECT_FALSE(measure().IsMeasuring());
    for (int c = 0; c < CLayoutorMeasureMDI::kClassCount; ++c)
        EXPECT_FALSE(timerRuns(c)) << "class " << c;
    // Over the next 1.5 s no request at all may go out.
    const std::size_t sent = server.Requests().size();
    pumpFor(1500);
    EXPECT_EQ(server.Requests().size(), sent);

    server.SetSilent(false);
    // The second start returns false because measuring already runs.
    EXPECT_TRUE(Layoutor_StartStopMeasure(0, true));
    EXPECT_FALSE(Layoutor_StartStopMeasure(0, true));
    EXPECT_TRUE(measure().IsMeasuring());
    ASSERT_TRUE(waitFor([&] { return server.Requests().size() > sent; }));
    // After the restart no further box has appeared.
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(Measure, TheSilentServerIsNoticedByTheRunningTimers)
{
    ASSERT_TRUE(openWithModelServer());
    ASSERT_TRUE(waitFor([&] { return requested("_DATA_:0:0:1:1"); }));
    server.SetSilent(true);
    // No tick is called by hand here, so the running timers alone must notice the silence.
    ASSERT_TRUE(waitFor([&] { return shown("Fehler Datenverbindung!"); }));
    EXPECT_FALSE(measure().IsMeasuring());
    const std::size_t sent = server.Requests().size();
    pumpFor(1500);
    EXPECT_EQ(server.Requests().size(), sent);
}

TEST_F(Measure, TheOneMillisecondTimerRunsOnlyWhileItsListsHoldEntries)
{
    // Parameter 12 measured at 1 ms, alone on a second page.
    editDataProperties("Speed;1;Motor;1;1;Anzeige;0;1000;", "Speed;1;Motor;1;1;Anzeige;0;1;");
    std::string single = projectFile("UserInterface_SETTINGS_SINGLE.xml");
    const std::string from = "<Objekt-ID>1.1_4</Objekt-ID>";
    // Panel 1.1_4 becomes 1.2_1 and so belongs to page 1_2.
    single.replace(single.find(from), from.size(), "<Objekt-ID>1.2_1</Objekt-ID>");
    const std::string page = "  <GrafikObjekt>\r\n    <Objekt-ID>1_1</Objekt-ID>";
    // The block of page 1_1 is cut out up to and including its closing tag and line end.
    std::string secondPage = single.substr(single.find(page), single.find("</GrafikObjekt>", single.find(page)) + 17 - single.find(page));
    // The first "1_1" in the copy is the page's Objekt-ID.
    secondPage.replace(secondPage.find("1_1"), 3, "1_2");
    // The new page is inserted before panel 1.1_1 and is made after page 1_1.
    single.insert(single.find("  <GrafikObjekt>\r\n    <Objekt-ID>1.1_1"), secondPage);
    writeBytes(projectFolder() + "UserInterface_SETTINGS_SINGLE.xml", single);

    ASSERT_TRUE(openWithModelServer());
    waitUntilQuiet();
    // The board shows the page made last; the user turns to page 1_1.
    mainWnd().OnActiveBoardChanged(windowOf("1_2"), windowOf("1_1"));
    mainWnd().OnTimer(CLayoutorMainWnd::IDT_MEASURE_RESTART);
    // Two ticks are needed, as the restart waits for one quiet tick.
    mainWnd().OnTimer(CLayoutorMainWnd::IDT_MEASURE_RESTART);
    ASSERT_TRUE(measure().IsMeasuring());
    ASSERT_TRUE(timerRuns(0));
    EXPECT_EQ(listed("1.1_1"), 1);
    EXPECT_EQ(listed("1.2_1"), 0);

    // The 1000 ms tick stops the class 0 timer, because both class 0 lists are now empty.
    measure().OnTimer(CLayoutorMeasureMDI::IDT_MEASURE_1000MS);
    EXPECT_FALSE(timerRuns(0));
    // The window timer and the class's own flag agree.
    EXPECT_FALSE(measure().IsClassTimerRunning(0));
    EXPECT_TRUE(timerRuns(1));
    EXPECT_TRUE(timerRuns(2));

    measure().AddBoardParameters(windowOf("1_2"));
    EXPECT_EQ(listedIds(0, true), std::vector<int>{12});
    // Entries alone do not start the timer; the next 1000 ms tick does.
    EXPECT_FALSE(timerRuns(0));
    measure().OnTimer(CLayoutorMeasureMDI::IDT_MEASURE_1000MS);
    EXPECT_TRUE(timerRuns(0));
    EXPECT_TRUE(measure().IsClassTimerRunning(0));
    ASSERT_TRUE(waitFor([&] { return requested("_DATA_:0:0:1:2"); }));
}

TEST_F(Measure, AnMdiFileWithoutAModelBindsNothingAndWritesNothing)
{
    writeMdiXml("Messung/MDI_without_model.xml");
    ASSERT_TRUE(openWithModelServer());
    pumpFor(300);
    EXPECT_FALSE(measure().IsMeasuring());
    EXPECT_TRUE(requestsStartingWith("_PARA_").empty());
    EXPECT_TRUE(requestsStartingWith("_DATA_").empty());
    EXPECT_TRUE(measure().DataQueue().empty());
    // Zero boxes also pass; any box shown must begin with the initialisation error.
    for (const std::string& text : messages())
        EXPECT_EQ(text.rfind("Fehler bei der Initialisierung des MDI-Servers!", 0), 0u) << text;
}

TEST_F(Measure, ClosingStopsMeasuringAndStopsTheModel)
{
    ASSERT_TRUE(openWithModelServer());
    ASSERT_TRUE(waitFor([&] { return anyListFilled(); }));
    server.ClearRequests();
    EXPECT_TRUE(Layoutor_CloseProject());
    EXPECT_FALSE(measure().IsMeasuring());
    EXPECT_FALSE(anyListFilled());
    EXPECT_TRUE(measure().DataQueue().empty());
    // Closing sends INSMOD:0:0 to the double before the model-server client is reset.
    EXPECT_TRUE(requested("INSMOD:0:0"));
    EXPECT_FALSE(CSimgateApp::Instance().IsInitialised());
}

} // namespace
