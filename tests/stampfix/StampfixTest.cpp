// Stampfix in-process with a fixed clock, and the built program run in a temporary folder.
#include "Stampfix.h"

#include "EndsWithStarter.h"
#include "XmlDocument.h"

#include "platform/Clock.h"
#include "platform/ScriptedMessageService.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::DateTime;

namespace {

std::string readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<fehlt>");
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

ino_t inodeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

class StampfixFixture : public ::testing::Test {
protected:
    void TearDown() override { platform::Clock::clearFixed(); }

    // Copies a fixture to Config.xml of the temporary folder; its path.
    QString config(const char* fixture)
    {
        const QString path = dir.filePath("Config.xml");
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(QString(SW_TEST_DATA_DIR "/stampfix/") + fixture, path));
        return path;
    }

    QTemporaryDir dir;
    platform::ScriptedMessageService::Guard messages;
};

TEST(StampfixDate, DayAndMonthWithTwoDigits)
{
    const std::pair<DateTime, const char*> cases[] = {
        {DateTime(2004, 3, 5), "05.03.2004"},
        {DateTime(2010, 1, 1, 23, 59, 59), "01.01.2010"},
        {DateTime(2009, 12, 31), "31.12.2009"},
        {DateTime(2026, 10, 9), "09.10.2026"},
        {DateTime(999, 11, 10), "10.11.999"},
    };
    for (const auto& [date, text] : cases)
        EXPECT_EQ(Stampfix::FormatStandDate(date), text) << date.toIsoString();
}

TEST_F(StampfixFixture, EveryStandOfEveryRootElementGetsToday)
{
    for (const auto& [today, text] : {std::pair{DateTime(2010, 1, 1, 8, 0, 0), "01.01.2010"},
                                      std::pair{DateTime(2009, 12, 31, 23, 0, 0), "31.12.2009"}}) {
        const QString path = config("two_roots.xml");
        const std::string before = readAll(path);
        platform::Clock::setFixed(today);
        EXPECT_EQ(Stampfix::StampConfigDate(path.toStdString()), Stampfix::Result::Stamped);
        // Both Root_Elements, the nested one included; the "Stand" below "Teil" and the one
        // outside any Root_Element keep their text; the rest of the file keeps its bytes.
        std::string expected = replaced(before, "<Stand>01.01.2000</Stand>", std::string("<Stand>") + text + "</Stand>");
        expected = replaced(expected, "<Stand/>", std::string("<Stand>") + text + "</Stand>");
        EXPECT_EQ(readAll(path), expected);
    }
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(StampfixFixture, FileWithoutStandIsNotRewritten)
{
    const QString path = config("no_stand.xml");
    const std::string before = readAll(path);
    const ino_t inode = inodeOf(path);
    platform::Clock::setFixed(DateTime(2010, 1, 1));
    EXPECT_EQ(Stampfix::StampConfigDate(path.toStdString()), Stampfix::Result::NothingToStamp);
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(inodeOf(path), inode) << "an atomic rewrite would give the file a new inode";
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(StampfixFixture, MissingOrMalformedFileShowsTheParseError)
{
    const QString path = config("malformed.xml");
    const std::string before = readAll(path);
    EXPECT_EQ(Stampfix::StampConfigDate(path.toStdString()), Stampfix::Result::LoadFailed);
    EXPECT_EQ(readAll(path), before);
    const QString missing = dir.filePath("fehlt/Config.xml");
    EXPECT_EQ(Stampfix::StampConfigDate(missing.toStdString()), Stampfix::Result::LoadFailed);
    EXPECT_FALSE(QFile::exists(missing));

    const auto shown = messages->shown();
    ASSERT_EQ(shown.size(), 2u);
    for (const platform::ShownMessage& box : shown) {
        EXPECT_EQ(box.caption, "FEHLER");
        EXPECT_EQ(box.text.rfind("Fehler beim Oeffnen der XML-Datei!\n\nFehlerhafte Zeile; ", 0), 0u) << box.text;
    }
    EXPECT_NE(shown[0].text.find("Fehlerhafte Zeile; 5\n"), std::string::npos) << shown[0].text;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Config.xml"}) << "no scratch file left";
}

// A "Stand" whose content holds a "Root_Element" with a "Stand" of its own: writing the outer
// one takes the inner one with it, which is then no longer there to stamp.
TEST_F(StampfixFixture, AStandHoldingARootElementIsStampedAsAWhole)
{
    const QString path = config("stand_holds_root.xml");
    platform::Clock::setFixed(DateTime(2026, 12, 15));
    EXPECT_EQ(Stampfix::StampConfigDate(path.toStdString()), Stampfix::Result::Stamped);
    EXPECT_EQ(readAll(path), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root_Element>\r\n"
                             "  <Stand>15.12.2026</Stand>\r\n</Root_Element>\r\n");
    EXPECT_TRUE(messages->shown().empty());
}

// Line ends inside an instruction or the document type stay as they are, however often the
// file is stamped.
TEST_F(StampfixFixture, LineEndsInsideInstructionsAndDocumentTypeStay)
{
    for (const char* fixture : {"pi_crlf.xml", "doctype_crlf.xml"}) {
        const QString path = config(fixture);
        const std::string expected =
            replaced(readAll(path), "<Stand>01.01.2000</Stand>", "<Stand>02.01.2010</Stand>");
        for (int day = 1; day <= 2; ++day) {
            platform::Clock::setFixed(DateTime(2010, 1, day));
            EXPECT_EQ(Stampfix::StampConfigDate(path.toStdString()), Stampfix::Result::Stamped) << fixture;
        }
        EXPECT_EQ(readAll(path), expected) << fixture;
    }
    EXPECT_TRUE(messages->shown().empty());
}

// Declarations the parser reads differently from what the file says: stamping them would
// write a file that no longer loads, or cannot be written at all. Each ends with the file as
// it was.
TEST_F(StampfixFixture, ADeclarationThatCannotBeWrittenBackLeavesTheFileAlone)
{
    for (const char* fixture : {"broken_declaration.xml", "usascii_garbled.xml"}) {
        const QString path = config(fixture);
        const std::string before = readAll(path);
        platform::Clock::setFixed(DateTime(2010, 1, 1));
        const Stampfix::Result result = Stampfix::StampConfigDate(path.toStdString());
        EXPECT_TRUE(result == Stampfix::Result::LoadFailed || result == Stampfix::Result::SaveFailed) << fixture;
        EXPECT_EQ(readAll(path), before) << fixture;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Config.xml"}) << fixture;
    }
    const auto shown = messages->shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].text.find("Fehlerhafte Zeile; 1\n"), std::string::npos) << shown[0].text;
}

