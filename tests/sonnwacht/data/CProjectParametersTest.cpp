/*
 * Tests the project record CProjectParameters and the shared SonnwachtContext: the defaults of a
 * fresh record, how SetPaths derives the file name, the project and program paths and the chart
 * count, Copy, and the project name check. They also cover the context's "today" snapshot, data
 * folder normalisation, the refusal to delete the data or projects folder, and which project paths
 * count as usable. The clock, the data folder and the context's project are static state shared by
 * every test. So each test that fixes or sets one of them clears or resets it before it ends, so
 * that later tests start from the defaults.
 */
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/DataLimits.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "CKel_Standard1.h"

#include "platform/Clock.h"
#include "platform/ScriptedMessageService.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

TEST(CProjectParameters, FreshRecordHasTheDefaults)
{
    // The constructor stamps its two dates from the clock, so the clock is fixed before the record
    // is made and released right after, before any other test can see the fixed time.
    platform::Clock::setFixed(platform::DateTime(2007, 5, 6, 7, 8, 9));
    const CProjectParameters record;
    platform::Clock::clearFixed();
    // The placeholder name holds its own quotation marks as part of the string.
    EXPECT_EQ(record.ProjectName, "\"N E U E R    P R O J E K T N A M E\"");
    EXPECT_EQ(record.ProjectFileName, "Projekt4711.xmk");
    // The address list is sized to MAX_WR_NUMBER up front, with "-1" in every slot, not grown as
    // inverters are added.
    ASSERT_EQ(record.WrAddresses.size(), static_cast<std::size_t>(MAX_WR_NUMBER));
    for (const std::string& address : record.WrAddresses)
        EXPECT_EQ(address, "-1");
    EXPECT_EQ(record.WrNumber, 1);
    EXPECT_EQ(record.RowsPerChart, 10);
    EXPECT_EQ(record.Intervall, 300);
    EXPECT_DOUBLE_EQ(record.Verguetung, 0.1);
    EXPECT_EQ(record.DateFirstTagesfiles, platform::DateTime(2007, 5, 6, 7, 8, 9));
    EXPECT_EQ(record.DatumLetzteZaehlerAnpassung, platform::DateTime(2007, 5, 6, 7, 8, 9));
    // The status URL is built from the logger's address plus the page path, so it follows whatever
    // IP_Sonnlog holds.
    EXPECT_EQ(record.SonnlogURL, record.IP_Sonnlog + "/html/viewWRStatus.html");
    EXPECT_FALSE(record.PermanentInternet);
}

TEST(CProjectParameters, SetPathsDerivesPathsAndChartPages)
{
    struct Case {
        int wrNumber;
        int rowsPerChart;
        bool result;
        int chartCount;
    };
    // ChartCount is WrNumber divided by RowsPerChart, rounded up: 15/10 gives 2, 21/10 gives 3,
    // 500/10 gives 50, and 0 inverters give 0 charts. RowsPerChart 0 makes SetPaths return false
    // and leave ChartCount as it was, but the paths below are still derived.
    const Case cases[] = {
        {15, 10, true, 2}, {20, 10, true, 2}, {21, 10, true, 3}, {0, 10, true, 0},
        {500, 10, true, 50}, {15, 0, false, 7}, // 7: the value the record had before
    };
    // The paths are built from the context's data folder: data folder + "/Projekte/" + name + "/"
    // for the project, and data folder + "/Programm/" for the program.
    SonnwachtContext::setDataFolder("/daten/Sonnwacht/Data");
    for (const Case& c : cases) {
        CProjectParameters record;
        record.ProjectName = "Dach Süd";
        record.WrNumber = c.wrNumber;
        record.RowsPerChart = c.rowsPerChart;
        record.ChartCount = 7;
        EXPECT_EQ(record.SetPaths(), c.result) << c.wrNumber << "/" << c.rowsPerChart;
        EXPECT_EQ(record.ChartCount, c.chartCount) << c.wrNumber << "/" << c.rowsPerChart;
        // The file name is the project name plus ".xmk", with the blank and the umlaut kept as
        // they are.
        EXPECT_EQ(record.ProjectFileName, "Dach Süd.xmk");
        EXPECT_EQ(record.ProjectPath, "/daten/Sonnwacht/Data/Projekte/Dach Süd/");
        EXPECT_EQ(record.ProgramPath, "/daten/Sonnwacht/Data/Programm/");
    }
}

