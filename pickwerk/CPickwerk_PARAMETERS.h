#pragma once
// Pickwerk's parameter record: one date and time with its valid/invalid status.

#include "platform/DateTime.h"

class __attribute__((visibility("default"))) CPickwerk_PARAMETERS {
public:
    // The current date and time (platform::Clock).
    CPickwerk_PARAMETERS();

    platform::DateTime dtDateTime;
};
