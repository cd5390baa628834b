// The command lines of the built programs "sonnwacht" and "sonnwacht-testdata", run as a user
// runs them: "--help" prints the usage and exits 0, a line they do not understand is refused
// with exit 2 before anything is written, with a screen and without one, a start without a
// usable display is refused in German with exit 2 as well, and the generator keeps
// day files that stand there already unless told "--force", naming a failure's file and reason
// once.
#include "EndsWithStarter.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct ProgramEnd {
    bool finished = false;
    int exitCode = -1;
    std::string out;
    std::string err;
};

// None: no display and no platform named; Qt would take X11, and a program that made its
// application would be aborted by Qt. Unreachable: DISPLAY names an X display no server serves.
// Wayland: a Wayland session as it looks from outside (WAYLAND_DISPLAY without DISPLAY), whose
// compositor does not answer.
enum class Screen { Offscreen, None, Unreachable, Wayland };

// A Wayland display no compositor serves.
const char* const kUnreachableWayland = "wayland-sonnwacht-test";

// The first X display from :99 on without a server's socket.
QString unreachableDisplay()
{
    int number = 99;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
        ++number;
    return ":" + QString::number(number);
}

ProgramEnd run(const char* program, const QStringList& arguments, const QString& workingFolder,
               Screen screen = Screen::Offscreen)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (screen != Screen::Offscreen) {
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(name);
        if (screen == Screen::Unreachable)
            env.insert("DISPLAY", unreachableDisplay());
        if (screen == Screen::Wayland)
            env.insert("WAYLAND_DISPLAY", kUnreachableWayland);
    } else {
        env.insert("QT_QPA_PLATFORM", "offscreen");
    }
    if (!env.contains("LSAN_OPTIONS"))
        env.insert("LSAN_OPTIONS", QString("suppressions=%1/tests/support/lsan.supp").arg(SW_SOURCE_DIR));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workingFolder);
    endWithStarter(process);
    process.start(program, arguments);
    ProgramEnd end;
    end.finished = process.waitForStarted(30000) && process.waitForFinished(90000);
    if (!end.finished) {
        process.kill();
        process.waitForFinished(10000);
        return end;
    }
    end.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    end.out = process.readAllStandardOutput().toStdString();
    end.err = process.readAllStandardError().toStdString();
    return end;
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

int entriesIn(const std::string& folder)
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        (void)entry;
        ++count;
    }
    return count;
}

} // namespace

// One row per screen the program may meet: each runs some twenty programs, which under the
// sanitizers on a busy machine takes a minute for all screens together.
class CommandLineOnScreen : public ::testing::TestWithParam<Screen> {};

