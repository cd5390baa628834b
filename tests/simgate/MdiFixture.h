/*
 * Test fixture that starts a test double MDI server and points the client's model 0 at its address
 * before each test.
 */
#pragma once
// A test double server and a client pointed at it.

#include "MDI.h"
#include "MdiTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace simgate_test {

class MdiFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.IsRunning()) << "no free test address 127.0.16.x:5000";
        // The 190 passed as the message size stays below msg's 200 bytes.
        ASSERT_EQ(MDI_Init(0, server.Address().c_str(), msg, 190), 0);
    }

    static double SecondsSince(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    MdiTestServer server;
    char msg[200] = "";
};

} // namespace simgate_test
