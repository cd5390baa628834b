#pragma once
// The worker jobs' view of the shell: Layoutor's cursor requests and user interface, the
// application's progress window and the chart refresh. Every call may come from the worker
// thread and returns once the GUI thread has done it (platform::GuiBridge).

#include "JobUi.h"

class CSonnwachtApp;

class ShellJobUi : public JobUi {
public:
    explicit ShellJobUi(CSonnwachtApp& app);

    void requestCursor(int cursorType) override;
    void showUserInterface(bool show) override;
    void showProgress(const std::string& text) override;
    void setProgress(int position) override;
    void hideProgress() override;
    void refreshCharts(bool reset) override;
    void letQueuedMessagesThrough() override;

private:
    CSonnwachtApp& m_app;
};
