// Today is renewed at the start of every command: the program opened a project on 9 January
// 2006 at noon and then ran on past midnight into the 11th before the user chose a command.

#include "ShellFixture.h"

#include "EventPump.h"

#include "sonnwacht/shell/CMainFrame.h"
#include "sonnwacht/shell/CMeterAdjustCommands.h"
#include "sonnwacht/shell/CommandIds.h"

#include "sonnwacht/shell/CDlg_Zaehleranpassung.h"
#include "sonnwacht/shell/CDlg_Zaehleranpassung_entfernen.h"

#include "sonnwacht/data/SonnwachtContext.h"

#include "platform/Clock.h"

#include <QAction>
#include <QDialog>

using platform::DateTime;

namespace {

class TodayRenewal : public DemoShellFixture {
protected:
    void SetUp() override
    {
        DemoShellFixture::SetUp();
        openThroughDialog(m_demoPath);
        ASSERT_TRUE(m_app->ProjectOpen);
        // Commands that start a job note the day the job would see, and start nothing.
        m_app->StartJob = [this](int) {
            m_seen.push_back(SonnwachtContext::today());
            return false;
        };
        // The meter dialogs note the end date they propose (the day before Today) and are
        // cancelled.
        m_app->MeterAdjust()->Exec = [this](QDialog& dialog) {
            if (auto* insert = dynamic_cast<CDlg_Zaehleranpassung*>(&dialog))
                m_seen.push_back(insert->record().EndDate.addDays(1));
            else if (auto* remove = dynamic_cast<CDlg_Zaehleranpassung_entfernen*>(&dialog))
                m_seen.push_back(remove->record().EndDate.addDays(1));
            return int(QDialog::Rejected);
        };
    }

    std::vector<DateTime> m_seen;
};

} // namespace

TEST_F(TodayRenewal, EveryCommandThatWorksWithTodayStartsOnTheCurrentDay)
{
    const struct {
        const char* what;
        int command;
        DateTime seen; // the day the command works with
    } cases[] = {
        {"Tagesfiles", cmd::ID_UPDATE_DAILYFILES, DateTime(2006, 1, 11, 0, 5, 0)},
        {"Ertrag-Dateien neu berechnen", cmd::ID_EXTRAS_RECALC_YIELDFILES, DateTime(2006, 1, 11, 0, 5, 0)},
        {"Stromzähleranpassung einfügen", cmd::ID_EXTRAS_METERADJUST_INSERT, DateTime(2006, 1, 11)},
        {"Stromzähleranpassung entfernen", cmd::ID_EXTRAS_METERADJUST_REMOVE, DateTime(2006, 1, 11)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::Clock::setFixed(DateTime(2006, 1, 9, 12, 0, 0));
        SonnwachtContext::takeToday();
        m_seen.clear();
        // The program runs on past midnight; then the user chooses the command.
        platform::Clock::setFixed(DateTime(2006, 1, 11, 0, 5, 0));
        QAction* action = m_app->MainFrame->Action(c.command);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        pump();
        ASSERT_EQ(m_seen.size(), 1u);
        EXPECT_EQ(m_seen[0], c.seen);
        // The application and the data classes read the same day.
        EXPECT_EQ(CSonnwachtApp::Today(), SonnwachtContext::today());
    }
}
