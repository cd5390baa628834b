// "Aktueller Tagesertrag": the reading rule of the logger page, the summary, and the whole road
// through the fake dial-up service, the hidden data browser and a logger page served on 127.0.0.1.
#include "DailyShellFixture.h"

#include "DialupBackend.h"
#include "FakeDialupBackend.h"
#include "FakeNmcli.h"
#include "HttpTestServer.h"
#include "DataTestProject.h"
#include "JobCodes.h"
#include "JobRunner.h"
#include "JournaledDayEntry.h"
#include "ProjectJournal.h"
#include "Screenshot.h"

#include "EventPump.h"

#include "sonnwacht/shell/CDailyYieldUpdate.h"
#include "sonnwacht/shell/CMainFrame.h"
#include "sonnwacht/shell/CMeterAdjustCommands.h"
#include "sonnwacht/shell/CSonnwachtApp.h"
#include "sonnwacht/shell/CSonnwachtView.h"
#include "sonnwacht/shell/CommandIds.h"
#include "sonnwacht/shell/JobStatus.h"

#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CWrDataFile.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "platform/AtomicFileBatch.h"
#include "platform/Clock.h"
#include "platform/TextFile.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <vector>

namespace {

// The page as a list of texts: address lookups count from the address's first occurrence.
CDailyYieldUpdate::TextSource pageOf(const std::vector<std::string>& texts)
{
    return [texts](const std::string& address, int distance) -> std::string {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (texts[i] == address)
                return i + std::size_t(distance) < texts.size() ? texts[i + std::size_t(distance)] : std::string();
        }
        return std::string();
    };
}

struct ProjectGuard {
    ProjectGuard() : saved(SonnwachtContext::project()) {}
    ~ProjectGuard() { SonnwachtContext::project() = saved; }
    CProjectParameters saved;
};

} // namespace

TEST(DailyYieldReading, ValuesComeFromTheSecondToLastTextBeforeTheNextAddress)
{
    ProjectGuard guard;
    CProjectParameters& project = SonnwachtContext::project();
    project.WrNumber = 2;
    project.WrAddresses[0] = "1";
    project.WrAddresses[1] = "2";

    CErtragValues values;
    ASSERT_TRUE(CDailyYieldUpdate::ReadValues(pageOf({"1", "a", "b", "4711", "kWh", "2", "c", "815", ""}), values));
    EXPECT_EQ(values.DayValues[0], 4711.0);
    EXPECT_EQ(values.DayValues[1], 815.0);

    ASSERT_TRUE(CDailyYieldUpdate::ReadValues(pageOf({"1", "12,5", "kWh", "2", "7.25", ""}), values));
    EXPECT_EQ(values.DayValues[0], 12.0);
    EXPECT_EQ(values.DayValues[1], 7.25);

    // A text in which no digit can be read is no value, wherever it stands: the reading fails.
    // (The last inverter's value is the last text before the first empty one, so it is never
    // empty itself.)
    for (const char* text : {"", "--", "-", ".", "\xD9\xA1\xD9\xA2", "\xEF\xBC\x95", "nan", "inf"}) {
        EXPECT_FALSE(CDailyYieldUpdate::ReadValues(pageOf({"1", text, "kWh", "2", "7.25", ""}), values)) << text;
        if (*text) {
            EXPECT_FALSE(CDailyYieldUpdate::ReadValues(pageOf({"1", "5", "kWh", "2", text, ""}), values)) << text;
        }
    }

    // An address missing from the page: the reads run to the limit.
    project.WrAddresses[1] = "3";
    EXPECT_FALSE(CDailyYieldUpdate::ReadValues(pageOf({"1", "a", "4711", "kWh", "2", "815", ""}), values));

    // One inverter: the last text before the first empty one.
    project.WrNumber = 1;
    ASSERT_TRUE(CDailyYieldUpdate::ReadValues(pageOf({"x", "1", "a", "99", ""}), values));
    EXPECT_EQ(values.DayValues[0], 99.0);
}

