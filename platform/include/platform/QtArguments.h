#pragma once
// Qt's own command-line options (-platform, -style, -qwindowgeometry, ...), which a
// QApplication takes out of the command line. A program that checks its command line before it
// makes its application (that needs a screen, and without one Qt aborts the process) skips them
// with this, so that they still work as Qt documents them.

#include <string>
#include <vector>

namespace platform {

class QtArguments {
public:
    // The arguments without Qt's options and the values they take. Like Qt, it accepts each
    // option with one or two leading dashes; "-style=Fusion" and "-stylesheet=file" are one
    // argument. Options Qt knows only on X11 (-display, -geometry, ...) are skipped too.
    static std::vector<std::string> withoutQtOptions(const std::vector<std::string>& arguments);
};

} // namespace platform
