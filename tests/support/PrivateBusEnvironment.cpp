/*
 * Registers the environment with gtest only after the bus variable names no real bus, and keeps a
 * single bus for the whole program.
 */
#include "PrivateBusEnvironment.h"

PrivateBusEnvironment* PrivateBusEnvironment::install()
{
    PrivateSystemBus::refuseSystemBus();
    auto* environment = new PrivateBusEnvironment;
    ::testing::AddGlobalTestEnvironment(environment); // gtest owns it from here
    return environment;
}

PrivateSystemBus& PrivateBusEnvironment::bus()
{
    static PrivateSystemBus s_bus;
    return s_bus;
}
