#pragma once
// A step of an atomic file batch at which a kill test kills its child: the tests that prove
// a batch ends in the old or the new state set g_kill, then install killAt with
// platform::AtomicFileBatch::setStepHookForTesting in the child (a FreshChild, or inside
// EXPECT_EXIT where the process has no other thread).

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

struct KillPoint {
    const char* step;
    int k;
};

inline KillPoint g_kill{};

inline void killAt(const char* step, int k)
{
    if (std::strcmp(step, g_kill.step) == 0 && k == g_kill.k)
        std::raise(SIGKILL);
}

// The case names of an instantiation: "journal0", "replaced12", ...
inline std::string killPointName(const ::testing::TestParamInfo<KillPoint>& info)
{
    return std::string(info.param.step) + std::to_string(info.param.k);
}
