// The two meter dialogs: what they propose, what "Start" accepts, and a screenshot of each
// beside the test program.

#include "sonnwacht/shell/CDlg_Zaehleranpassung.h"
#include "sonnwacht/shell/CDlg_Zaehleranpassung_entfernen.h"
#include "sonnwacht/shell/CMeterAdjustCommands.h"

#include "JobRunner.h"
#include "RecordingJobUi.h"

#include "MeterProject.h"

#include "platform/ScriptedMessageService.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using platform::DateTime;

namespace {

// Finds a child widget by object name; when none exists it records a non-fatal failure naming it
// and returns nullptr.
template <typename T>
T* child(QWidget& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Showing the dialog and processing events first lets it lay out before the grab; the PNG goes
// beside the test executable.
void save(QWidget& dialog, const char* name)
{
    dialog.show();
    QCoreApplication::processEvents();
    const QString path = QCoreApplication::applicationDirPath() + "/" + name;
    EXPECT_TRUE(dialog.grab().toImage().save(path)) << path.toStdString();
}

// Each test gets a fresh MeterProject and a message guard; tests read the guard to see which texts
// were shown.
class MeterDialogs : public ::testing::Test {
protected:
    MeterProject project;
    platform::ScriptedMessageService::Guard messages;
};

TEST_F(MeterDialogs, TheAdjustmentDialogProposesThePeriodAfterTheLastAdjustment)
{
    // Both values are set before the dialog is built, and the edits show them with a comma and
    // three decimals: 1234.5 becomes "1234,500".
    SonnwachtContext::project().GesamtwertZaehlerAlt = 1234.5;
    SonnwachtContext::project().EinbauwertZaehlerNeu = 15000.0;
    CDlg_Zaehleranpassung dialog;
    EXPECT_EQ(child<QDateEdit>(dialog, "Picker1008")->date(), QDate(2007, 6, 1));
    EXPECT_EQ(child<QDateEdit>(dialog, "Picker1009")->date(), QDate(2007, 6, 14));
    EXPECT_EQ(child<QLineEdit>(dialog, "Edit1000")->text(), "1234,500");
    // Two inverters of 390 and 780 Wh a day over 14 days, with both meter offsets.
    EXPECT_EQ(child<QLineEdit>(dialog, "Edit1001")->text(), "15000,000");
    // 390 + 780 = 1170 Wh a day over 14 days gives 16380 Wh, or 16.38 kWh; 15000 − 1234.5 + 16.38
    // = 13781.88. The actual reading starts equal to this, so Edit1004 shows no difference.
    EXPECT_EQ(child<QLineEdit>(dialog, "Edit1002")->text(), "13781,880");
    EXPECT_EQ(child<QLineEdit>(dialog, "Edit1003")->text(), "13781,880");
    EXPECT_EQ(child<QLineEdit>(dialog, "Edit1004")->text(), "0,000");
    save(dialog, "meter_adjustment_dialog.png");
}

TEST_F(MeterDialogs, StartRefusesAReadingThatIsNoNumberAndAcceptsAComma)
{
    CDlg_Zaehleranpassung dialog;
    // A reading that is no number leaves the result Rejected and shows exactly one message naming
    // the field.
    child<QLineEdit>(dialog, "Edit1003")->setText("abc");
    child<QPushButton>(dialog, "Button1020")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    ASSERT_EQ(messages->count(), 1u);
    EXPECT_EQ(messages->shown().front().text,
              "Fehler!\n\nEingabe \"Tatsächlicher Zählerstand am Enddatum\" ist fehlerhaft.\t");

    // Surrounding spaces and a decimal comma are accepted. With no offsets set here, the expected
    // reading is 16.38 kWh, so the difference is 12345.678 − 16.38 = 12329.298 kWh; the record
    // holds it in Wh as 12345678 − 16380.
    child<QLineEdit>(dialog, "Edit1003")->setText(" 12345,678 ");
    child<QPushButton>(dialog, "Button1020")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.record().ActualReading, 12345.678);
    EXPECT_NEAR(dialog.record().Difference, 12345678.0 - 16380.0, 1e-6);
    EXPECT_EQ(child<QLineEdit>(dialog, "Edit1004")->text(), "12329,298");
    EXPECT_EQ(dialog.record().EndDate, DateTime(2007, 6, 14));
}

TEST_F(MeterDialogs, AnEndDateOfTodayIsRefused)
{
    CDlg_Zaehleranpassung dialog;
    // 15 June 2007 is the day after the last record of 14 June; UpdateValues refuses it, and the
    // last message names 14.06.2007.
    child<QDateEdit>(dialog, "Picker1009")->setDate(QDate(2007, 6, 15));
    EXPECT_FALSE(dialog.UpdateValues());
    ASSERT_GE(messages->count(), 1u);
    EXPECT_EQ(messages->shown().back().text,
              "Fehler!\n\nEnddatum liegt nach Datum des letzten Datensatzes vom 14.06.2007.");
}

TEST_F(MeterDialogs, TheRemovalDialogProposesTheFirstDailyFileUpToYesterday)
{
    CDlg_Zaehleranpassung_entfernen dialog;
    EXPECT_EQ(child<QDateEdit>(dialog, "Picker1008")->date(), QDate(2007, 6, 1));
    EXPECT_EQ(child<QDateEdit>(dialog, "Picker1009")->date(), QDate(2007, 6, 14));
    // The removal dialog proposes the whole 16.38 kWh yield of 1 to 14 June for removal.
    EXPECT_EQ(child<QLineEdit>(dialog, "Edit1002")->text(), "16,380");
    save(dialog, "meter_removal_dialog.png");
    // Starting with the proposed values is accepted without any message.
    child<QPushButton>(dialog, "Button1020")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(messages->count(), 0u);
}

TEST_F(MeterDialogs, TheCommandsStartTheirJobOnlyAfterOk)
{
    RecordingJobUi ui;
    JobRunner runner(ui);
    CMeterAdjustCommands commands(runner);
    // Exec stands in for the modal loop; a Rejected answer makes the command return false and
    // starts no job.
    commands.Exec = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
    EXPECT_FALSE(commands.OnExtrasMeterAdjustInsert(nullptr));
    EXPECT_FALSE(runner.busy());

    // This hook enters 18,380 as the actual reading, clicks Start and passes the dialog's own
    // result back to the command.
    commands.Exec = [](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("Edit1003")->setText("18,380");
        dialog.findChild<QPushButton*>("Button1020")->click();
        return dialog.result();
    };
    ASSERT_TRUE(commands.OnExtrasMeterAdjustInsert(nullptr));
    QElapsedTimer timer;
    timer.start();
    // Processes events in 10 ms slices until the job ends, giving up after 100 seconds.
    while (runner.busy() && timer.elapsed() < 100000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(runner.busy());
    // The finished job records the end date, 14 June 2007, as the last meter adjustment and shows
    // one success message.
    EXPECT_EQ(SonnwachtContext::project().DatumLetzteZaehlerAnpassung, DateTime(2007, 6, 14));
    ASSERT_EQ(messages->count(), 1u);
    EXPECT_EQ(messages->shown().front().text,
              "Werte der Datenbank wurden erfolgreich an den tatsächlichen Stromzählerstand angepasst.");
}

} // namespace
