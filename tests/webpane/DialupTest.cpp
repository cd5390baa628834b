// The four dial-up exports with a fake service, and the system service against nmcli and pppd
// stubs that record their argument lists.
#include "DefaultRoutes.h"
#include "EndsWithStarter.h"
#include "FakeDialupBackend.h"
#include "FakeNmcli.h"
#include "Screenshot.h"
#include "PhonebookDialog.h"
#include "SystemDialupBackend.h"
#include "Webpane.h"

#include "platform/ScriptedMessageService.h"
#include "platform/Trace.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

class DialupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<FakeDialupBackend>();
        fake = backend.get();
        m_previous = DialupBackend::install(std::move(backend));
        platform::Trace::setEnabled(true);
        platform::Trace::setSink([this](const std::string& line) { traces += line; });
    }
    void TearDown() override
    {
        DialupBackend::install(std::move(m_previous));
        platform::Trace::setSink({});
        platform::Trace::setEnabled(false);
    }

    // Presses a button of the phonebook dialog once it is shown.
    static void whenPhonebookShows(std::function<void(PhonebookDialog*)> act)
    {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            if (auto* dialog = dynamic_cast<PhonebookDialog*>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                act(dialog);
            }
        });
        timer->start();
    }

    FakeDialupBackend* fake = nullptr;
    std::string traces;

private:
    std::unique_ptr<DialupBackend> m_previous;
};

TEST_F(DialupTest, ListingConnections)
{
    CWebpane_PARAMETERS rec;
    std::vector<std::string> names{"alt"};
    rec.pConnectionNames = &names;
    EXPECT_EQ(Webpane_GetNetConnections(&rec), 0);
    EXPECT_EQ(names, std::vector<std::string>{"alt"});
    EXPECT_FALSE(Webpane_EndNetConnection(&rec));

    fake->active = {{"Sonnlog", "fake"}, {"Internet", "fake"}};
    EXPECT_EQ(Webpane_GetNetConnections(&rec), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"alt", "Sonnlog", "Internet"}));
    rec.pConnectionNames = nullptr;
    EXPECT_EQ(Webpane_GetNetConnections(&rec), -1);

    fake->listError = 610;
    EXPECT_EQ(Webpane_GetNetConnections(&rec), 0);
    EXPECT_NE(traces.find("RasEnumConnections failed: Error = 610\n"), std::string::npos);
}

TEST_F(DialupTest, ListingThePhonebook)
{
    CWebpane_PARAMETERS rec;
    EXPECT_EQ(Webpane_GetNetConnectionEntries(&rec), 0);
    fake->phonebook = {"Internet", "Sonnlog"};
    std::vector<std::string> names{"alt"};
    rec.pConnectionNames = &names;
    EXPECT_EQ(Webpane_GetNetConnectionEntries(&rec), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"alt", "Internet", "Sonnlog"}));
    rec.pConnectionNames = nullptr;
    EXPECT_EQ(Webpane_GetNetConnectionEntries(&rec), -1);
    EXPECT_TRUE(fake->dialled.empty());
}

TEST_F(DialupTest, HangingUpWaitsUntilTheLinesAreReleased)
{
    fake->active = {{"Sonnlog", "fake"}, {"Internet", "fake"}};
    fake->lingerMs = 400;
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(Webpane_EndNetConnection(nullptr));
    EXPECT_GE(timer.elapsed(), 400);
    EXPECT_EQ(fake->hungUp, (std::vector<std::string>{"Sonnlog", "Internet"}));
    CWebpane_PARAMETERS rec;
    EXPECT_EQ(Webpane_GetNetConnections(&rec), 0);
}

TEST_F(DialupTest, TheFirstFailedHangUpEndsTheCall)
{
    fake->active = {{"A", "fake"}, {"B", "fake"}, {"C", "fake"}};
    fake->failHangUpOf = "B";
    EXPECT_FALSE(Webpane_EndNetConnection(nullptr));
    EXPECT_EQ(fake->hungUp, std::vector<std::string>{"A"});
    EXPECT_NE(traces.find("RasHangUp failed: Error = 668\n"), std::string::npos);
}

