#pragma once
// What the worker jobs see of the program: Layoutor's cursor and user interface, the
// application's progress window and the yield charts. Every call returns once the GUI thread
// has done it. Part of the program only (the jobs link the real Layoutor).

#include "JobUi.h"

class CSonnwachtApp;

class ShellJobUi : public JobUi {
public:
    explicit ShellJobUi(CSonnwachtApp& app) : m_app(app) {}

    void requestCursor(int cursorType) override;
    void showUserInterface(bool show) override;
    void showProgress(const std::string& text) override;
    void setProgress(int position) override;
    void hideProgress() override;
    void refreshCharts(bool reset) override;

private:
    CSonnwachtApp& m_app;
};
