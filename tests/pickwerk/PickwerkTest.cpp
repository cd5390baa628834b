// Pickwerk's dialogs, headless: a timer acts on the active modal dialog while the export runs.
#include "Pickwerk.h"

#include "EndsWithStarter.h"

#include "platform/Clock.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using platform::DateTime;

namespace {

using Action = std::function<void(QDialog&)>;

// Runs export while action waits for its modal dialog and then acts on it. Returns the
// export's result; dialogSeen tells whether the dialog appeared, closed whether it is gone.
struct Outcome {
    // Holds what the export returned once its modal dialog closed.
    bool result = false;
    // Set only when a poll tick found a visible modal QDialog.
    bool dialogSeen = false;
    // True only when the dialog was seen and the QPointer to it became null before the export
    // returned, so the QDialog object was deleted, not merely hidden.
    bool destroyed = false;
};

// The export blocks in the dialog's modal event loop. Timers keep firing in that nested loop, so
// the poll started before the export can find the dialog and act on it from inside.
Outcome runWith(bool (*exportFunction)(), Action action)
{
    Outcome outcome;
    QPointer<QDialog> seen;
    auto* poll = new QTimer;
    poll->setInterval(10);
    // The lambda captures locals by reference. That holds up because the poll is deleted before
    // runWith returns.
    QObject::connect(poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Skips each tick until a modal QDialog is active and already shown.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the action runs, so the action runs once even when it leaves the dialog
        // open.
        poll->stop();
        // A QPointer becomes null when its QDialog is destroyed, which tells a deleted dialog from
        // one that was only closed.
        seen = dialog;
        outcome.dialogSeen = true;
        action(*dialog);
    });
    // Never leave a dialog open: a test that fails to close it closes it late.
    QTimer::singleShot(20000, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    poll->start();
    outcome.result = exportFunction();
    // Deleting the poll ends the polling even when no dialog ever appeared.
    delete poll;
    // Without a seen dialog this stays false, so a dialog that never appeared does not count as
    // destroyed.
    outcome.destroyed = outcome.dialogSeen && seen.isNull();
    return outcome;
}

void pressEscape(QDialog& dialog)
{
    QTest::keyClick(&dialog, Qt::Key_Escape);
}

void clickOk(QDialog& dialog)
{
    // A failed ASSERT returns from clickOk only, not from the test, so the dialog then stays open
    // until the fallback rejects it.
    auto* ok = dialog.findChild<QPushButton*>("1");
    ASSERT_NE(ok, nullptr);
    ok->click();
}

void closeBox(QDialog& dialog)
{
    // Closing a QDialog this way rejects it, as its close box would.
    dialog.close();
}

class Pickwerk : public ::testing::Test {
protected:
    // Fixes the clock, so the dialogs and the record below all see 5 March 2026, 12:00:00.
    void SetUp() override { platform::Clock::setFixed(DateTime(2026, 3, 5, 12, 0, 0)); }
    // Clears the fixed clock so that later tests see the real one.
    void TearDown() override { platform::Clock::clearFixed(); }
};

TEST_F(Pickwerk, EveryWayOfClosingGivesTrueAndDestroysTheDialog)
{
    // Three closings times two exports gives six runs. Each must return true, even after Escape or
    // the close box.
    const std::pair<const char*, Action> closings[] = {
        {"Escape", pressEscape}, {"OK", clickOk}, {"close box", closeBox}};
    const std::pair<const char*, bool (*)()> exports[] = {
        {"Kalender", Pickwerk_Kalender1_GetDate}, {"Datum und Uhrzeit", Pickwerk_DateTime1_GetDateTime}};
    for (const auto& [caption, function] : exports) {
        for (const auto& [how, action] : closings) {
            const Outcome outcome = runWith(function, action);
            // The caption and the way of closing name the failing pair.
            EXPECT_TRUE(outcome.dialogSeen) << caption << " / " << how;
            EXPECT_TRUE(outcome.result) << caption << " / " << how;
            EXPECT_TRUE(outcome.destroyed) << caption << " / " << how;
        }
    }
}

TEST_F(Pickwerk, CalendarDialog)
{
    // The checks run inside the open dialog; a failed ASSERT returns from this lambda only. The
    // final accept closes the dialog.
    runWith(Pickwerk_Kalender1_GetDate, [](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Kalender");
        EXPECT_TRUE(dialog.isModal());
        // A null parent means the dialog is a top-level window.
        EXPECT_EQ(dialog.parent(), nullptr);
        auto* calendar = dialog.findChild<QCalendarWidget*>("1001");
        auto* ok = dialog.findChild<QPushButton*>("1");
        ASSERT_TRUE(calendar && ok);
        // The preselected date is the fixed clock's day.
        EXPECT_EQ(calendar->selectedDate(), QDate(2026, 3, 5));
        EXPECT_EQ(calendar->locale().language(), QLocale::German);
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(ok->text(), "OK");
        // Inside the dialog, the button below the calendar, nothing overlapping.
        const QRect client = dialog.rect();
        EXPECT_TRUE(client.contains(calendar->geometry()));
        EXPECT_TRUE(client.contains(ok->geometry()));
        // The button's top lies below the calendar's bottom edge.
        EXPECT_GT(ok->y(), calendar->geometry().bottom());
        EXPECT_GE(calendar->width(), calendar->minimumSizeHint().width());
        EXPECT_GE(calendar->height(), calendar->minimumSizeHint().height());
        for (QWidget* control : std::initializer_list<QWidget*>{calendar, ok}) {
            EXPECT_TRUE(control->isVisible());
            // The TabFocus bit makes each control reachable with the Tab key.
            EXPECT_NE(control->focusPolicy() & Qt::TabFocus, 0);
        }
        // Renders the dialog into a pixmap and saves it next to the test binary for inspection.
        QPixmap shot = dialog.grab();
        EXPECT_TRUE(shot.save(QCoreApplication::applicationDirPath() + "/pickwerk_kalender.png"));
        dialog.accept();
    });
}

TEST_F(Pickwerk, DateAndTimeDialog)
{
    runWith(Pickwerk_DateTime1_GetDateTime, [](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Datum und Uhrzeit");
        auto* date = dialog.findChild<QDateEdit*>("1003");
        auto* dropDown = dialog.findChild<QDateEdit*>("1004");
        auto* time = dialog.findChild<QTimeEdit*>("1005");
        auto* ok = dialog.findChild<QPushButton*>("1");
        ASSERT_TRUE(date && dropDown && time && ok);
        EXPECT_TRUE(ok->isDefault());
        // The German long form of the fixed clock's day.
        EXPECT_EQ(date->text(), "Donnerstag, 5. März 2026");
        EXPECT_FALSE(date->calendarPopup());
        EXPECT_TRUE(dropDown->calendarPopup());
        EXPECT_EQ(time->text(), "12:00:00");
        // The mask drops the vertical alignment bits, so only the horizontal alignment is
        // compared.
        for (QAbstractSpinBox* edit : std::initializer_list<QAbstractSpinBox*>{date, dropDown, time})
            EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        // The drop-down calendar and the date field show the same day, whichever is changed.
        date->setDate(QDate(2026, 12, 24));
        // Changing the date field updates the drop-down, and the next step checks the reverse
        // direction.
        EXPECT_EQ(dropDown->date(), QDate(2026, 12, 24));
        dropDown->setDate(QDate(2027, 1, 1));
        EXPECT_EQ(date->date(), QDate(2027, 1, 1));
        // Restores the clock's day before the layout checks and the screenshot.
        date->setDate(QDate(2026, 3, 5));
        // Side by side, the time below, the button at the bottom; all inside the dialog.
        const QRect client = dialog.rect();
        for (QWidget* control : std::initializer_list<QWidget*>{date, dropDown, time, ok})
            EXPECT_TRUE(client.contains(control->geometry())) << control->objectName().toStdString();
        // The drop-down starts to the right of the date field's right edge.
        EXPECT_GT(dropDown->x(), date->geometry().right());
        EXPECT_GT(time->y(), date->geometry().bottom());
        EXPECT_GT(ok->y(), time->geometry().bottom());
        QPixmap shot = dialog.grab();
        EXPECT_TRUE(shot.save(QCoreApplication::applicationDirPath() + "/pickwerk_datum_uhrzeit.png"));
        dialog.accept();
    });
}

TEST_F(Pickwerk, RecordHoldsTheMomentItWasMade)
{
    // A record built under the fixed clock takes that clock's moment.
    const CPickwerk_PARAMETERS record;
    EXPECT_TRUE(record.dtDateTime.isValid());
    EXPECT_EQ(record.dtDateTime, DateTime(2026, 3, 5, 12, 0, 0));
}

// A plain TEST with no fixture and no fixed clock. The exports run in a separate probe process,
// because this process already has a QApplication.
TEST(PickwerkWithoutApplication, NoDialogAndFalse)
{
    QProcess process;
    endWithStarter(process);
    process.start(PICKWERK_PROBE_PATH, QStringList());
    // Waits at most 60 s, so a probe that hangs fails the test instead of blocking it.
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // "0 0" means that both exports returned false in the probe.
    EXPECT_EQ(process.readAllStandardOutput().trimmed(), "0 0");
}

} // namespace