TEST_F(DialupTest, DialingAnEntry)
{
    fake->phonebook = {"Sonnlog"};
    CWebpane_PARAMETERS rec;
    rec.pszConnectionName = "Unbekannt";
    EXPECT_FALSE(Webpane_StartNetConnection(&rec));
    EXPECT_NE(traces.find("RasDialDlg failed: Error = 623\n"), std::string::npos);
    rec.pszConnectionName = "Sonnlog";
    EXPECT_TRUE(Webpane_StartNetConnection(&rec));
    EXPECT_EQ(fake->dialled, std::vector<std::string>{"Sonnlog"});
}

TEST_F(DialupTest, DialingFromAWorkerRunsTheDialogOnTheGuiThread)
{
    fake->phonebook = {"Sonnlog"};
    std::atomic<int> result{-1};
    std::thread worker([&] {
        CWebpane_PARAMETERS rec;
        rec.pszConnectionName = "Sonnlog";
        result = Webpane_StartNetConnection(&rec) ? 1 : 0;
    });
    QElapsedTimer timer;
    timer.start();
    while (result < 0 && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(result, 1);
}

TEST_F(DialupTest, PhonebookDialog)
{
    fake->phonebook = {"Internet", "Sonnlog"};
    whenPhonebookShows([](PhonebookDialog* d) { d->closeButton()->click(); });
    EXPECT_FALSE(Webpane_StartNetConnection_ByDialog(nullptr));
    EXPECT_NE(traces.find("User pressed Close\n"), std::string::npos);

    whenPhonebookShows([](PhonebookDialog* d) {
        ASSERT_EQ(d->list()->count(), 2);
        d->list()->setCurrentRow(1);
        d->dialButton()->click();
    });
    EXPECT_TRUE(Webpane_StartNetConnection_ByDialog(nullptr));
    EXPECT_NE(traces.find("User pressed Dial\n"), std::string::npos);
    EXPECT_EQ(fake->dialled, std::vector<std::string>{"Sonnlog"});
}

TEST_F(DialupTest, AnEmptyPhonebookSaysThereIsNothingToDialAndHowToGoOn)
{
    fake->phonebook.clear();
    {
        PhonebookDialog dialog(*fake);
        dialog.show();
        QApplication::processEvents();
        EXPECT_FALSE(dialog.dialButton()->isEnabled());
        const QString note = dialog.note()->text();
        EXPECT_TRUE(note.startsWith(QStringLiteral("Es ist keine DFÜ-Verbindung eingerichtet, die gewählt werden könnte.")))
            << note.toStdString();
        EXPECT_TRUE(note.contains(QStringLiteral("NetworkManager"))) << note.toStdString();
        EXPECT_TRUE(note.contains(QStringLiteral("Kabel oder WLAN"))) << note.toStdString();
        // The whole note is shown, nothing cut off.
        EXPECT_GE(dialog.note()->height(), dialog.note()->heightForWidth(dialog.note()->width()));
        EXPECT_TRUE(saveScreenshot(dialog.grab().toImage(), "webpane_phonebook_empty.png"));
    }
    whenPhonebookShows([](PhonebookDialog* d) { d->closeButton()->click(); });
    EXPECT_FALSE(Webpane_StartNetConnection_ByDialog(nullptr));
    EXPECT_NE(traces.find("User pressed Close\n"), std::string::npos);
}

// The system service against stubs of nmcli and pppd on PATH.
class SystemDialupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(nm.isValid());
        ASSERT_TRUE(nm.writeFile("nm-all", "Kabel:802-3-ethernet\nMobil:gsm\nWLAN\\:Haus:802-11-wireless\n-x; rm -rf ~:gsm\nDSL:pppoe\n"));
        ASSERT_TRUE(nm.writeFile("nm-active", "Kabel:802-3-ethernet\nMobil:gsm\nWLAN\\:Haus:802-11-wireless\nlo:loopback\n"));
        ASSERT_TRUE(nm.writeFile("peers/isp", "/dev/ttyS0\n"));
    }

    void writeFile(const QString& name, const QByteArray& text) { ASSERT_TRUE(nm.writeFile(name, text)); }
    std::vector<std::vector<std::string>> calls() { return nm.calls(); }
    bool anyCallContains(const std::string& word) { return nm.anyCallContains(word); }

    FakeNmcli nm;
};

