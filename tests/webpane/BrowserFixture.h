/*
 * Gives the browser tests a parent window whose message map stamps every received message with the
 * milliseconds since SetUp, a trace sink that gathers all trace text into one string, and helpers
 * that make frames through the exports. SetUp must run before makeFrame, record or the lookups.
 * TearDown closes each made frame and drains deferred deletes; only then does it drop the trace
 * sink and the parent. The waiting helpers spin the event loop in slices of 10 ms.
 */
#pragma once
// Shared set-up of the browser tests: a caller window that records the messages it receives,
// captured traces, frames made through the exports and closed again at the end.

#include "CWebpaneFrame.h"
#include "CWebpaneView.h"
#include "Webpane.h"

#include "platform/MessageMap.h"
#include "platform/Trace.h"
#include "platform/WindowHandle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class BrowserFixture : public ::testing::Test {
protected:
    struct Received {
        platform::WindowMessage message;
        qint64 atMs;
    };

    void SetUp() override
    {
        m_clock.start();
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(800, 600);
        auto* map = new platform::MessageMap(m_parent.get());
        // atMs lets tests compare when messages arrived.
        map->onAny([this](const platform::WindowMessage& m) { m_received.push_back({m, m_clock.elapsed()}); });
        m_parentHandle = platform::WindowHandle::of(m_parent.get());
        platform::Trace::setEnabled(true);
        platform::Trace::setSink([this](const std::string& line) { m_traces += line; });
    }

    void TearDown() override
    {
        // Frames whose widget is already gone yield null and are skipped.
        for (platform::WindowHandle frame : m_frames)
            if (QWidget* w = frame.widget())
                w->close();
        // Five rounds, so deletions queued by closing, and events they post in turn, finish before
        // the parent goes.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        platform::Trace::setSink({});
        platform::Trace::setEnabled(false);
        m_parent.reset();
    }

    // A new frame, placed by mode (6: invisible; 5: at place), its caller the parent window.
    platform::WindowHandle makeFrame(int mode = 6, WebpaneRect place = {})
    {
        CWebpane_PARAMETERS rec;
        rec.pParentWnd = m_parentHandle;
        rec.nWindowMode = mode;
        rec.rcWindow = place;
        // Each frame expects the create export to return 1, and then builds browser 1.
        EXPECT_EQ(Webpane_CreateBrowser(), 1);
        const platform::WindowHandle frame = Webpane_InitFrameWnd(1, {}, &rec);
        EXPECT_FALSE(frame.isNull());
        m_frames.push_back(frame);
        return frame;
    }

    static CWebpaneFrame* frameOf(platform::WindowHandle frame) { return frame.as<CWebpaneFrame>(); }

    CWebpane_PARAMETERS record(const std::string& url = {}) const
    {
        CWebpane_PARAMETERS rec;
        rec.pParentWnd = m_parentHandle;
        // snprintf truncates a URL longer than chURL and always terminates it with NUL.
        std::snprintf(rec.chURL, sizeof rec.chURL, "%s", url.c_str());
        return rec;
    }

    template <typename Cond>
    static bool waitFor(Cond cond, int ms = 15000)
    {
        QElapsedTimer timer;
        timer.start();
        // cond is checked once more after the loop, so a condition that becomes true right at the
        // deadline still counts.
        while (!cond() && timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return cond();
    }

    static void settle(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Whether a trace line (after its source position) is exactly text.
    bool traced(const std::string& text) const
    {
        std::size_t at = 0;
        // Matches when the characters right after a "): " separator start with text.
        while ((at = m_traces.find("): ", at)) != std::string::npos) {
            at += 3;
            if (m_traces.compare(at, text.size(), text) == 0)
                return true;
        }
        return false;
    }

    int count(unsigned number) const
    {
        int n = 0;
        for (const Received& r : m_received)
            n += r.message.message == number ? 1 : 0;
        return n;
    }

    // The pointer goes into m_received and is valid only until the vector next grows.
    const Received* first(unsigned number) const
    {
        for (const Received& r : m_received)
            if (r.message.message == number)
                return &r;
        return nullptr;
    }

    std::unique_ptr<QWidget> m_parent;
    platform::WindowHandle m_parentHandle;
    std::vector<platform::WindowHandle> m_frames;
    std::vector<Received> m_received;
    std::string m_traces;
    QElapsedTimer m_clock;
};