TEST_P(CommandLineOnScreen, HelpAndRefusedLines)
{
    const Screen screen = GetParam();
    const char* const sonnwacht = SW_PROGRAM;
    const char* const testdata = SW_TESTDATA_TOOL;
    const struct {
        const char* program;
        QStringList arguments;
        int exitCode;
        const char* out; // the start of standard output
        const char* err; // a part of standard error ("" for none at all)
        bool startsTheWindow = false; // run without a usable screen only: there it is refused
    } cases[] = {
        {sonnwacht, {"--help"}, 0, "Aufruf: sonnwacht [--daily-mode] [<Projektdatei>]\n", ""},
        {sonnwacht, {"-h"}, 0, "Aufruf: sonnwacht ", ""},
        {sonnwacht, {"Anlage.xmk", "--help"}, 0, "Aufruf: sonnwacht ", ""},
        {sonnwacht, {"-platform", "offscreen", "--help"}, 0, "Aufruf: sonnwacht ", ""},
        {sonnwacht, {"--hilfe"}, 2, "", "sonnwacht: unbekannte Option \"--hilfe\"\nAufruf: sonnwacht "},
        {sonnwacht, {"--bogus"}, 2, "", "sonnwacht: unbekannte Option \"--bogus\"\nAufruf: sonnwacht "},
        {sonnwacht, {""}, 2, "", "sonnwacht: leeres Argument\nAufruf: sonnwacht "},
        {sonnwacht, {"Anlage.xmk", ""}, 2, "", "sonnwacht: leeres Argument\n"},
        {sonnwacht, {"--daily-mode", "-x"}, 2, "", "unbekannte Option \"-x\""},
        {sonnwacht, {"A.xmk", "B.xmk"}, 2, "", "mehr als ein Argument: \"A.xmk\" und \"B.xmk\""},
        {sonnwacht, {"--daily-mode"}, 2, "", "sonnwacht: --daily-mode ohne Projektdatei\nAufruf: sonnwacht "},
        // Qt's own options are no project file, and they do not hide a fault of the rest.
        {sonnwacht, {"-platform", "offscreen", "--bogus"}, 2, "", "unbekannte Option \"--bogus\""},
        {sonnwacht, {"-style", "Fusion", "A.xmk", "B.xmk"}, 2, "", "mehr als ein Argument: \"A.xmk\" und \"B.xmk\""},
        {sonnwacht, {"-qwindowtitle", "Anlage", "--daily-mode"}, 2, "", "--daily-mode ohne Projektdatei"},
        {testdata, {"--help"}, 0, "Aufruf: sonnwacht-testdata [--force] <Ordner>\n", ""},
        {testdata, {}, 2, "", "sonnwacht-testdata: kein Ordner angegeben\nAufruf: sonnwacht-testdata "},
        {testdata, {""}, 2, "", "sonnwacht-testdata: leeres Argument\nAufruf: "},
        {testdata, {"--forse", "Testdaten"}, 2, "", "unbekannte Option \"--forse\""},
        {testdata, {"Testdaten", "Mehr"}, 2, "", "mehr als ein Argument"},
        // A line that would open the window: without a display it is told in German, exit 2,
        // as a wrong line is (Qt itself would end the process with a core dump).
        {sonnwacht, {}, 2, "", "sonnwacht: keine Anzeige: ", true},
        {sonnwacht, {"Anlage.xmk"}, 2, "", "sonnwacht: keine Anzeige: ", true},
        {sonnwacht, {"--daily-mode", "Anlage.xmk"}, 2, "", "sonnwacht: keine Anzeige: ", true},
    };
    const std::string unreachable = unreachableDisplay().toStdString();
    const std::string wayland = kUnreachableWayland;
    for (const auto& c : cases) {
        if (c.startsTheWindow ? screen == Screen::Offscreen : screen == Screen::Wayland)
            continue;
        SCOPED_TRACE(std::string(c.program) + " " + c.arguments.join(' ').toStdString()
                     + (screen == Screen::None          ? " (ohne Bildschirm)"
                        : screen == Screen::Unreachable ? " (DISPLAY=" + unreachable + " ohne Server)"
                        : screen == Screen::Wayland     ? " (WAYLAND_DISPLAY=" + wayland + " ohne Compositor)"
                                                        : " (offscreen)"));
        QTemporaryDir working;
        const ProgramEnd end = run(c.program, c.arguments, working.path(), screen);
        ASSERT_TRUE(end.finished);
        EXPECT_EQ(end.exitCode, c.exitCode) << end.err;
        EXPECT_EQ(end.out.rfind(c.out, 0), 0u) << end.out;
        if (*c.err == '\0')
            EXPECT_EQ(end.err, "");
        else
            EXPECT_NE(end.err.find(c.err), std::string::npos) << end.err;
        if (c.startsTheWindow) {
            // Why, in German only: no line of Qt's own. A Wayland session is no missing
            // display: Qt is given its try.
            const std::string why = screen == Screen::None ? "Weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt"
                : screen == Screen::Wayland ? "Die Wayland-Anzeige \"" + wayland + "\" ist nicht erreichbar."
                                            : "Die Anzeige \"" + unreachable + "\" (DISPLAY) ist nicht erreichbar.";
            EXPECT_EQ(end.err.rfind(std::string("sonnwacht: keine Anzeige: ") + why, 0), 0u) << end.err;
            EXPECT_EQ(end.err.find("qt.qpa"), std::string::npos) << end.err;
            EXPECT_EQ(end.err.find("Reinstalling"), std::string::npos) << end.err;
        }
        // Nothing is written where the program was started: no "./--help", no day files.
        EXPECT_EQ(entriesIn(working.path().toStdString()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, CommandLineOnScreen,
    ::testing::Values(Screen::None, Screen::Unreachable, Screen::Wayland, Screen::Offscreen),
    [](const ::testing::TestParamInfo<Screen>& info) {
        switch (info.param) {
        case Screen::None: return std::string("WithoutAScreen");
        case Screen::Unreachable: return std::string("DisplayWithoutServer");
        case Screen::Wayland: return std::string("WaylandWithoutCompositor");
        default: return std::string("Offscreen");
        }
    });

// The generator never waits on a box, with or without a screen: it says "Fertig!" on stdout
// and exits 0.
TEST(CommandLine, TheGeneratorOverwritesDayFilesOnlyWithForce)
{
    QTemporaryDir folder;
    const std::string target = folder.path().toStdString() + "/Testdaten";
    const QString targetArgument = QString::fromStdString(target);
    const ProgramEnd first = run(SW_TESTDATA_TOOL, {targetArgument}, folder.path(), Screen::None);
    ASSERT_TRUE(first.finished) << "the tool did not end by itself";
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "Fertig!\n");
    ASSERT_EQ(entriesIn(target), 40);
    EXPECT_TRUE(fs::exists(target + "/int_kwr_051201.txt"));
    EXPECT_TRUE(fs::exists(target + "/int_kwr_060109.txt"));
    const std::string changed = target + "/int_kwr_051215.txt";
    std::ofstream(changed, std::ios::binary | std::ios::trunc) << "geaendert";

    const ProgramEnd again = run(SW_TESTDATA_TOOL, {targetArgument}, folder.path());
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(occurrences(again.err, target + "/int_kwr_051201.txt"), 1u) << again.err;
    EXPECT_NE(again.err.find("--force"), std::string::npos) << again.err;
    EXPECT_EQ(readFile(changed), "geaendert");

    const ProgramEnd forced = run(SW_TESTDATA_TOOL, {"--force", targetArgument}, folder.path());
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(forced.out, "Fertig!\n");
    EXPECT_EQ(readFile(changed).rfind("[info]\r\n", 0), 0u);
    EXPECT_EQ(entriesIn(target), 40);
}

// One failure, one message: the file and why, and the run ends there.
TEST(CommandLine, AFailureNamesTheFileAndTheReasonOnce)
{
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    const struct {
        const char* name;
        std::string target;
        std::function<void(const std::string&)> prepare;
        const char* failedFile;
        const char* reason;
        int written;
    } cases[] = {
        {"a folder whose parent is missing", root + "/fehlt/Testdaten", [](const std::string&) {},
         "int_kwr_051201.txt", "Der Ordner kann nicht angelegt werden: ", 0},
        {"a read-only day file", root + "/Schreibschutz",
         [](const std::string& target) {
             fs::create_directory(target);
             std::ofstream(target + "/int_kwr_051203.txt") << "alt";
             ::chmod((target + "/int_kwr_051203.txt").c_str(), 0444);
         },
         "int_kwr_051203.txt", "Die Datei ist schreibgeschützt.", 3},
        {"a folder where a day file belongs", root + "/Ordner",
         [](const std::string& target) { fs::create_directories(target + "/int_kwr_051202.txt"); },
         "int_kwr_051202.txt", "Dort steht ein Ordner.", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(c.target);
        const ProgramEnd end =
            run(SW_TESTDATA_TOOL, {"--force", QString::fromStdString(c.target)}, folder.path(), Screen::None);
        ASSERT_TRUE(end.finished);
        EXPECT_EQ(end.exitCode, 1);
        EXPECT_EQ(end.out, "");
        const std::string message =
            "Fehler beim Öffnen der Datei!\n\n" + c.target + "/" + c.failedFile + "\n\n" + c.reason;
        EXPECT_EQ(end.err.rfind(message, 0), 0u) << end.err;
        EXPECT_EQ(occurrences(end.err, "Fehler beim Öffnen der Datei!"), 1u) << end.err;
        if (fs::is_directory(c.target)) {
            EXPECT_EQ(entriesIn(c.target), c.written);
        }
    }
}