// Ethernet and Wi-Fi count as connections that are up, but only dial-up kinds are hung up.
TEST_F(SystemDialupTest, OnlyDialupKindsAreHungUpButEveryNetworkCounts)
{
    auto backend = nm.backend();
    std::vector<DialupConnection> active;
    int error = 0;
    ASSERT_TRUE(backend->activeConnections(active, error));
    ASSERT_EQ(active.size(), 3u);
    EXPECT_EQ(active[0].name, "Kabel");
    EXPECT_FALSE(active[0].dialup);
    EXPECT_EQ(active[1].name, "Mobil");
    EXPECT_TRUE(active[1].dialup);
    EXPECT_EQ(active[2].name, "WLAN:Haus");
    EXPECT_FALSE(active[2].dialup);
    EXPECT_EQ(backend->entries(), (std::vector<std::string>{"Mobil", "-x; rm -rf ~", "DSL", "isp"}));

    auto previous = DialupBackend::install(nm.backend());
    CWebpane_PARAMETERS rec;
    std::vector<std::string> names;
    rec.pConnectionNames = &names;
    EXPECT_EQ(Webpane_GetNetConnections(&rec), 3);
    EXPECT_EQ(names, (std::vector<std::string>{"Kabel", "Mobil", "WLAN:Haus"}));
    EXPECT_TRUE(Webpane_EndNetConnection(nullptr));
    names.clear();
    EXPECT_EQ(Webpane_GetNetConnections(&rec), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"Kabel", "WLAN:Haus"}));
    // With only Ethernet and Wi-Fi up there is nothing to hang up.
    EXPECT_FALSE(Webpane_EndNetConnection(nullptr));
    DialupBackend::install(std::move(previous));
    bool downMobil = false;
    for (const auto& call : calls()) {
        if (call.size() >= 3 && call[0] == "nmcli" && std::find(call.begin(), call.end(), "down") != call.end()) {
            EXPECT_EQ(call.back(), "Mobil");
            downMobil = true;
        }
    }
    EXPECT_TRUE(downMobil);
    EXPECT_FALSE(anyCallContains("Kabel"));
    EXPECT_FALSE(anyCallContains("WLAN"));
}

// Whatever NetworkManager calls a connection, it counts as a network when it is neither a
// dial-up kind nor the loopback: a bridge (br0) carries the machine's network as well as a cable.
TEST_F(SystemDialupTest, EveryKindButDialupAndLoopbackCountsAsANetwork)
{
    const struct {
        const char* type;
        int listed; // 1 dial-up, 0 a network, -1 not listed
    } cases[] = {
        {"802-3-ethernet", 0}, {"802-11-wireless", 0}, {"vpn", 0}, {"wireguard", 0}, {"bridge", 0},
        {"bond", 0},           {"vlan", 0},            {"tun", 0}, {"infiniband", 0}, {"gsm", 1},
        {"cdma", 1},           {"pppoe", 1},           {"adsl", 1}, {"loopback", -1},
    };
    for (const auto& c : cases) {
        const auto listed = NmcliBackend::parseActive(std::string("x:") + c.type + "\n");
        if (c.listed < 0) {
            EXPECT_TRUE(listed.empty()) << c.type;
            continue;
        }
        ASSERT_EQ(listed.size(), 1u) << c.type;
        EXPECT_EQ(listed[0].dialup, c.listed == 1) << c.type;
    }

    writeFile("nm-active", "br0:bridge\nlo:loopback\n");
    auto previous = DialupBackend::install(nm.backend());
    CWebpane_PARAMETERS rec;
    std::vector<std::string> names;
    rec.pConnectionNames = &names;
    EXPECT_EQ(Webpane_GetNetConnections(&rec), 1);
    EXPECT_EQ(names, std::vector<std::string>{"br0"});
    EXPECT_FALSE(Webpane_EndNetConnection(nullptr)); // the bridge stays up
    DialupBackend::install(std::move(previous));
    EXPECT_FALSE(anyCallContains("down"));
}