// A CR LF file whose first line break follows an instruction's target: the break is written as
// a blank (the instruction keeps its other line ends as they stand), and every save keeps the
// file's CR LF.
TEST_F(StampfixFixture, AnInstructionsTargetBreakDoesNotDecideTheLineEnds)
{
    const QString path = config("pi_target_linebreak.xml");
    const std::string expected = "<?p x\r\ny?>\r\n<Konfiguration>\r\n<Root_Element>\r\n<Stand>02.01.2010</Stand>\r\n"
                                 "</Root_Element>\r\n</Konfiguration>\r\n";
    for (int day = 1; day <= 2; ++day) {
        platform::Clock::setFixed(DateTime(2010, 1, day));
        EXPECT_EQ(Stampfix::StampConfigDate(path.toStdString()), Stampfix::Result::Stamped);
        EXPECT_EQ(readAll(path), replaced(expected, "02.01", std::string("0").append(std::to_string(day)).append(".01"))) << "stamp " << day;
    }
    EXPECT_TRUE(messages->shown().empty());
}

// Root_Elements nested n deep, each with its "Stand" first, as a fuzzer made them.
std::string nestedRootElements(int depth)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
    for (int k = 0; k < depth; ++k)
        text += "<Root_Element><Stand>01.01.2000</Stand>";
    for (int k = 0; k < depth; ++k)
        text += "</Root_Element>";
    return text + "\n";
}

