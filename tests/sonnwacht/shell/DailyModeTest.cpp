// The daily mode: the next-update text, the view's timer ticks (delivered by calling the
// handler), the wait dialog's choices, the follow-up after a daily update with the power-off
// seen by a fake logind on this program's private system bus, and the dialog's screenshot.
#include "DailyShellFixture.h"

#include "sonnwacht/shell/CSonnwachtView.h"
#include "sonnwacht/shell/CWaitDlg1.h"
#include "sonnwacht/shell/JobStatus.h"

#include "EventPump.h"
#include "Screenshot.h"
#include "FakeLogindProcess.h"
#include "PrivateBusEnvironment.h"
#include "QStringPrinter.h"
#include "sonnwacht/data/CErtragValues.h"

#include "platform/Clock.h"
#include "platform/WindowTimers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QTimer>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>

namespace {

// No test here may reach the machine's logind: every process of this program runs on a private
// system bus, and before that bus starts (or when it cannot) the bus is a path that does not exist.
const auto* const kPrivateBus = PrivateBusEnvironment::install();

std::string format(const platform::DateTime& date)
{
    std::string text;
    EXPECT_TRUE(CSonnwachtView::FormatNextUpdateTime(date, text));
    return text;
}

} // namespace

TEST(DailyModeText, NextUpdateTimeAsTheDialogShowsIt)
{
    EXPECT_EQ(format(platform::DateTime(2007, 3, 5, 22, 30)), "Mo. 05.03.2007 22:30 Uhr");
    EXPECT_EQ(format(platform::DateTime(2007, 3, 6, 22, 30)), "Di. 06.03.2007 22:30 Uhr");
    EXPECT_EQ(format(platform::DateTime(2007, 12, 16, 7, 5)), "So. 16.12.2007 7:5 Uhr");
}

class DailyModeTest : public DailyYieldTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kPrivateBus);
        DailyYieldTest::SetUp();
        servePage(4711);
        platform::Clock::setFixed(platform::DateTime(2007, 3, 5, 22, 0, 0));
        m_app->NextUpdateTime = platform::DateTime(2007, 3, 5, 22, 30, 0);
        m_app->DailyMode = true;
    }

    CSonnwachtView& view() { return *m_app->View; }
};

TEST_F(DailyModeTest, TicksBeforeTheTimeOnlyRenewTodayAndTheFirstAfterItStartsOneUpdate)
{
    CWaitDlg1 dialog;
    dialog.show();
    m_app->WaitDialog = &dialog;
    platform::WindowTimers::set(view().Handle(), CSonnwachtView::IDT_DAILY_UPDATE, CSonnwachtView::DailyUpdatePeriodMs);

    platform::Clock::setFixed(platform::DateTime(2007, 3, 5, 22, 29, 0));
    view().OnTimer(CSonnwachtView::IDT_DAILY_UPDATE);
    EXPECT_EQ(m_app->Today(), platform::DateTime(2007, 3, 5, 22, 29, 0));
    EXPECT_EQ(m_app->WaitDialog, &dialog);
    EXPECT_TRUE(m_dialup->dialled.empty());

    m_app->ShutdownAfterUpdate = false;
    m_app->DailyUpdate = false;
    platform::Clock::setFixed(platform::DateTime(2007, 3, 5, 22, 30, 0));
    view().OnTimer(CSonnwachtView::IDT_DAILY_UPDATE);
    EXPECT_EQ(m_app->WaitDialog, nullptr);
    EXPECT_FALSE(platform::WindowTimers::isRunning(view().Handle(), CSonnwachtView::IDT_DAILY_UPDATE));
    EXPECT_EQ(m_dialup->dialled, std::vector<std::string>{"Sonnlog"});
    ASSERT_TRUE(waitFor([this] { return !JobStatus::isBusy(); }));
    pump();
    EXPECT_FALSE(dialog.isVisible());
    // Without a choice the daily mode ends with the summary; the day was entered once.
    EXPECT_FALSE(m_app->DailyMode);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].rfind("Tagesertrag:", 0), 0u);
    CErtragValues values;
    ASSERT_TRUE(CErtragFile::Read(platform::DateTime(2007, 3, 5), &values));
    EXPECT_EQ(values.DayValues[0], 4711.0);
}

TEST_F(DailyModeTest, ADailyUpdateWaitsForTheNextDay)
{
    m_app->ShutdownAfterUpdate = false;
    m_app->DailyUpdate = true;
    std::string shownText;
    bool dailyEnabled = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = dynamic_cast<CWaitDlg1*>(QApplication::activeModalWidget())) {
            shownText = dialog->NextUpdateLabel()->text().toStdString();
            dailyEnabled = dialog->DailyBox()->isEnabled();
            dialog->reject();
        }
    });
    closer.start(20);
    platform::Clock::setFixed(platform::DateTime(2007, 3, 5, 22, 31, 0));
    view().OnTimer(CSonnwachtView::IDT_DAILY_UPDATE);
    ASSERT_TRUE(waitFor([&] { return !shownText.empty(); }));

    EXPECT_EQ(m_app->NextUpdateTime, platform::DateTime(2007, 3, 6, 22, 30, 0));
    EXPECT_EQ(shownText, "Nächste Aktualisierung: Di. 06.03.2007 22:30 Uhr");
    EXPECT_TRUE(dailyEnabled);
    EXPECT_TRUE(m_app->DailyMode);
    // No summary in the daily mode; Abbrechen stopped the timer.
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(platform::WindowTimers::isRunning(view().Handle(), CSonnwachtView::IDT_DAILY_UPDATE));
}