TEST(CProjectParameters, CopyTakesEveryMemberAndTheWholeAddressList)
{
    CProjectParameters source;
    source.ProjectName = "Scheune";
    source.WrNumber = 3;
    source.ChartCount = 4;
    source.WrAddresses[499] = "77";
    source.MailSubject = "Betreff";
    source.DateFirstErtragfiles = platform::DateTime(2006, 1, 2);
    CProjectParameters destination;
    // The destination list is cut to three entries beforehand, so that an equal list afterwards,
    // entry 499 included, shows that Copy replaces the whole list rather than only its first
    // WrNumber entries.
    destination.WrAddresses.assign(3, "x");

    EXPECT_TRUE(CProjectParameters::Copy(&destination, &source));
    EXPECT_EQ(destination.WrAddresses, source.WrAddresses);
    EXPECT_EQ(destination.ProjectName, "Scheune");
    EXPECT_EQ(destination.WrNumber, 3);
    EXPECT_EQ(destination.ChartCount, 4);
    EXPECT_EQ(destination.MailSubject, "Betreff");
    EXPECT_EQ(destination.DateFirstErtragfiles, platform::DateTime(2006, 1, 2));
}

TEST(SonnwachtContext, TodayIsTakenFromTheClock)
{
    platform::Clock::setFixed(platform::DateTime(2006, 3, 31, 12, 0, 0));
    // takeToday takes a snapshot of the clock; today() returns that snapshot, not the current
    // time.
    SonnwachtContext::takeToday();
    platform::Clock::setFixed(platform::DateTime(2030, 1, 1));
    // Today stays the start time until it is taken again.
    EXPECT_EQ(SonnwachtContext::today(), platform::DateTime(2006, 3, 31, 12, 0, 0));
    SonnwachtContext::takeToday();
    EXPECT_EQ(SonnwachtContext::today(), platform::DateTime(2030, 1, 1));
    // Releases the fixed clock so later tests read the real time again.
    platform::Clock::clearFixed();
}

TEST(SonnwachtContext, DataFolderLosesItsTrailingSlash)
{
    SonnwachtContext::setDataFolder("/a/Data/");
    // dataFolder() hands back the folder without the slash, so every path built from it adds
    // exactly one "/".
    EXPECT_EQ(SonnwachtContext::dataFolder(), "/a/Data");
}

