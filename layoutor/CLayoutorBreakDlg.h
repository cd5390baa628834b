#pragma once
// The pause: lets the messages already posted (board changes, paints, cursor requests) be
// handled before the caller goes on. On the GUI thread a local event loop runs for one 5 ms
// period; on a worker thread an empty blocking call on the GUI thread does the same, since the
// GUI thread works off everything posted before it. No window is made.
//
// Usage: CLayoutorBreakDlg::Run();

class CLayoutorBreakDlg {
public:
    static constexpr int kPeriodMs = 5;

    static void Run();
};
