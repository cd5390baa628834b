/*
 * Checks that Settings values outlive the object that wrote them, and that the recent-file list
 * keeps a bounded, newest-first order.
 */
#include "platform/Settings.h"

#include <gtest/gtest.h>

using platform::Settings;

namespace {

TEST(Settings, KeepsValuesAndFallsBack)
{
    Settings settings;
    EXPECT_EQ(settings.getInt("Settings", "Missing", 7), 7);
    settings.setInt("Settings", "Zoom", 3);
    settings.setString("Settings", "Profil", "Anlage Süd");
    // A second object reads back the values, so they are stored beyond the first object.
    Settings again;
    EXPECT_EQ(again.getInt("Settings", "Zoom", 0), 3);
    EXPECT_EQ(again.getString("Settings", "Profil"), "Anlage Süd");
}

TEST(Settings, RecentFilesKeepFourNewestFirstWithoutDuplicates)
{
    Settings settings("Recent test");
    for (const char* p : {"/a.xmk", "/b.xmk", "/c.xmk", "/d.xmk", "/e.xmk", "/c.xmk"})
        settings.addRecentFile(p);
    // Adding c again moves it to the front, and a, the oldest, drops out past four: c, e, d, b.
    EXPECT_EQ(settings.recentFiles(), (std::vector<std::string>{"/c.xmk", "/e.xmk", "/d.xmk", "/b.xmk"}));
    settings.removeRecentFile("/e.xmk");
    EXPECT_EQ(settings.recentFiles(), (std::vector<std::string>{"/c.xmk", "/d.xmk", "/b.xmk"}));
}

} // namespace