// The follow-up of a daily update with the shut-down chosen: only an update that entered the day
// closes the program and asks logind, once, to power off; a refusal still leaves the program
// closing; a failed update does neither.
struct ShutDownCase {
    const char* name;
    const char* logindMode;
    bool everyAddressOnThePage;
    bool closes;
    QStringList calls;
    std::vector<std::string> messages;
    const char* firstValue = nullptr; // the first inverter's text on the page, when not 4711
};

// Every file of the open project, by path.
static std::map<std::string, std::string> projectFiles()
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SonnwachtContext::project().ProjectPath)) {
        std::string bytes;
        if (entry.is_regular_file() && platform::TextFile::readBytes(entry.path().string(), bytes))
            files[entry.path().string()] = bytes;
    }
    return files;
}

void PrintTo(const ShutDownCase& c, std::ostream* os)
{
    *os << c.name;
}

class DailyModeShutDownTest : public DailyModeTest, public ::testing::WithParamInterface<ShutDownCase> {};

TEST_P(DailyModeShutDownTest, FollowsTheUpdate)
{
    const ShutDownCase& c = GetParam();
    PrivateSystemBus& bus = PrivateBusEnvironment::bus();
    ASSERT_TRUE(bus.isOurs()) << "refusing to run without the private system bus: " << bus.error().toStdString();
    FakeLogindProcess logind;
    ASSERT_TRUE(logind.start(c.logindMode)) << logind.error().toStdString();

    m_app->ShutdownAfterUpdate = true;
    if (!c.everyAddressOnThePage)
        SonnwachtContext::project().WrAddresses[3] = "99";
    if (c.firstValue)
        servePage(c.firstValue);
    const auto before = projectFiles();
    platform::Clock::setFixed(platform::DateTime(2007, 3, 5, 22, 30, 0));
    ASSERT_TRUE(bus.isOurs());
    view().OnTimer(CSonnwachtView::IDT_DAILY_UPDATE);
    ASSERT_TRUE(waitFor([&] { return c.closes ? !m_app->MainFrame->isVisible() : !messages().empty(); }));
    ASSERT_TRUE(waitFor([] { return !JobStatus::isBusy(); }));
    pump();

    EXPECT_EQ(m_app->MainFrame->isVisible(), !c.closes);
    EXPECT_EQ(messages(), c.messages);
    EXPECT_TRUE(m_app->DailyMode);
    ASSERT_TRUE(bus.isOurs());
    EXPECT_EQ(logind.calls(int(c.calls.size())), c.calls);
    // And nothing after it.
    EXPECT_EQ(logind.calls(1, 500), QStringList());
    if (!c.closes) {
        EXPECT_TRUE(projectFiles() == before) << "a failed update writes nothing";
    }
}

const QString kPowerOff = FakeLogindProcess::managerCall("PowerOff(false)");

INSTANTIATE_TEST_SUITE_P(Cases, DailyModeShutDownTest,
    ::testing::Values(
        ShutDownCase{"Updated", "", true, true, {kPowerOff}, {}},
        ShutDownCase{"UpdatedAndRefused", "deny", true, true, {kPowerOff}, {}},
        ShutDownCase{"AddressMissing", "", false, false, {}, {"Fehler beim Auslesen der Tageswerte!"}},
        // The demo plant has 5 kWp: at most 120,000 Wh a day.
        ShutDownCase{"ValueInfinite", "", true, false, {}, {"Fehler beim Auslesen der Tageswerte!"}, "1e999"},
        ShutDownCase{"ValueNegative", "", true, false, {}, {"Fehler beim Auslesen der Tageswerte!"}, "-5"},
        ShutDownCase{"ValueNaN", "", true, false, {}, {"Fehler beim Auslesen der Tageswerte!"}, "NaN"},
        ShutDownCase{"ValueAboveAFullDay", "", true, false, {}, {"Fehler beim Auslesen der Tageswerte!"}, "120000.5"},
        ShutDownCase{"ValueOfAFullDay", "", true, true, {kPowerOff}, {}, "120000"}),
    [](const ::testing::TestParamInfo<ShutDownCase>& info) { return std::string(info.param.name); });

