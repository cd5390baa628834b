// Qt's own options skipped from a command line that is checked before the application exists.
#include "platform/QtArguments.h"

#include <gtest/gtest.h>

using Arguments = std::vector<std::string>;

TEST(QtArguments, SkipsQtsOptionsWithTheirValuesAndKeepsEverythingElse)
{
    const struct {
        Arguments given;
        Arguments left;
    } cases[] = {
        {{}, {}},
        {{"Anlage.xmk"}, {"Anlage.xmk"}},
        {{"-platform", "offscreen", "Anlage.xmk"}, {"Anlage.xmk"}},
        {{"--platform", "offscreen", "--daily-mode", "A.xmk"}, {"--daily-mode", "A.xmk"}},
        {{"-style", "Fusion", "-style=Windows", "--stylesheet=a.qss", "-reverse"}, {}},
        {{"-qwindowgeometry", "800x600", "-qwindowtitle", "Anlage", "-display", ":1", "B.xmk"}, {"B.xmk"}},
        // A value that looks like an option or a file is still the option's value.
        {{"-platform", "--bogus", "-x"}, {"-x"}},
        {{"-qwindowtitle", "A.xmk", "B.xmk"}, {"B.xmk"}},
        // An option Qt does not know, an empty argument and a lone dash stay for the program.
        {{"--bogus", "", "-", "-platformx"}, {"--bogus", "", "-", "-platformx"}},
        // The last option without its value takes nothing more.
        {{"A.xmk", "-platform"}, {"A.xmk"}},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& argument : c.given)
            line += "[" + argument + "]";
        SCOPED_TRACE(line);
        EXPECT_EQ(platform::QtArguments::withoutQtOptions(c.given), c.left);
    }
}
