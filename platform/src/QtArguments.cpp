/*
 * Removes Qt's own command-line options from an argument list and keeps the rest in order. An
 * option may be written with one dash or two. An option that takes a value drops the following
 * argument as well, and the "name=value" forms match by prefix.
 */
#include "platform/QtArguments.h"

#include <algorithm>
#include <iterator>

namespace platform {
namespace {

// Qt 6's options, as QGuiApplication, QApplication and the X11 platform read them.
const char* const kWithValue[] = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry", "-qwindowicon",
    "-qwindowtitle", "-session", "-style", "-stylesheet", "-display", "-geometry", "-title", "-icon",
    "-name", "-visual",
};
const char* const kFlags[] = {"-reverse", "-testability", "-widgetcount", "-sync", "-nograb", "-dograb"};
const char* const kJoined[] = {"-style=", "-stylesheet=", "-qmljsdebugger="};

bool isOneOf(const std::string& option, const char* const* first, const char* const* last)
{
    return std::any_of(first, last, [&](const char* name) { return option == name; });
}

bool startsWithOneOf(const std::string& option, const char* const* first, const char* const* last)
{
    return std::any_of(first, last, [&](const char* prefix) { return option.rfind(prefix, 0) == 0; });
}

} // namespace

std::vector<std::string> QtArguments::withoutQtOptions(const std::vector<std::string>& arguments)
{
    std::vector<std::string> left;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        // "--style" is treated as "-style".
        if (option.rfind("--", 0) == 0)
            option.erase(0, 1);
        // Example: {"prog", "-style", "fusion", "--sync", "x"} gives {"prog", "x"}.
        if (isOneOf(option, std::begin(kWithValue), std::end(kWithValue)))
            ++i; // its value goes with it
        else if (!isOneOf(option, std::begin(kFlags), std::end(kFlags))
                 && !startsWithOneOf(option, std::begin(kJoined), std::end(kJoined)))
            left.push_back(arguments[i]);
    }
    return left;
}

} // namespace platform
