#pragma once
// Puts every process of a test program on a private system bus of its own. Register it at
// namespace scope in one source file of the program:
//   [[maybe_unused]] const auto* const kPrivateBus = PrivateBusEnvironment::install();
// From then on the bus variable names a path that does not exist; the bus starts before the
// first test and stops after the last. A test that relies on it asserts
// PrivateBusEnvironment::bus().isOurs() (with bus().error() as the reason) before anything of
// it could reach a system bus.

#include "PrivateSystemBus.h"

#include <gtest/gtest.h>

class PrivateBusEnvironment : public ::testing::Environment {
public:
    static PrivateBusEnvironment* install();
    static PrivateSystemBus& bus();

    // A bus that does not start leaves the variable pointing nowhere; the tests that need the
    // bus fail on isOurs(), the others run.
    void SetUp() override { bus().start(); }
    void TearDown() override { bus().stop(); }

private:
    PrivateBusEnvironment() = default;
};