TEST_F(DailyYieldTest, TheTextsOfTheLoggerPageBecomeTheDayValues)
{
    SonnwachtContext::project().WrNumber = 2;
    serveTexts({"1", "a", "b", "4711", "kWh", "2", "c", "815"});
    startUpdate();
    ASSERT_TRUE(waitFor([this] { return !messages().empty(); }));
    EXPECT_EQ(yekLine(platform::DateTime(2006, 1, 9), 1), "1: 4711.000; 2: 815.000; ");
    // The summary comes first (the charts then find day files of 23 inverters).
    EXPECT_EQ(messages().front(), "Tagesertrag:\n\nWechselrichter 1:\t4711,00 Wh\nWechselrichter 2:\t815,00 Wh\n"
                                  "\nGesamtertrag heute:\t\t5,53 KWh\n"
                                  "Gesamterlös heute:\t\t\t2,76 Euro\t\n"
                                  + messages().front().substr(messages().front().find("\nGesamtertrag aktueller Monat")));
}

// The example page of the README, word for word: a table row per inverter, an empty element last.
TEST_F(DailyYieldTest, TheReadmeExamplePageGivesItsTwoValues)
{
    SonnwachtContext::project().WrNumber = 2;
    m_server.route("/status.html", {200, "text/html; charset=utf-8",
                                    "<html><body>\n<table>\n"
                                    "<tr><td>WR</td><td>Leistung</td><td>Energie heute</td></tr>\n"
                                    "<tr><td>1</td><td>512 W</td><td>4711</td></tr>\n"
                                    "<tr><td>2</td><td>498 W</td><td>4650</td></tr>\n"
                                    "</table>\n<p></p>\n</body></html>\n"});
    startUpdate();
    ASSERT_TRUE(waitFor([this] { return !messages().empty(); }));
    EXPECT_EQ(yekLine(platform::DateTime(2006, 1, 9), 1), "1: 4711.000; 2: 4650.000; ");
}

TEST_F(DailyYieldTest, TheLoggerPageGivesTodaysYields)
{
    servePage(4711);
    m_app->DailyMode = true;
    startUpdate();
    EXPECT_FALSE(m_app->DailyMode);
    EXPECT_EQ(m_dialup->dialled, std::vector<std::string>{"Sonnlog"});
    // Meanwhile the job commands are disabled.
    m_app->MainFrame->UpdateCommandStates();
    EXPECT_FALSE(m_app->MainFrame->Action(cmd::ID_UPDATE_DAILYFILES)->isEnabled());
    EXPECT_FALSE(m_app->MainFrame->Action(cmd::ID_UPDATE_DAILYYIELD)->isEnabled());
    ASSERT_TRUE(waitFor([this] { return !messages().empty(); }));
    EXPECT_FALSE(JobStatus::isBusy());

    const platform::DateTime today(2006, 1, 9);
    CErtragValues values;
    ASSERT_TRUE(CErtragFile::Read(today, &values));
    EXPECT_EQ(values.DayValues[0], 4711.0);
    EXPECT_EQ(values.DayValues[1], 200.5);
    const std::string summary = messages().back();
    EXPECT_EQ(summary.rfind("Tagesertrag:\n\nWechselrichter 1:\t4711,00 Wh\nWechselrichter 2:\t200,50 Wh\n", 0), 0u) << summary;
    // 4711 Wh and 22 inverters of 100 * i + 0.5 Wh.
    EXPECT_NE(summary.find("\nGesamtertrag heute:\t\t32,22 KWh\n"), std::string::npos) << summary;
    EXPECT_TRUE(m_app->MainFrame->Action(cmd::ID_UPDATE_DAILYYIELD)->isEnabled());
    // Afterwards the logger's page is in the view and the user interface stays hidden.
    EXPECT_EQ(LayoutorDouble::instance().userInterfaceState, 0);
    CSonnwachtView& view = *m_app->View;
    EXPECT_EQ(view.CurrentPage(), SonnwachtContext::project().SonnlogURL);
    ASSERT_TRUE(waitFor([&] { return !view.isLoading() && view.toPlainText().contains("4711"); }));
    EXPECT_EQ(view.address().toString().toStdString(), SonnwachtContext::project().SonnlogURL);
}

