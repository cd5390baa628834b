// Leaks on purpose from the event loop, so that a test can see whether the suite's leak
// settings still report leaks in our own code that Qt calls: one from a timer callback, one
// from a handler of a posted window message. Exits 0; the leak checker then ends it with its
// own exit code when it reports.
#include "platform/MessageMap.h"
#include "platform/WindowHandle.h"
#include "platform/WindowMessage.h"

#include <QApplication>
#include <QTimer>

#include <cstring>

namespace {

// Written and then cleared, so that no pointer to the blocks is left anywhere.
char* volatile g_sink = nullptr;

void leakFromTimer()
{
    g_sink = new char[4096];
    std::memset(g_sink, 1, 4096);
    g_sink = nullptr;
}

void leakFromMessage()
{
    g_sink = new char[2048];
    std::memset(g_sink, 2, 2048);
    g_sink = nullptr;
}

constexpr unsigned kLeakMessage = 0x0400 + 77;

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QObject receiver;
    auto* map = new platform::MessageMap(&receiver);
    map->on(kLeakMessage, [](platform::WParam, platform::LParam) { leakFromMessage(); });
    QTimer::singleShot(0, [&receiver] {
        leakFromTimer();
        platform::postMessage(platform::WindowHandle::of(&receiver), kLeakMessage);
    });
    QTimer::singleShot(200, &app, &QApplication::quit);
    return app.exec();
}
