#pragma once
// A JobUi that shows nothing, for the benchmarks.

#include "JobUi.h"

class SilentJobUi : public JobUi {
public:
    void requestCursor(int) override {}
    void showUserInterface(bool) override {}
    void showProgress(const std::string&) override {}
    void setProgress(int) override {}
    void hideProgress() override {}
    void refreshCharts(bool) override {}
    void letQueuedMessagesThrough() override {}
};