TEST_F(DailyYieldTest, APageReadAfterMidnightBelongsToTheNewDay)
{
    servePage(815);
    const platform::DateTime yesterday(2006, 1, 9);
    std::string before;
    platform::TextFile::readBytes(CErtragFile::PathOf(yesterday), before);
    startUpdate();
    platform::Clock::setFixed(platform::DateTime(2006, 1, 10, 0, 5, 0));
    ASSERT_TRUE(waitFor([this] { return !messages().empty(); }));

    std::string after;
    platform::TextFile::readBytes(CErtragFile::PathOf(yesterday), after);
    EXPECT_TRUE(before == after);
    CErtragValues values;
    ASSERT_TRUE(CErtragFile::Read(platform::DateTime(2006, 1, 10), &values));
    EXPECT_EQ(values.DayValues[0], 815.0);
}

TEST_F(DailyYieldTest, AnAddressMissingFromThePageEntersNothing)
{
    servePage(4711);
    SonnwachtContext::project().WrAddresses[5] = "99";
    std::string before;
    platform::TextFile::readBytes(CErtragFile::PathOf(platform::DateTime(2006, 1, 9)), before);
    startUpdate();
    ASSERT_TRUE(waitFor([this] { return !messages().empty(); }));
    EXPECT_EQ(messages().back(), "Fehler beim Auslesen der Tageswerte!");
    std::string after;
    platform::TextFile::readBytes(CErtragFile::PathOf(platform::DateTime(2006, 1, 9)), after);
    EXPECT_TRUE(before == after);
    EXPECT_FALSE(JobStatus::isBusy());
    // The page as it was read is in the view, to compare it with the rules; the user interface
    // stays hidden.
    EXPECT_EQ(LayoutorDouble::instance().userInterfaceState, 0);
    CSonnwachtView& view = *m_app->View;
    EXPECT_EQ(view.CurrentPage(), SonnwachtContext::project().SonnlogURL);
    ASSERT_TRUE(waitFor([&] { return !view.isLoading() && view.toPlainText().contains("4711"); }));
}

// A logger page the page helper cannot read (gumbo aborts on it) and one above the network's
// bound, after a page that was read: the view shows why this page could not be read, never the
// page read before with its values; today's yield fails as for a missing value and enters
// nothing. The page came, so nothing speaks of a failed connection: no connection message, no
// dial-up dialog, no "nicht erreichbar".
TEST_F(DailyYieldTest, AnUnreadableOrTooLargeLoggerPageIsToldInTheViewAndEntersNothing)
{
    std::string cdata;
    ASSERT_TRUE(platform::TextFile::readBytes(std::string(SW_TEST_DATA_DIR) + "/webpane/cdata-in-table.htm", cdata));
    const struct {
        const char* what;
        std::string page;
        std::string shown;
        const char* screenshot;
    } cases[] = {
        {"unreadable", cdata,
         "Die Seite konnte nicht gelesen werden: das Leseprogramm ist abgestürzt (Signal 6). Die Seite selbst ist "
         "fehlerhaft; beheben kann das nur ihr Anbieter (bei der Seite des Datenloggers dessen Hersteller).",
         "sonnwacht_tagesertrag_seite_nicht_gelesen.png"},
        {"above the bound", "<html><body><p>" + std::string(5u << 20, 'x') + "</p></body></html>",
         "Die Seite konnte nicht gelesen werden: sie ist 5,0 MB groß, mehr als die Grenze von 4 MB für Seiten aus "
         "dem Netz.",
         "sonnwacht_tagesertrag_seite_zu_gross.png"},
    };
    int dialogs = 0;
    QTimer dialogWatch;
    QObject::connect(&dialogWatch, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++dialogs;
            dialog->reject();
        }
    });
    dialogWatch.start(20);
    CSonnwachtView& view = *m_app->View;
    const std::string path = CErtragFile::PathOf(platform::DateTime(2006, 1, 9));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // First a page that is read: its values are in the view.
        servePage(4711);
        (*m_messages)->clear();
        startUpdate();
        ASSERT_TRUE(waitFor([this] { return !messages().empty() && !JobStatus::isBusy(); }));
        ASSERT_TRUE(waitFor([&] { return !view.isLoading() && view.toPlainText().contains("4711"); }));
        const std::size_t dialled = m_dialup->dialled.size();

        m_server.route("/status.html", {200, "text/html", c.page});
        std::string before;
        platform::TextFile::readBytes(path, before);
        (*m_messages)->clear();
        startUpdate();
        ASSERT_TRUE(waitFor([this] { return !messages().empty() && !JobStatus::isBusy(); }));
        ASSERT_TRUE(waitFor([&] { return !view.isLoading() && !view.toPlainText().contains("4711"); }));
        pumpUntil([] { return false; }, 300);
        EXPECT_EQ(messages(), std::vector<std::string>{"Fehler beim Auslesen der Tageswerte!"});
        const std::string shown = view.toPlainText().toStdString();
        EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
        EXPECT_EQ(shown.find("erreichbar"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("Verbindung"), std::string::npos) << shown;
        EXPECT_EQ(dialogs, 0);
        EXPECT_EQ(m_dialup->dialled.size(), dialled);
        std::string after;
        platform::TextFile::readBytes(path, after);
        EXPECT_TRUE(before == after);
        EXPECT_FALSE(JobStatus::isBusy());
        EXPECT_EQ(LayoutorDouble::instance().userInterfaceState, 0);
        EXPECT_TRUE(saveScreenshot(m_app->MainFrame->grab().toImage(), c.screenshot));
    }
}