// The kernel's default routes from a routing table of a machine with a cable, a pppd line and a
// WireGuard tunnel: routes that are down, reject routes and the loopback do not count.
TEST(DefaultRoutesTest, DevicesWithADefaultRouteThatIsUp)
{
    EXPECT_EQ(DefaultRoutes::devices(SW_TEST_DATA_DIR "/webpane/proc-net"),
              (std::vector<std::string>{"ppp0", "eth0", "wg0"}));
    EXPECT_TRUE(DefaultRoutes::devices(SW_TEST_DATA_DIR "/webpane/no-such-folder").empty());
    // A table with the header line only, and lines cut short.
    EXPECT_TRUE(DefaultRoutes::parseIpv4("Iface\tDestination\tGateway\tFlags\n").empty());
    EXPECT_TRUE(DefaultRoutes::parseIpv4("eth0\t00000000\t0100A8C0\t0003\n").empty());
    EXPECT_TRUE(DefaultRoutes::parseIpv6("00000000000000000000000000000000 00 0000\n").empty());
}

// Without NetworkManager (no nmcli, or its service off) the network is some other program's:
// a default route over a device that is no dial-up line's own is a connection that is up, and
// it is never hung up. A pppd line is still listed as dial-up, and only it is hung up.
TEST(SystemDialupWithoutNetworkManagerTest, ADefaultRouteIsAConnection)
{
    for (const bool nmcliInstalled : {false, true}) {
        FakeNmcli nm(nmcliInstalled);
        ASSERT_TRUE(nm.isValid());
        if (nmcliInstalled) {
            ASSERT_TRUE(nm.writeFile("nm-not-running", ""));
            ASSERT_TRUE(nm.writeFile("nm-active", "Kabel:802-3-ethernet\n"));
        }
        QFile table(SW_TEST_DATA_DIR "/webpane/proc-net/route");
        ASSERT_TRUE(table.open(QIODevice::ReadOnly));
        // The pppd line "isp" runs over the device isp0 (its pid file says so).
        ASSERT_TRUE(nm.writeFile("proc-net/route", table.readAll() + "isp0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n"));
        ASSERT_TRUE(QFile::copy(SW_TEST_DATA_DIR "/webpane/proc-net/ipv6_route", nm.path() + "/proc-net/ipv6_route"));
        QProcess link;
        link.start("/bin/sleep", {"30"});
        ASSERT_TRUE(link.waitForStarted());
        ASSERT_TRUE(nm.writeFile("run/ppp-isp.pid", QByteArray::number(link.processId()) + "\nisp0\n"));

        auto previous = DialupBackend::install(nm.backend());
        CWebpane_PARAMETERS rec;
        std::vector<std::string> names;
        rec.pConnectionNames = &names;
        EXPECT_EQ(Webpane_GetNetConnections(&rec), 3) << nmcliInstalled;
        EXPECT_EQ(names, (std::vector<std::string>{"isp", "eth0", "wg0"})) << nmcliInstalled;
        // Hung up from a worker, so that this thread's events reap the ended link meanwhile.
        std::atomic<int> hungUp{-1};
        std::thread worker([&] { hungUp = Webpane_EndNetConnection(nullptr) ? 1 : 0; });
        while (hungUp < 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        worker.join();
        EXPECT_EQ(hungUp, 1) << nmcliInstalled;
        DialupBackend::install(std::move(previous));
        EXPECT_EQ(link.state(), QProcess::NotRunning) << nmcliInstalled;
        EXPECT_FALSE(nm.anyCallContains("down")) << nmcliInstalled;
        EXPECT_FALSE(nm.anyDial()) << nmcliInstalled;
    }
}

TEST_F(SystemDialupTest, NamesStayOneArgumentOrAreRefused)
{
    auto system = nm.backend();
    SystemDialupBackend& backend = *system;
    int error = 0;
    // Known to NetworkManager: dialled with the name as one argument.
    EXPECT_TRUE(backend.dial("-x; rm -rf ~", error));
    const auto logged = calls();
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back(), (std::vector<std::string>{"nmcli", "--wait", "90", "connection", "up", "id", "-x; rm -rf ~"}));

    // Unknown to NetworkManager: pppd refuses names that could select another file.
    for (const char* name : {"-x; rm -rf ~ ", "../isp", ".hidden", "a/b", ""}) {
        EXPECT_FALSE(backend.dial(name, error)) << name;
    }
    EXPECT_FALSE(anyCallContains("pppd"));

    EXPECT_TRUE(backend.dial("isp", error));
    EXPECT_EQ(calls().back(), (std::vector<std::string>{"pppd", "call", "isp", "linkname", "isp", "updetach"}));
    EXPECT_FALSE(backend.dial("Kabel", error)); // Ethernet is never dialled
    EXPECT_EQ(error, DialupBackend::kErrorUnknownEntry);
}