// The one name rule: blanks at both ends go, then a name that is no plain folder name, or only
// the placeholder a new name starts with, is refused.
TEST(CProjectParameters, ProjectNamesAreTrimmedAndThoseThatAreNoPlainFolderNameAreRefused)
{
    // Blanks and tabs at both ends are trimmed, while "..." passes and "." and ".." are refused.
    // Path separators and control characters anywhere in the name are refused. The placeholder is
    // refused with or without its quotation marks and surrounding blanks, while a mere part of it
    // such as "N E U E R" is accepted.
    const struct {
        const char* name;
        const char* accepted; // the name after the check; nullptr: refused
    } cases[] = {
        {"Dach Süd", "Dach Süd"}, {"a.b", "a.b"}, {"...", "..."}, {"Test ", "Test"}, {"  Dach Süd\t ", "Dach Süd"},
        {"N E U E R", "N E U E R"}, {"", nullptr}, {" ", nullptr}, {" \t  ", nullptr}, {".", nullptr},
        {"..", nullptr}, {" .. ", nullptr}, {"/", nullptr}, {"\\", nullptr}, {"../etc", nullptr}, {"a/b", nullptr},
        {"a\\b", nullptr}, {"a\tb", nullptr}, {"a\nb", nullptr}, {"a\x7f", nullptr}, {"a\xc2\x85" "b", nullptr},
        {"\"N E U E R    P R O J E K T N A M E\"", nullptr}, {" \"N E U E R    P R O J E K T N A M E\" ", nullptr},
        {"N E U E R    P R O J E K T N A M E", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = c.name;
        std::string refusal;
        // CheckProjectName trims the name in place and returns whether it is acceptable, writing
        // the reason into the refusal text when it is not.
        EXPECT_EQ(CProjectParameters::CheckProjectName(name, &refusal), c.accepted != nullptr);
        if (c.accepted) {
            EXPECT_EQ(name, c.accepted);
            EXPECT_TRUE(refusal.empty()) << refusal;
            // A name as it stands passes only when the check leaves it unchanged.
            EXPECT_EQ(CProjectParameters::IsProjectName(c.name), name == c.name);
        } else {
            // The refusal names the name once in quotation marks; the placeholder brings its own.
            const std::string typed = c.name;
            // Any name containing the placeholder gets the fixed placeholder message, whose
            // quotation marks come from the placeholder itself.
            if (typed.find("N E U E R    P R O J E K T N A M E") != std::string::npos)
                EXPECT_EQ(refusal, "Der Projektname \"N E U E R    P R O J E K T N A M E\" ist nur ein Platzhalter: "
                                   "Bitte geben Sie dem Projekt einen Namen.");
            else
                EXPECT_NE(refusal.find("Der Projektname \"" + typed + "\" ist "), std::string::npos) << refusal;
            EXPECT_FALSE(CProjectParameters::IsProjectName(c.name));
        }
    }
}

// An empty name made ProjectPath the "Projekte" folder itself, which deleting the project
// would then have wiped with every project in it.
TEST(CProjectParameters, SetPathsRefusesABadNameAndKeepsTheRecord)
{
    SonnwachtContext::setDataFolder("/daten/Sonnwacht/Data");
    // Each of these names is refused by the name check, so SetPaths must stop before touching any
    // field.
    for (const char* name : {"", ".", "..", "/", "\\", "a\x01"}) {
        // The guard collects the message boxes shown during one pass and is released at the end of
        // the pass.
        platform::ScriptedMessageService::Guard boxes;
        CProjectParameters record;
        record.ProjectName = name;
        record.ChartCount = 7;
        const std::string pathBefore = record.ProjectPath;
        EXPECT_FALSE(record.SetPaths()) << name;
        EXPECT_EQ(record.ProjectPath, pathBefore);
        EXPECT_EQ(record.ProjectFileName, "Projekt4711.xmk");
        // With the default WrNumber 1 and RowsPerChart 10, a derivation would have set ChartCount
        // to 1, so an unchanged 7 shows nothing was derived.
        EXPECT_EQ(record.ChartCount, 7);
        // Exactly one box is shown, and it quotes the refused name.
        ASSERT_EQ(boxes->count(), 1u) << name;
        EXPECT_NE(boxes->shown()[0].text.find(std::string("\"") + name + "\""), std::string::npos)
            << boxes->shown()[0].text;
    }
}

// The folder of all projects and the data folder itself are never deleted as a project.
TEST(SonnwachtContext, DataFolderAndProjectsFolderCannotBeDeleted)
{
    // The temporary folder and everything in it is removed when the test ends.
    QTemporaryDir folder;
    const std::string data = folder.path().toStdString() + "/Sonnwacht/Data";
    std::filesystem::create_directories(data + "/Projekte/Dach");
    SonnwachtContext::setDataFolder(data);
    // Each refused path is the data folder or the projects folder in another spelling, with or
    // without a trailing slash, or through "Dach/.." which leads back to Projekte. The data
    // folder's parent is refused too.
    for (const std::string& refused :
         {data, data + "/", data + "/Projekte", data + "/Projekte/", data + "/Projekte/Dach/..",
          folder.path().toStdString() + "/Sonnwacht"}) {
        platform::ScriptedMessageService::Guard boxes;
        // Each refusal returns false, shows one box and leaves the project folder in place.
        EXPECT_FALSE(CKel_Standard1::DeleteFolder(refused, true, true)) << refused;
        EXPECT_EQ(boxes->count(), 1u) << refused;
        EXPECT_TRUE(std::filesystem::is_directory(data + "/Projekte/Dach")) << refused;
    }
    platform::ScriptedMessageService::Guard boxes;
    // A real project folder inside Projekte is deleted, and the Projekte folder around it stays.
    EXPECT_TRUE(CKel_Standard1::DeleteFolder(data + "/Projekte/Dach/", true, true));
    EXPECT_TRUE(std::filesystem::is_directory(data + "/Projekte"));
    // Resets the shared data folder for the tests that follow.
    SonnwachtContext::setDataFolder("");
}

// A path is usable only when it lies strictly below an absolute data folder and ends in "/". It
// must also be free of "." and ".." segments and of doubled slashes. "/d/Database/..." shares the
// data folder's text but not its folder boundary, so it is refused.
TEST(SonnwachtContext, OnlyAProjectPathInsideTheDataFolderIsUsable)
{
    const struct {
        const char* data;
        const char* path;
        bool usable;
    } cases[] = {
        {"/d/Data", "/d/Data/Projekte/Dach/", true},
        {"/d/Data", "/d/Data/x/", true},
        {"/d/Data", "C:\\temp", false},
        {"/d/Data", "/d/Data/", false},
        {"/d/Data", "/d/Data", false},
        {"/d/Data", "/d/Data/Projekte/Dach", false},
        {"/d/Data", "/d/Database/Projekte/Dach/", false},
        {"/d/Data", "/d/Data/Projekte/../../etc/", false},
        {"/d/Data", "/d/Data/Projekte/./", false},
        {"/d/Data", "/d/Data//Projekte/", false},
        {"/d/Data", "Projekte/Dach/", false},
        {"", "/Projekte/Dach/", false},
        {"d/Data", "d/Data/Projekte/Dach/", false},
    };
    for (const auto& c : cases) {
        SonnwachtContext::setDataFolder(c.data);
        // project() returns the context's own record, so assigning to it changes what
        // projectPathIsUsable checks.
        SonnwachtContext::project().ProjectPath = c.path;
        EXPECT_EQ(SonnwachtContext::projectPathIsUsable(), c.usable) << c.data << " " << c.path;
    }
    // Puts a fresh record back so later tests see the default project.
    SonnwachtContext::project() = CProjectParameters();
    SonnwachtContext::setDataFolder("");
}