TEST_F(DailyYieldTest, AClosedPortTakesTheConnectionErrorRoad)
{
    SonnwachtContext::project().SonnlogURL = "http://127.0.0.1:1/status.html";
    // The dial-up dialog offered afterwards is cancelled.
    DialogCanceller cancel;
    startUpdate();
    ASSERT_TRUE(waitFor([this] { return !messages().empty(); }));
    EXPECT_EQ(messages().front(), "Fehler!\n\nVerbindung zu Sonnlog kann nicht hergestellt werden!\n\n"
                                  "Bitte prüfen Sie ob die aktuelle DFÜ-Verbindung korrekt ist.");
    EXPECT_FALSE(JobStatus::isBusy());
}

TEST_F(DailyYieldTest, TagesfilesRunsJobOneOnTheWorker)
{
    // The demo project holds every day up to yesterday.
    m_app->MainFrame->Action(cmd::ID_UPDATE_DAILYFILES)->trigger();
    EXPECT_TRUE(JobStatus::isBusy());
    m_app->MainFrame->UpdateCommandStates();
    EXPECT_FALSE(m_app->MainFrame->Action(cmd::ID_UPDATE_DAILYYIELD)->isEnabled());
    ASSERT_TRUE(waitFor([] { return !JobStatus::isBusy(); }));
    EXPECT_EQ(messages(), std::vector<std::string>{"Tagesfiles sind bereits aktuell!"});
    EXPECT_TRUE(m_app->MainFrame->Action(cmd::ID_UPDATE_DAILYFILES)->isEnabled());
}

// The system dial-up service over a stand-in nmcli (and none of the machine's on PATH): with
// Ethernet, Wi-Fi, a VPN or a bridge up some connection is present, and so it is without
// NetworkManager when the kernel has a default route; the page is read without dialling anything.
TEST_F(DailyYieldTest, OnAWiredOrWirelessNetworkThePageIsReadAndNothingDialled)
{
    const struct {
        bool networkManager;
        const char* active;
        const char* routes;
    } networks[] = {
        {true, "Kabel:802-3-ethernet\n", ""},
        {true, "WLAN:802-11-wireless\n", ""},
        {true, "Firma:vpn\n", ""},
        {true, "br0:bridge\n", ""},
        {false, "", "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
                    "eth0\t00000000\t0100A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"},
    };
    std::size_t shown = 0;
    for (const auto& network : networks) {
        const std::string active = network.networkManager ? network.active : network.routes;
        FakeNmcli nm(network.networkManager);
        ASSERT_TRUE(nm.isValid());
        ASSERT_TRUE(nm.writeFile("nm-all", QByteArray(network.active) + "Sonnlog:gsm\nMobil:gsm\n"));
        ASSERT_TRUE(nm.writeFile("nm-active", network.active));
        ASSERT_TRUE(nm.writeFile("proc-net/route", network.routes));
        ASSERT_TRUE(nm.writeFile("peers/Sonnlog", "/dev/ttyS0\n")); // could be dialled by pppd
        auto fake = DialupBackend::install(nm.backend());
        servePage(4711);
        startUpdate();
        ASSERT_TRUE(waitFor([&] { return messages().size() > shown; })) << active;
        ASSERT_TRUE(waitFor([] { return !JobStatus::isBusy(); })) << active;
        DialupBackend::install(std::move(fake));
        EXPECT_EQ(messages().back().rfind("Tagesertrag:\n\nWechselrichter 1:\t4711,00 Wh\n", 0), 0u) << active;
        EXPECT_FALSE(nm.anyDial()) << active;
        EXPECT_FALSE(nm.anyCallContains("down")) << active;
        shown = messages().size();
    }
    EXPECT_TRUE(m_dialup->dialled.empty());
}