TEST_F(SystemDialupTest, PppdLinkIsActiveWhileItsProcessLivesAndHangsUp)
{
    QProcess link;
    endWithStarter(link);
    link.start("/bin/sleep", {"30"});
    ASSERT_TRUE(link.waitForStarted());
    writeFile("run/ppp-isp.pid", QByteArray::number(link.processId()) + "\n");
    writeFile("run/ppp-gone.pid", "999999\n");
    writeFile("nm-active", "");
    auto system = nm.backend();
    SystemDialupBackend& backend = *system;
    std::vector<DialupConnection> active;
    int error = 0;
    ASSERT_TRUE(backend.activeConnections(active, error));
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].name, "isp");
    EXPECT_TRUE(backend.hangUp(active[0], error));
    // Ended by the hang-up, long before its 30 s, also on a busy machine.
    EXPECT_TRUE(link.waitForFinished(20000));
}

} // namespace

namespace {

// A dial that fails or cannot start ends in one message that says why.
TEST(DialFailureTest, EndsInAMessageThatSaysWhy)
{
    const struct {
        const char* what;
        bool networkManager;
        bool upFails;
        const char* name;
        std::string start;
    } cases[] = {
        {"no such entry", true, false, "Sonnlog", "Die DFÜ-Verbindung \"Sonnlog\" ist nicht eingerichtet.\n\n"},
        {"no NetworkManager", false, false, "Sonnlog",
         "Die DFÜ-Verbindung \"Sonnlog\" kann nicht gewählt werden: NetworkManager (nmcli) ist nicht verfügbar"},
        {"the dial fails", true, true, "Mobil", "Die DFÜ-Verbindung \"Mobil\" konnte nicht hergestellt werden (Fehler 4)."},
        {"no name", true, false, "", "Es ist keine DFÜ-Verbindung angegeben, die gewählt werden könnte."},
    };
    for (const auto& c : cases) {
        FakeNmcli nm(c.networkManager);
        ASSERT_TRUE(nm.isValid());
        ASSERT_TRUE(nm.writeFile("nm-all", "Kabel:802-3-ethernet\nMobil:gsm\n"));
        if (c.upFails) {
            ASSERT_TRUE(nm.writeFile("nm-fail-up", ""));
        }
        auto previous = DialupBackend::install(nm.backend());
        platform::ScriptedMessageService::Guard boxes;
        CWebpane_PARAMETERS rec;
        rec.pszConnectionName = c.name;
        EXPECT_FALSE(Webpane_StartNetConnection(&rec)) << c.what;
        DialupBackend::install(std::move(previous));
        ASSERT_EQ(boxes->count(), 1u) << c.what;
        EXPECT_EQ(boxes->shown()[0].text.rfind(c.start, 0), 0u) << c.what << ": " << boxes->shown()[0].text;
    }
}

} // namespace
