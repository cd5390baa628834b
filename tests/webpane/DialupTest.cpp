// The four dial-up exports with a fake service, and the system service against nmcli and pppd
// stubs that record their argument lists.
#include "FakeDialupBackend.h"
#include "PhonebookDialog.h"
#include "SystemDialupBackend.h"
#include "Webpane.h"

#include "platform/Trace.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

// The system service against stubs of nmcli and pppd on PATH.
class SystemDialupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("bin");
        QDir(dir.path()).mkpath("peers");
        QDir(dir.path()).mkpath("run");
        writeStub("nmcli", R"(
case "$*" in
  *--active*) cat "$STUB_DIR/nm-active" ;;
  *"connection show"*) cat "$STUB_DIR/nm-all" ;;
  *"connection down"*) for last; do :; done
                       grep -vF "$last:" "$STUB_DIR/nm-active" > "$STUB_DIR/nm-active.new"
                       mv "$STUB_DIR/nm-active.new" "$STUB_DIR/nm-active" ;;
esac
exit 0
)");
        writeStub("pppd", "exit 0\n");
        writeFile("nm-all", "Kabel:802-3-ethernet\nMobil:gsm\nWLAN\\:Haus:802-11-wireless\n-x; rm -rf ~:gsm\nDSL:pppoe\n");
        writeFile("nm-active", "Kabel:802-3-ethernet\nMobil:gsm\nWLAN\\:Haus:802-11-wireless\n");
        writeFile("peers/isp", "/dev/ttyS0\n");
        m_oldPath = qgetenv("PATH");
        qputenv("PATH", (dir.path() + "/bin:/usr/bin:/bin").toUtf8());
        qputenv("STUB_DIR", dir.path().toUtf8());
        qputenv("STUB_LOG", (dir.path() + "/argv.log").toUtf8());
    }
    void TearDown() override { qputenv("PATH", m_oldPath); }

    void writeFile(const QString& name, const QByteArray& text)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A stub that logs its name and each argument on a line of its own, then "--".
    void writeStub(const QString& name, const QByteArray& body)
    {
        writeFile("bin/" + name, "#!/bin/sh\n{ echo '" + name.toUtf8() + "'; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo --; } >> \"$STUB_LOG\"\n" + body);
        QFile::setPermissions(dir.filePath("bin/" + name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The logged calls, one list of arguments each (program name first).
    std::vector<std::vector<std::string>> calls()
    {
        std::vector<std::vector<std::string>> out(1);
        QFile f(dir.filePath("argv.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line == "--")
                out.emplace_back();
            else if (!line.isEmpty())
                out.back().push_back(line.toStdString());
        }
        out.pop_back();
        return out;
    }
    bool anyCallContains(const std::string& word)
    {
        for (const auto& call : calls())
            for (const std::string& a : call)
                if (a.find(word) != std::string::npos)
                    return true;
        return false;
    }

    QTemporaryDir dir;
    QByteArray m_oldPath;
};

TEST_F(SystemDialupTest, OnlyDialupKindsAreListedAndHungUp)
{
    SystemDialupBackend backend((dir.path() + "/peers").toStdString(), (dir.path() + "/run").toStdString());
    std::vector<DialupConnection> active;
    int error = 0;
    ASSERT_TRUE(backend.activeConnections(active, error));
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].name, "Mobil");

    auto previous = DialupBackend::install(std::make_unique<SystemDialupBackend>((dir.path() + "/peers").toStdString(),
                                                                                 (dir.path() + "/run").toStdString()));
    EXPECT_TRUE(Webpane_EndNetConnection(nullptr));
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

TEST_F(SystemDialupTest, NamesStayOneArgumentOrAreRefused)
{
    SystemDialupBackend backend((dir.path() + "/peers").toStdString(), (dir.path() + "/run").toStdString());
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
    link.start("/bin/sleep", {"30"});
    ASSERT_TRUE(link.waitForStarted());
    writeFile("run/ppp-isp.pid", QByteArray::number(link.processId()) + "\n");
    writeFile("run/ppp-gone.pid", "999999\n");
    writeFile("nm-active", "");
    SystemDialupBackend backend((dir.path() + "/peers").toStdString(), (dir.path() + "/run").toStdString());
    std::vector<DialupConnection> active;
    int error = 0;
    ASSERT_TRUE(backend.activeConnections(active, error));
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].name, "isp");
    EXPECT_TRUE(backend.hangUp(active[0], error));
    EXPECT_TRUE(link.waitForFinished(5000));
}

} // namespace
