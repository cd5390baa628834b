/*
 * Checks that message boxes go through a scripted service while a ScriptedMessageService::Guard is
 * in scope, which records each box shown and answers from a queue of answers. It also checks that
 * a box asked for on a worker thread is answered without the GUI thread taking part.
 * GuiBridge::call is checked to run its work on the GUI thread and hand the result back to the
 * caller. Trace lines are checked to reach the sink only while tracing is switched on.
 */
#include "platform/GuiBridge.h"
#include "platform/MessageService.h"
#include "platform/ScriptedMessageService.h"
#include "platform/Trace.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(MessageService, ScriptedServiceRecordsAndAnswers)
{
    ScriptedMessageService::Guard boxes;
    boxes->queueAnswer(IdNo);
    EXPECT_EQ(messageBox("Fehler!\n\nDatei fehlt", "", MessageButtons::YesNo), IdNo);
    // With the queue used up, the YesNo box gets IdYes and the plain box below gets IdOk.
    EXPECT_EQ(messageBox("Weiter?", "FEHLER", MessageButtons::YesNo), IdYes);
    EXPECT_EQ(messageBox("Nur OK"), IdOk);
    const auto shown = boxes->shown();
    ASSERT_EQ(shown.size(), 3u);
    // The first box was given an empty caption, and it was recorded as "Sonnwacht".
    EXPECT_EQ(shown[0].caption, "Sonnwacht");
    EXPECT_EQ(shown[0].text, "Fehler!\n\nDatei fehlt");
    EXPECT_EQ(shown[1].caption, "FEHLER");
}

TEST(MessageService, WorkerThreadIsAnsweredWithoutBlocking)
{
    ScriptedMessageService::Guard boxes;
    boxes->queueAnswer(IdCancel);
    int answer = 0;
    std::thread worker([&] { answer = messageBox("Achtung!\n\nAbbrechen?", "", MessageButtons::OkCancel); });
    // Joined without processing any events, so the scripted answer must arrive without the GUI
    // event loop.
    worker.join();
    EXPECT_EQ(answer, IdCancel);
    EXPECT_EQ(boxes->count(), 1u);
}

TEST(GuiBridge, RunsWorkOnTheGuiThreadAndWaits)
{
    EXPECT_TRUE(GuiBridge::isGuiThread());
    std::atomic<bool> done{false};
    bool ranOnGui = false;
    int result = 0;
    std::thread worker([&] {
        EXPECT_FALSE(GuiBridge::isGuiThread());
        result = GuiBridge::call([&] {
            ranOnGui = GuiBridge::isGuiThread();
            return 41 + 1;
        });
        done = true;
    });
    // GuiBridge::call waits for the GUI thread, so this thread pumps events in 10 ms slices until
    // the work has run; a plain join here would wait for ever.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_TRUE(ranOnGui);
    EXPECT_EQ(result, 42);
}

TEST(Trace, IsOffUnlessSwitchedOnAndNamesFileAndLine)
{
    std::vector<std::string> lines;
    Trace::setSink([&](const std::string& line) { lines.push_back(line); });
    Trace::setEnabled(false);
    // Written while tracing is off, so only the line traced at 72 may reach the sink.
    PLATFORM_TRACE("nicht sichtbar %d\n", 1);
    Trace::setEnabled(true);
    PLATFORM_TRACE("Fehler bei Typumwandlung  - Funktion <%s> kann nicht ausgeführt werden!\n", "Webpane_GoTo");
    Trace::setEnabled(false);
    // The sink captures lines by reference, so it is cleared before lines goes out of scope.
    Trace::setSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("MessageServiceTest.cpp("), std::string::npos);
    EXPECT_NE(lines[0].find("<Webpane_GoTo> kann nicht"), std::string::npos);
}

} // namespace
