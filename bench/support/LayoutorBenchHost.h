#pragma once
// For the benchmarks that run the real Layoutor: an offscreen application with a host frame and
// view, initialised once, and work on a worker thread while the GUI thread serves Layoutor's
// bridge (as job 5 runs in the program).

#include "CLayoutor_PARAMETERS.h"
#include "Layoutor.h"

#include "platform/WindowHandle.h"

#include <QApplication>
#include <QWidget>

#include <atomic>
#include <thread>

namespace bench {

inline void initialiseLayoutorHost(bool showFrame)
{
    static bool done = [showFrame] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "sonnwacht_benchmarks";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        auto* frame = new QWidget;
        frame->setGeometry(0, 0, 1200, 800);
        auto* view = new QWidget(frame);
        view->setGeometry(0, 0, 1200, 800);
        if (showFrame)
            frame->show();
        CLayoutor_PARAMETERS init;
        init.pszAppName = "Sonnwacht";
        init.pParent = platform::WindowHandle::of(view);
        init.hFrameWnd = platform::WindowHandle::of(frame);
        init.hViewWnd = platform::WindowHandle::of(view);
        return Layoutor_InitGraficManagement(&init);
    }();
    (void)done;
}

// Runs fn on a worker thread while this (the GUI) thread serves the bridge.
template <typename Fn>
void onWorker(Fn fn)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        fn();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    worker.join();
}

} // namespace bench