// The first inverter's text on the logger page, read in the daily mode with the shut-down
// chosen, on a plant without installed power (no daily bound) and on one of 10 kWp (at most
// 240,000 Wh a day). A text is read as the C library reads a number, up to the first character
// that does not fit; a text in which no digit can be read is no value: the update fails with
// its message, nothing is written and the machine stays on.
struct ValueCase {
    const char* name;
    std::string text;
    const char* storedWithoutBound; // as the day-yield file holds it; null: the update fails
    const char* storedAt10kWp;
};

void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.name;
}

class DailyModeValueTest : public DailyModeTest,
                           public ::testing::WithParamInterface<std::tuple<ValueCase, double>> {};

TEST_P(DailyModeValueTest, OnlyATextWithANumberIsEnteredAndPowersOff)
{
    const auto& [c, kWp] = GetParam();
    const char* stored = kWp > 0 ? c.storedAt10kWp : c.storedWithoutBound;
    PrivateSystemBus& bus = PrivateBusEnvironment::bus();
    ASSERT_TRUE(bus.isOurs()) << "refusing to run without the private system bus: " << bus.error().toStdString();
    FakeLogindProcess logind;
    ASSERT_TRUE(logind.start("")) << logind.error().toStdString();

    SonnwachtContext::project().Leistung_PV_kWp = kWp;
    m_app->ShutdownAfterUpdate = true;
    servePage(c.text);
    const auto before = projectFiles();
    const platform::DateTime today(2007, 3, 5, 22, 30, 0);
    platform::Clock::setFixed(today);
    ASSERT_TRUE(bus.isOurs());
    view().OnTimer(CSonnwachtView::IDT_DAILY_UPDATE);
    ASSERT_TRUE(waitFor([&] { return stored ? !m_app->MainFrame->isVisible() : !messages().empty(); }));
    ASSERT_TRUE(waitFor([] { return !JobStatus::isBusy(); }));
    pump();

    if (stored) {
        EXPECT_TRUE(messages().empty());
        const std::string line = yekLine(today, 1);
        EXPECT_EQ(line.rfind(std::string("1: ") + stored + "; 2: 200.500; ", 0), 0u) << line;
        EXPECT_EQ(logind.calls(1), QStringList{kPowerOff});
    } else {
        EXPECT_EQ(messages(), std::vector<std::string>{"Fehler beim Auslesen der Tageswerte!"});
        EXPECT_TRUE(projectFiles() == before) << "a failed update writes nothing";
        EXPECT_TRUE(m_app->MainFrame->isVisible());
        EXPECT_EQ(logind.calls(1, 500), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DailyModeValueTest,
    ::testing::Combine(
        ::testing::Values(
            ValueCase{"UnitAfterTheNumber", "4711.0 Wh", "4711.000", "4711.000"},
            ValueCase{"DecimalComma", "12,5", "12.000", "12.000"},
            ValueCase{"MinusZero", "-0", "0.000", "0.000"},
            // A blank cell. (An empty text never stands at a value's place on a page: the browser
            // library counts only texts that are not empty. The reading rule's test has it.)
            ValueCase{"Blank", "&nbsp;", nullptr, nullptr},
            ValueCase{"ArabicIndicDigits", "\xD9\xA1\xD9\xA2", nullptr, nullptr},
            ValueCase{"FullwidthDigit", "\xEF\xBC\x95", nullptr, nullptr},
            ValueCase{"Dashes", "--", nullptr, nullptr},
            ValueCase{"Infinite", "1e999", nullptr, nullptr},
            ValueCase{"NotANumber", "nan", nullptr, nullptr},
            ValueCase{"Negative", "-5", nullptr, nullptr},
            ValueCase{"TenKWpForADay", "240000", "240000.000", "240000.000"},
            ValueCase{"AboveTenKWpForADay", "240000.5", "240000.500", nullptr}),
        ::testing::Values(0.0, 10.0)),
    [](const ::testing::TestParamInfo<std::tuple<ValueCase, double>>& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) > 0 ? "At10kWp" : "WithoutBound");
    });

TEST_F(DailyModeTest, TheShutDownChoiceDisablesTheDailyChoiceAndTheDialogIsLegible)
{
    m_app->ShutdownAfterUpdate = true;
    m_app->DailyUpdate = false;
    CWaitDlg1 dialog;
    dialog.show();
    pump();
    EXPECT_TRUE(dialog.ShutdownBox()->isChecked());
    EXPECT_FALSE(dialog.DailyBox()->isEnabled());
    EXPECT_EQ(dialog.NextUpdateLabel()->text().toStdString(), "Nächste Aktualisierung: Mo. 05.03.2007 22:30 Uhr");
    EXPECT_EQ(dialog.ShutdownBox()->text().toStdString(), "Rechner nach der Aktualisierung herunterfahren");

    EXPECT_TRUE(saveScreenshot(dialog.grab().toImage(), "sonnwacht_wait_dialog.png"));

    dialog.ShutdownBox()->click();
    EXPECT_FALSE(m_app->ShutdownAfterUpdate);
    EXPECT_TRUE(dialog.DailyBox()->isEnabled());
    dialog.DailyBox()->click();
    EXPECT_TRUE(m_app->DailyUpdate);
}
