// The GUI bridge in a process without QApplication (before it is made or after it is gone):
// only the main thread counts as the GUI thread, and a call from any other thread is refused
// without running anything.
#include "platform/GuiBridge.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(GuiBridgeWithoutApplication, OnlyTheMainThreadIsTheGuiThread)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_TRUE(platform::GuiBridge::isGuiThread());
    bool onWorker = true;
    std::thread([&] { onWorker = platform::GuiBridge::isGuiThread(); }).join();
    EXPECT_FALSE(onWorker);
}

TEST(GuiBridgeWithoutApplication, AWorkersCallFailsAndRunsNothing)
{
    int runs = 0;
    bool ran = true;
    bool asBool = true;
    int asInt = 0;
    void* asPointer = &runs;
    std::thread([&] {
        ran = platform::GuiBridge::run([&] { ++runs; });
        asBool = platform::GuiBridge::call([&] { ++runs; return true; });
        asInt = platform::GuiBridge::callOr(-1, [&] { ++runs; return 5; });
        asPointer = platform::GuiBridge::call([&]() -> void* { ++runs; return &runs; });
        platform::GuiBridge::call([&] { ++runs; });
    }).join();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(asBool);
    EXPECT_EQ(asInt, -1);
    EXPECT_EQ(asPointer, nullptr);
    EXPECT_EQ(runs, 0);

    // On the main thread the call runs directly.
    EXPECT_TRUE(platform::GuiBridge::run([&] { ++runs; }));
    EXPECT_EQ(platform::GuiBridge::callOr(-1, [] { return 5; }), 5);
    EXPECT_EQ(runs, 1);
}

} // namespace
