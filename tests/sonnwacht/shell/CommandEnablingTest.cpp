/*
 * Checks the command-enabling rules twice: first as a pure table through CommandEnabling::statusOf
 * and recentFilesEnabled, then through the built main frame, whose actions UpdateCommandStates
 * must set to the same table. Both tests share kRules, indexed by the Situation enum, so the
 * enum's order must match each row's enabled array. The frame test walks the situations in order:
 * no project, project opened through the dialog, user interface hidden by its own action, and a
 * job held busy. A last test checks the German menu, toolbar and status-bar texts.
 */
#include "ShellFixture.h"

#include "EventPump.h"

#include "sonnwacht/shell/CMainFrame.h"
#include "sonnwacht/shell/CommandEnabling.h"
#include "sonnwacht/shell/CommandIds.h"
#include "sonnwacht/shell/JobStatus.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

using namespace cmd;

namespace {

// The four situations of the enabling rules.
enum Situation { NoProject, ProjectShown, ProjectHidden, JobRunning };

// Each situation becomes a ShellState of three values: project open, job busy, and user interface
// state (-1 none, 0 hidden, 1 shown). JobRunning keeps the interface shown, so it differs from
// ProjectShown only by the busy flag.
ShellState stateOf(Situation s)
{
    switch (s) {
    case NoProject: return {false, false, -1};
    case ProjectShown: return {true, false, 1};
    case ProjectHidden: return {true, false, 0};
    case JobRunning: return {true, true, 1};
    }
    // Reached only for a value outside the enum; gives a value-initialised state.
    return {};
}

struct Row {
    int id;
    const char* text;
    // Indexed directly by a Situation value, so a new situation needs a wider array and a new
    // entry in every row.
    bool enabled[4]; // NoProject, ProjectShown, ProjectHidden, JobRunning
};

// What the rules allow; whether the command's work exists yet is a second question.
const Row kRules[] = {
    {ID_FILE_NEW, "Neu", {true, true, true, false}},
    {ID_FILE_OPEN, "Öffnen", {true, true, true, false}},
    {ID_FILE_CLOSEPROJECT, "Schließen", {false, true, true, false}},
    {ID_FILE_SAVE, "Speichern", {false, true, true, false}},
    {ID_FILE_SAVE_AS, "Speichern unter", {false, true, true, false}},
    {ID_FILE_PRINT, "Drucken", {true, false, true, false}},
    {ID_FILE_PAGEPREVIEW, "Seitenansicht", {true, false, true, false}},
    {ID_FILE_PRINT_SETUP, "Druckeinrichtung", {true, false, true, false}},
    {ID_APP_EXIT, "Beenden", {true, true, true, true}},
    {ID_VIEW_USERINTERFACE, "User Interface", {false, true, true, false}},
    {ID_UPDATE_DAILYFILES, "Tagesfiles", {false, true, true, false}},
    {ID_UPDATE_DAILYYIELD, "Aktueller Tagesertrag", {false, true, true, false}},
    {ID_LOGGER_STARTPAGE, "Startseite", {false, true, true, false}},
    {ID_EXTRAS_RECALC_YIELDFILES, "Ertrag-Dateien neu berechnen", {false, true, true, false}},
    {ID_EXTRAS_METERADJUST_INSERT, "einfügen", {false, true, true, false}},
    {ID_EXTRAS_METERADJUST_REMOVE, "entfernen", {false, true, true, false}},
    {ID_EXTRAS_SETTINGS, "Einstellungen", {false, true, true, false}},
    {ID_HELP_DOCUMENTATION, "Dokumentation", {true, true, true, true}},
    {ID_HELP_OVERVIEW, "Programmübersicht", {true, true, true, true}},
    {ID_APP_ABOUT, "Info", {true, true, true, true}},
};

} // namespace

TEST(CommandEnabling, FollowsProjectJobAndUserInterface)
{
    // Every command is checked in all four situations; the streamed text and situation number name
    // a failing pair.
    for (const Row& row : kRules) {
        for (Situation s : {NoProject, ProjectShown, ProjectHidden, JobRunning})
            EXPECT_EQ(CommandEnabling::statusOf(row.id, stateOf(s)).enabled, row.enabled[s])
                << row.text << " in situation " << s;
    }
    // Checked follows the interface state: it is set when the interface is shown (1) and cleared
    // when it is hidden (0).
    EXPECT_TRUE(CommandEnabling::statusOf(ID_VIEW_USERINTERFACE, stateOf(ProjectShown)).checked);
    EXPECT_FALSE(CommandEnabling::statusOf(ID_VIEW_USERINTERFACE, stateOf(ProjectHidden)).checked);
    // A project whose windows were never built has no user interface to show.
    EXPECT_FALSE(CommandEnabling::statusOf(ID_VIEW_USERINTERFACE, {true, false, -1}).enabled);
    // Recent files differ between these two states only by the busy flag, so this isolates the job
    // rule.
    EXPECT_TRUE(CommandEnabling::recentFilesEnabled(stateOf(ProjectShown)));
    EXPECT_FALSE(CommandEnabling::recentFilesEnabled(stateOf(JobRunning)));
}