// No connection up and nothing to dial: the user is told why, and nothing is entered.
TEST_F(DailyYieldTest, ADialThatCannotBeMadeIsExplained)
{
    const struct {
        const char* what;
        bool networkManager;
        const char* entries;
        std::string start;
    } cases[] = {
        {"no dial-up entry", true, "Kabel:802-3-ethernet\nMobil:gsm\n",
         "Die DFÜ-Verbindung \"Sonnlog\" ist nicht eingerichtet.\n\n"},
        {"no NetworkManager", false, "",
         "Die DFÜ-Verbindung \"Sonnlog\" kann nicht gewählt werden: NetworkManager (nmcli) ist nicht verfügbar"},
    };
    const std::string path = CErtragFile::PathOf(platform::DateTime(2006, 1, 9));
    std::string before;
    platform::TextFile::readBytes(path, before);
    servePage(4711);
    for (const auto& c : cases) {
        FakeNmcli nm(c.networkManager);
        ASSERT_TRUE(nm.isValid());
        ASSERT_TRUE(nm.writeFile("nm-all", c.entries));
        auto fake = DialupBackend::install(nm.backend());
        const std::size_t shown = messages().size();
        startUpdate();
        ASSERT_TRUE(waitFor([&] { return messages().size() > shown; })) << c.what;
        DialupBackend::install(std::move(fake));
        EXPECT_EQ(messages().size(), shown + 1) << c.what;
        EXPECT_EQ(messages().back().rfind(c.start, 0), 0u) << c.what << ": " << messages().back();
        EXPECT_NE(messages().back().find("NetworkManager"), std::string::npos) << c.what;
        EXPECT_FALSE(JobStatus::isBusy()) << c.what;
        EXPECT_EQ(LayoutorDouble::instance().userInterfaceState, 1) << c.what;
    }
    std::string after;
    platform::TextFile::readBytes(path, after);
    EXPECT_TRUE(before == after);
}

// Between its two halves today's yield is the running job for everyone who asks: the enabling
// rules, the job runner and the meter adjustment's own check. No worker job starts meanwhile,
// so none writes the yield files the update is about to enter.
TEST_F(DailyYieldTest, NoWorkerJobStartsWhileTodaysYieldIsBetweenItsHalves)
{
    servePage(4711);
    startUpdate();
    ASSERT_TRUE(m_app->DailyYieldUpdate->Running());
    EXPECT_TRUE(JobStatus::isBusy());
    EXPECT_TRUE(m_app->Jobs()->busy());
    m_app->MeterAdjust()->Exec = [](QDialog&) { return int(QDialog::Accepted); };
    EXPECT_FALSE(m_app->MeterAdjust()->OnExtrasMeterAdjustInsert(m_app->MainFrame));
    EXPECT_FALSE(m_app->StartJob(JOB_FETCH_DAILYFILES));
    ASSERT_TRUE(waitFor([this] { return !messages().empty() && !JobStatus::isBusy() && !m_app->Jobs()->busy(); }));
    EXPECT_EQ(messages().back().rfind("Tagesertrag:", 0), 0u) << messages().back();
    // Once the update has ended, jobs start again.
    EXPECT_TRUE(m_app->StartJob(JOB_FETCH_DAILYFILES));
    ASSERT_TRUE(waitFor([this] { return !m_app->Jobs()->busy(); }));
}

