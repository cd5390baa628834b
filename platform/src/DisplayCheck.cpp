/*
 * Works out why Qt cannot open a display and reports it as one German sentence. missingDisplay
 * answers before Qt starts, from the command line and the environment alone. failedPlatform names
 * the likely cause after Qt has already failed. FatalGuard installs a message handler for its
 * lifetime and keeps its state in the one global gGuard. A fatal message mentioning "platform
 * plugin" is reported through tell and ends the process with the given code, notes of "qt.qpa"
 * categories are held back, and all other messages go to the handler installed before; the
 * destructor restores that handler and replays the held notes to it.
 */
#include "platform/DisplayCheck.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace platform {

namespace {

// The value of one of Qt's options ("-platform x" or "--platform x"); empty when not given.
std::string optionValue(const std::vector<std::string>& arguments, const std::string& name)
{
    // The loop stops one short of the end, so a trailing "-platform" without a value counts as not
    // given: {"app", "-platform"} gives an empty string.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "-" + name || arguments[i] == "--" + name)
            return arguments[i + 1];
    }
    return std::string();
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable and one set to the empty string both come back empty, so callers treat
    // them alike.
    return value != nullptr ? std::string(value) : std::string();
}

// The platform Qt is told to take: "-platform" before QT_QPA_PLATFORM, as Qt reads them.
std::string chosenPlatform(const std::vector<std::string>& arguments)
{
    const std::string option = optionValue(arguments, "platform");
    return option.empty() ? environment("QT_QPA_PLATFORM") : option;
}

std::string xDisplay(const std::vector<std::string>& arguments)
{
    const std::string option = optionValue(arguments, "display");
    return option.empty() ? environment("DISPLAY") : option;
}

// Lives on the heap from the guard's constructor to its destructor; previous is the handler Qt had
// before the guard.
struct GuardState {
    std::vector<std::string> arguments;
    std::function<void(const std::string&)> tell;
    int exitCode = 0;
    QtMessageHandler previous = nullptr;
    struct Note {
        QtMsgType type;
        std::string category;
        QString text;
    };
    std::vector<Note> held; // Qt's notes on the platform plugins
};

GuardState* gGuard = nullptr;

// Without an earlier handler, the message is formatted with Qt's own log pattern and written to
// stderr.
void passOn(QtMessageHandler handler, QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (handler != nullptr) {
        handler(type, context, text);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

void guardHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // _Exit skips atexit handlers and static destructors, so stderr is flushed by hand first. Held
    // qpa notes are dropped on this path and reach nobody.
    if (type == QtFatalMsg && text.contains("platform plugin")) {
        gGuard->tell(DisplayCheck::failedPlatform(gGuard->arguments));
        std::fflush(stderr);
        std::_Exit(gGuard->exitCode);
    }
    const char* category = context.category != nullptr ? context.category : "";
    // rfind with position 0 is a prefix test, so "qt.qpa.xcb" is held while "qt.core" passes on at
    // once.
    if (type != QtFatalMsg && std::string(category).rfind("qt.qpa", 0) == 0) {
        gGuard->held.push_back({type, category, text});
        return;
    }
    passOn(gGuard->previous, type, context, text);
}

} // namespace

std::string DisplayCheck::missingDisplay(const std::vector<std::string>& arguments)
{
    // Any one of the three is enough; nothing here checks that the display can actually be
    // reached.
    if (!chosenPlatform(arguments).empty() || !xDisplay(arguments).empty() || !environment("WAYLAND_DISPLAY").empty())
        return std::string();
    return "Weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt, und keine Qt-Plattform ist gewählt "
           "(-platform oder QT_QPA_PLATFORM)";
}

std::string DisplayCheck::failedPlatform(const std::vector<std::string>& arguments)
{
    const std::string platform = chosenPlatform(arguments);
    const std::string display = xDisplay(arguments);
    const std::string wayland = environment("WAYLAND_DISPLAY");
    // A chosen platform may carry options ("xcb:...") or name fallbacks ("wayland;xcb").
    if (!platform.empty() && platform.rfind("xcb", 0) != 0 && platform.rfind("wayland", 0) != 0)
        return "Die Qt-Plattform \"" + platform + "\" lässt sich nicht starten";
    // For example, with no platform, no DISPLAY and WAYLAND_DISPLAY "wayland-0", the Wayland
    // sentence naming "wayland-0" is chosen. Platform "xcb" with DISPLAY ":1" falls through to the
    // DISPLAY sentence.
    if (platform.rfind("wayland", 0) == 0 || (platform.empty() && display.empty() && !wayland.empty()))
        return wayland.empty() ? "WAYLAND_DISPLAY ist nicht gesetzt"
                               : "Die Wayland-Anzeige \"" + wayland + "\" ist nicht erreichbar";
    return display.empty() ? "DISPLAY ist nicht gesetzt" : "Die Anzeige \"" + display + "\" (DISPLAY) ist nicht erreichbar";
}

DisplayCheck::FatalGuard::FatalGuard(const std::vector<std::string>& arguments,
                                     std::function<void(const std::string&)> tell, int exitCode)
{
    // gGuard is set before the handler goes in, so guardHandler always finds its state.
    gGuard = new GuardState{arguments, std::move(tell), exitCode, nullptr, {}};
    gGuard->previous = qInstallMessageHandler(guardHandler);
}

DisplayCheck::FatalGuard::~FatalGuard()
{
    qInstallMessageHandler(gGuard->previous);
    // The notes are sent straight to the earlier handler, which is already reinstalled, so none of
    // them is held again.
    GuardState* state = std::exchange(gGuard, nullptr);
    for (const GuardState::Note& note : state->held) {
        // Only the category survives the holding; file, line and function are empty in the
        // replayed context.
        const QMessageLogContext context(nullptr, 0, nullptr, note.category.c_str());
        passOn(state->previous, note.type, context, note.text);
    }
    delete state;
}

} // namespace platform