// Every handle call on an element once walked up to the root to learn whether the element was
// still in the document: 20,000 nested Root_Elements took seconds. The steps up the tree are
// counted: they grow with the nesting, not with its square.
TEST_F(StampfixFixture, DeeplyNestedRootElementsAreStampedInStepsThatGrowLinearly)
{
    platform::Clock::setFixed(DateTime(2026, 12, 15));
    std::uint64_t steps[2] = {};
    const int depths[2] = {5000, 20000};
    for (int i = 0; i < 2; ++i) {
        const QString path = dir.filePath("Config.xml");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(nestedRootElements(depths[i])));
        file.close();
        const std::uint64_t before = XmlDocument::upwardStepsForTesting();
        EXPECT_EQ(Stampfix::StampConfigDate(path.toStdString()), Stampfix::Result::Stamped);
        steps[i] = XmlDocument::upwardStepsForTesting() - before;
        std::string expected = nestedRootElements(depths[i]);
        for (std::size_t at = 0; (at = expected.find("01.01.2000", at)) != std::string::npos;)
            expected.replace(at, 10, "15.12.2026");
        EXPECT_TRUE(readAll(path) == expected) << depths[i];
    }
    EXPECT_GT(steps[0], 0u);
    // Four times the nesting: about four times the steps (a walk to the root each time: 16).
    EXPECT_LE(steps[1], 5 * steps[0]) << steps[0] << " then " << steps[1];
    EXPECT_LE(steps[1], std::uint64_t(20) * depths[1]) << steps[1];
    EXPECT_TRUE(messages->shown().empty());
}

// The program itself, started in a folder as a user would.
class StampfixProgram : public StampfixFixture {
protected:
    struct Run {
        int exitCode = -1;
        std::string errors;
    };

    Run run(bool withDisplay = true)
    {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!withDisplay) {
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                environment.remove(name);
        }
        process.setProcessEnvironment(environment);
        endWithStarter(process);
        process.start(STAMPFIX_PATH, QStringList());
        EXPECT_TRUE(process.waitForFinished(60000)) << "stampfix did not end";
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardError().toStdString()};
    }
};

TEST_F(StampfixProgram, WritesTodayAndEnds)
{
    const QString path = config("two_roots.xml");
    const QDate before = QDate::currentDate();
    const Run result = run();
    const QDate after = QDate::currentDate();
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const std::string text = readAll(path);
    bool stamped = false;
    for (const QDate& day : {before, after}) {
        const std::string stand = Stampfix::FormatStandDate(DateTime::fromQDate(day));
        stamped = stamped || text.find("<Stand>" + stand + "</Stand>\r\n    <Teil>") != std::string::npos;
    }
    EXPECT_TRUE(stamped) << text;
}

TEST_F(StampfixProgram, MissingAndMalformedFileTellAndChangeNothing)
{
    // Without a display the box's caption and text go to standard error; the exit code says
    // that nothing was stamped.
    Run result = run(false);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errors.find("FEHLER: Fehler beim Oeffnen der XML-Datei!"), std::string::npos) << result.errors;
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    const QString path = config("malformed.xml");
    const std::string before = readAll(path);
    result = run(false);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errors.find("FEHLER: Fehler beim Oeffnen der XML-Datei!"), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find("Fehlerhafte Zeile; 5"), std::string::npos) << result.errors;
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Config.xml"});
}

// The exit code tells a script whether the file was stamped: 0 when it was, or when it holds no
// "Stand" to stamp; 1 after every failure, which leaves the file as it was.
TEST_F(StampfixProgram, EveryFailureEndsWithExitCodeOne)
{
    const struct {
        const char* fixture; // nullptr: no Config.xml at all
        int exitCode;
    } cases[] = {
        {"two_roots.xml", 0},
        {"no_stand.xml", 0},
        {nullptr, 1},
        {"malformed.xml", 1},
        {"broken_declaration.xml", 1},
        {"usascii_garbled.xml", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture ? c.fixture : "kein Config.xml");
        QFile::remove(dir.filePath("Config.xml"));
        const std::string before = c.fixture ? readAll(config(c.fixture)) : std::string("<fehlt>");
        const Run result = run(false);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.errors;
        if (c.exitCode != 0) {
            EXPECT_FALSE(result.errors.empty());
            EXPECT_EQ(readAll(dir.filePath("Config.xml")), before);
        }
    }
}

TEST_F(StampfixProgram, ReadOnlyConfigStaysAndFails)
{
    // No write bit for anyone: the platform never replaces such a file, not even for root.
    const QString path = config("two_roots.xml");
    const std::string before = readAll(path);
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const Run result = run();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errors.find("Config.xml"), std::string::npos) << result.errors;
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
    EXPECT_EQ(readAll(path), before);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Config.xml"});
}

} // namespace