// One rename or folder sync of today's batch fails once: the batch is rolled forward at once and
// is complete, so the update ends with its summary, as without the fault.
TEST_F(DailyYieldTest, ASingleFailedStepIsRolledForwardAndTheSummaryShown)
{
    using Fault = platform::AtomicFileBatch::WriteFault;
    const struct {
        const char* what;
        Fault::Operation operation;
        int nth; // counted from the recovery before the entry, which syncs the project folder first
        double value;
    } cases[] = {
        {"the first rename", Fault::Operation::Rename, 1, 4711},
        {"the journal's folder sync", Fault::Operation::SyncFolder, 2, 4712},
        {"a folder sync after the renames", Fault::Operation::SyncFolder, 3, 4713},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        servePage(c.value);
        Fault fault;
        fault.operation = c.operation;
        fault.nth = c.nth;
        fault.error = EIO;
        (*m_messages)->clear();
        platform::AtomicFileBatch::setWriteFaultForTesting(fault);
        startUpdate();
        const bool ended = waitFor([this] { return !messages().empty() && !JobStatus::isBusy(); });
        platform::AtomicFileBatch::setWriteFaultForTesting({});
        ASSERT_TRUE(ended);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].rfind("Tagesertrag:\n\nWechselrichter 1:\t" + std::to_string(int(c.value)) + ",00 Wh\n", 0),
                  0u)
            << messages()[0];
        CErtragValues values;
        ASSERT_TRUE(CErtragFile::Read(platform::DateTime(2006, 1, 9), &values));
        EXPECT_EQ(values.DayValues[0], c.value);
        EXPECT_FALSE(ProjectJournal::IsLeftIn(SonnwachtContext::project().ProjectPath));
    }
}

// A day's batch, as the mail job files one, whose renames failed and whose roll-forward failed too
// waits in its journal while the program stays open. Today's yield finishes it before it enters
// anything: while it cannot be finished, nothing is entered and the recovery says why; once it
// can, the waiting day and today end as if neither had been interrupted, with no temporary left.
TEST_F(DailyYieldTest, ABatchThatWaitsIsFinishedBeforeTodaysEntry)
{
    servePage(4711);
    const std::string folder = SonnwachtContext::project().ProjectPath;
    const platform::DateTime mailed(2006, 1, 8);
    const std::string anomaly = folder + "Anomalie/2006/anomalie_kwr_#_2006_1_8.txt";
    std::string logger;
    ASSERT_TRUE(platform::TextFile::readBytes(CWrDataFile::PathOf(mailed), logger));
    const auto enterTheMailedDay = [&] {
        CErtragValues values;
        for (int i = 0; i < SonnwachtContext::project().WrNumber; ++i)
            values.DayValues[std::size_t(i)] = 1000.0 + i;
        return JournaledDayEntry::Enter(mailed, &values, CWrDataFile::PathOf(mailed), logger + "\r\n",
                                        {{anomaly, "Anomalien vom 8.1.\r\nkeine\r\n"}});
    };
    const auto update = [this] {
        (*m_messages)->clear();
        startUpdate();
        return waitFor([this] { return !messages().empty() && !JobStatus::isBusy(); });
    };
    const std::string today = CErtragFile::PathOf(platform::DateTime(2006, 1, 9));
    const std::string todayBefore = DataTestProject::readFile(today);
    const auto before = DataTestProject::snapshotOf(folder);
    ASSERT_TRUE(enterTheMailedDay());
    ASSERT_TRUE(update());
    const auto uninterrupted = DataTestProject::snapshotOf(folder);
    ASSERT_EQ(messages().size(), 1u);
    DataTestProject::restoreIn(folder, before);

    platform::AtomicFileBatch::WriteFault renames;
    renames.operation = platform::AtomicFileBatch::WriteFault::Operation::Rename;
    renames.path = folder + "Ertrag/2006";
    renames.error = EROFS;
    platform::AtomicFileBatch::setWriteFaultForTesting(renames);
    EXPECT_FALSE(enterTheMailedDay());
    ASSERT_TRUE(ProjectJournal::IsLeftIn(folder));
    const bool ended = update();
    platform::AtomicFileBatch::setWriteFaultForTesting({});
    ASSERT_TRUE(ended);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("kann nicht zu Ende geführt werden, weil im Ordner\n\n" + folder + "Ertrag/2006\n\n"),
              std::string::npos)
        << messages()[0];
    EXPECT_TRUE(ProjectJournal::IsLeftIn(folder));
    EXPECT_TRUE(DataTestProject::readFile(today) == todayBefore);

    ASSERT_TRUE(update());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].rfind("Tagesertrag:", 0), 0u) << messages()[0];
    EXPECT_TRUE(DataTestProject::snapshotOf(folder) == uninterrupted);
}