using MainFrameCommands = DemoShellFixture;

TEST_F(MainFrameCommands, TheMenuFollowsTheRulesInTheFourSituations)
{
    CMainFrame& frame = *m_app->MainFrame;
    // UpdateCommandStates runs first, so the actions reflect the current state before they are
    // compared with the row for s.
    const auto check = [&](Situation s) {
        frame.UpdateCommandStates();
        for (const Row& row : kRules) {
            const bool expected = row.enabled[s];
            EXPECT_EQ(frame.Action(row.id)->isEnabled(), expected) << row.text << " in situation " << s;
        }
        for (QAction* recent : frame.RecentFileActions()) {
            // Actions carrying the placeholder property stay disabled in every situation; the
            // others are disabled only while a job runs.
            if (recent->property("placeholder").toBool()) {
                EXPECT_FALSE(recent->isEnabled());
                continue;
            }
            EXPECT_EQ(recent->isEnabled(), s != JobRunning) << "recent file in situation " << s;
        }
    };
    check(NoProject);
    EXPECT_FALSE(frame.Action(ID_VIEW_USERINTERFACE)->isChecked());

    openThroughDialog(m_demoPath);
    ASSERT_TRUE(m_app->ProjectOpen);
    check(ProjectShown);
    EXPECT_TRUE(frame.Action(ID_VIEW_USERINTERFACE)->isChecked());

    // Triggering hides the interface; pump lets the change take effect before the double's state
    // is read.
    frame.Action(ID_VIEW_USERINTERFACE)->trigger();
    pump();
    EXPECT_EQ(LayoutorDouble::instance().userInterfaceState, 0);
    check(ProjectHidden);
    EXPECT_FALSE(frame.Action(ID_VIEW_USERINTERFACE)->isChecked());
    // A second trigger shows the interface again, so the job check starts from ProjectShown.
    frame.Action(ID_VIEW_USERINTERFACE)->trigger();
    EXPECT_EQ(LayoutorDouble::instance().userInterfaceState, 1);

    // holdBusy marks a job as running without starting one. releaseBusy must follow so the busy
    // flag does not remain set, and the final check confirms the menu returns to ProjectShown.
    ASSERT_TRUE(JobStatus::holdBusy());
    check(JobRunning);
    JobStatus::releaseBusy();
    check(ProjectShown);
}

TEST_F(MainFrameCommands, MenusToolbarAndStatusBarCarryTheirTexts)
{
    CMainFrame& frame = *m_app->MainFrame;
    QStringList titles;
    for (QAction* action : frame.menuBar()->actions())
        titles << action->text();
    EXPECT_EQ(titles, QStringList({"&Datei", "&Ansicht", "Update", "Sonnlog", "Extras", "&Hilfe"}));

    QStringList file;
    // Only visible actions are listed, with separators as "-", so hidden entries do not appear in
    // the expected list.
    for (QAction* action : frame.Menu("&Datei")->actions()) {
        if (action->isVisible())
            file << (action->isSeparator() ? QString("-") : action->text());
    }
    EXPECT_EQ(file, QStringList({"&Neu\tStrg+N", QString::fromUtf8("Ö&ffnen...\tStrg+O"), QString::fromUtf8("Schließen"),
                                 "&Speichern\tStrg+S", "Speichern &unter...", "-", "&Drucken...\tStrg+P",
                                 "Seitenansicht", "Dru&ckeinrichtung...", "-", "Letzte Datei", "-", "&Beenden"}));
    EXPECT_EQ(frame.Action(ID_FILE_OPEN)->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(frame.Action(ID_FILE_PRINT)->shortcut(), QKeySequence("Ctrl+P"));
    QMenu* extras = frame.Menu("Extras");
    ASSERT_NE(extras, nullptr);
    QStringList extrasTexts;
    for (QAction* action : extras->actions())
        extrasTexts << action->text();
    EXPECT_EQ(extrasTexts, QStringList({"Ertrag-Dateien neu berechnen", QString::fromUtf8("Stromzähleranpassung"),
                                        "Einstellungen"}));

    auto* toolBar = frame.findChild<QToolBar*>("ToolBar");
    ASSERT_NE(toolBar, nullptr);
    QList<int> buttons;
    for (QAction* action : toolBar->actions())
        buttons << (action->isSeparator() ? 0 : action->data().toInt());
    EXPECT_EQ(buttons, QList<int>({ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_EDIT_CUT, ID_EDIT_COPY,
                                   ID_EDIT_PASTE, 0, ID_FILE_PRINT, ID_APP_ABOUT}));

    auto* idle = frame.statusBar()->findChild<QLabel*>("IdleText");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->text(), "Bereit");
    // The indicators are only checked to exist, not for their text.
    for (const char* indicator : {"IndicatorUF", "IndicatorNUM", "IndicatorRF"})
        EXPECT_NE(frame.statusBar()->findChild<QLabel*>(indicator), nullptr) << indicator;
}
