#pragma once
// The demo project opened in the shell, a fake dial-up service with the entries "Internet" and
// "Sonnlog", and the logger's status page served on 127.0.0.1.

#include "ShellFixture.h"

#include "DialupBackend.h"
#include "FakeDialupBackend.h"
#include "HttpTestServer.h"

#include "sonnwacht/shell/CMainFrame.h"
#include "sonnwacht/shell/CommandIds.h"

#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "platform/TextFile.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

inline bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Answers every modal dialog (the dial-up dialog offered after a failed load) with Abbrechen.
class DialogCanceller {
public:
    DialogCanceller()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        m_timer.start(50);
    }

private:
    QTimer m_timer;
};

class DailyYieldTest : public DemoShellFixture {
protected:
    void SetUp() override
    {
        DemoShellFixture::SetUp();
        auto fake = std::make_unique<FakeDialupBackend>();
        fake->phonebook = {"Internet", "Sonnlog"};
        m_dialup = fake.get();
        m_previousBackend = DialupBackend::install(std::move(fake));
        openThroughDialog(m_demoPath);
        ASSERT_TRUE(m_app->ProjectOpen);
        useTheTestLogger();
    }

    // The open project dials "Sonnlog" and reads the page of the test server.
    void useTheTestLogger()
    {
        CProjectParameters& project = SonnwachtContext::project();
        project.PvConnectionName = "Sonnlog";
        project.InternetConnectionName = "Internet";
        project.SelectDFUeSonnlog = false;
        project.SonnlogURL = m_server.url("/status.html");
    }

    void TearDown() override
    {
        DialupBackend::install(std::move(m_previousBackend));
        DemoShellFixture::TearDown();
    }

    // The logger's status page as a sequence of element texts (UTF-8), ended by an empty element.
    void serveTexts(const std::vector<std::string>& texts)
    {
        std::string body = "<html><body>";
        for (const std::string& text : texts)
            body += "<p>" + text + "</p>";
        body += "<p></p></body></html>";
        m_server.route("/status.html", {200, "text/html; charset=utf-8", body});
    }
    // Every demo inverter: its address, a voltage, the day's energy and its unit (the last
    // inverter without the unit). Inverter 1 has firstValue, inverter i 100 * i + 0.5.
    void servePage(double firstValue) { servePage(std::to_string(firstValue)); }
    void servePage(const std::string& firstValue)
    {
        std::vector<std::string> texts;
        const int count = SonnwachtContext::project().WrNumber;
        for (int i = 1; i <= count; ++i) {
            texts.push_back(std::to_string(i));
            texts.push_back("230");
            texts.push_back(i == 1 ? firstValue : std::to_string(100 * i) + ".5");
            if (i < count)
                texts.push_back("kWh");
        }
        serveTexts(texts);
    }

    void startUpdate()
    {
        m_app->MainFrame->Action(cmd::ID_UPDATE_DAILYYIELD)->trigger();
    }

    std::string yekLine(const platform::DateTime& date, int line)
    {
        std::vector<std::string> lines;
        platform::TextFile::readLines(CErtragFile::PathOf(date), lines);
        return line < int(lines.size()) ? lines[std::size_t(line)] : std::string();
    }

    HttpTestServer m_server;
    FakeDialupBackend* m_dialup = nullptr;
    std::unique_ptr<DialupBackend> m_previousBackend;
};

