// "Projekteinstellungen" driven headless: its checks, the inverter page and its modes.

#include "ShellFixture.h"

#include "DemoProject.h"
#include "EventPump.h"
#include "ProjectRecords.h"

#include "sonnwacht/shell/CDlg_ProjectParam_Page2.h"
#include "sonnwacht/shell/CDlg_ProjectParameters.h"
#include "sonnwacht/shell/CDlg_WrAdresse.h"
#include "sonnwacht/shell/CProjectParamPages.h"

#include "sonnwacht/data/CProjectFile.h"
#include "sonnwacht/data/DataLimits.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "platform/Cp1252.h"
#include "platform/TextFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QCoreApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Each test starts from freshly copied templates and a default record named "Anlage". The tests
// read m_record after OnOK, which shows that the dialog writes its fields back into the record it
// was opened on.
class SettingsDialog : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // ASSERT in SetUp ends the test before its body runs if the templates cannot be copied.
        ASSERT_TRUE(DemoProject::CopyTemplates(dataFolder()));
        m_record = CProjectParameters();
        m_record.ProjectName = "Anlage";
    }
    // existing opens an already open project, whose name is then fixed. nameOnly is the save-as
    // mode, where only the name stays editable. The dialog has no parent and is owned by the
    // returned pointer.
    std::unique_ptr<CDlg_ProjectParameters> open(bool existing = false, bool nameOnly = false)
    {
        return std::make_unique<CDlg_ProjectParameters>(nullptr, m_record, existing, nameOnly);
    }
    CProjectParameters m_record;
};

// Returns the text of one column for every top-level row, in list order. On the address list,
// column 0 is the "WR n" label and column 1 the address.
QStringList rows(const QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

struct TypedCase {
    const char* tariff;
    const char* previousMeters;
    bool accepted;
    double stored;           // Verguetung after OK
    const char* message;     // the refusal, empty when accepted
};

// Both a comma and a point are read as the decimal mark. A tariff of zero, a negative tariff or a
// non-numeric tariff is refused. A previous-meters total may be zero ("0,000") but not empty or
// non-numeric. Each refusal names the field in quotes and ends with a tab.
const TypedCase kTypedCases[] = {
    {"0,15", "0,000", true, 0.15, ""},
    {"0.2", "12,5", true, 0.2, ""},
    {"0", "0", false, 0, "Fehler!\n\nEingabe \"Einspeisevergütung\" ist fehlerhaft.\t"},
    {"abc", "0", false, 0, "Fehler!\n\nEingabe \"Einspeisevergütung\" ist fehlerhaft.\t"},
    {"-1", "0", false, 0, "Fehler!\n\nEingabe \"Einspeisevergütung\" ist fehlerhaft.\t"},
    {"0,1", "abc", false, 0, "Fehler!\n\nEingabe \"Gesamtwert aller vorherigen Stromzähler\" ist fehlerhaft.\t"},
    {"0,1", "", false, 0, "Fehler!\n\nEingabe \"Gesamtwert aller vorherigen Stromzähler\" ist fehlerhaft.\t"},
};

} // namespace

TEST_F(SettingsDialog, TypedNumbersAreReadWithACommaAndRefusedWhenTheyAreNoNumbers)
{
    // Messages are cleared and the record is restored at the end of each pass, so every case
    // starts from the same record and sees only its own refusal.
    for (const TypedCase& c : kTypedCases) {
        SCOPED_TRACE(std::string(c.tariff) + " / " + c.previousMeters);
        (*m_messages)->clear();
        // Kept to prove that a refused OK changes none of the compared fields, not even those
        // parsed before the bad one.
        const CProjectParameters before = m_record;
        auto dialog = open();
        dialog->Page1()->TariffEdit()->setText(QString::fromUtf8(c.tariff));
        dialog->Page7()->PreviousMetersEdit()->setText(QString::fromUtf8(c.previousMeters));
        // OnOK is called directly rather than through an exec loop; its return value says whether
        // the input was accepted.
        EXPECT_EQ(dialog->OnOK(), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(messages().empty());
            EXPECT_DOUBLE_EQ(m_record.Verguetung, c.stored);
        } else {
            EXPECT_EQ(messages(), std::vector<std::string>{c.message});
            ExpectSameRecord(m_record, before);
        }
        // Needed after accepted cases, which have changed Verguetung.
        m_record = before;
    }
}

// A tariff typed as "0,15" is stored as 0.15 and appears in the project file with a point and five
// decimals: ">0.15000<".
TEST_F(SettingsDialog, TheTariffIsWrittenToTheProjectFileWithAPoint)
{
    const std::string path = DemoProject::Create(dataFolder(), DemoProject::Record());
    ASSERT_FALSE(path.empty());
    CProjectParameters demo;
    demo.ProjectFileName = "Demo.xmk";
    ASSERT_TRUE(CProjectFile::ReadWrite("Demo.xmk", CProjectFile::ReadFile, &demo));
    CDlg_ProjectParameters dialog(nullptr, demo, true, false);
    dialog.Page1()->TariffEdit()->setText("0,15");
    ASSERT_TRUE(dialog.OnOK());
    // The file is written here from the record that OnOK updated, and then its raw bytes are
    // searched.
    ASSERT_TRUE(CProjectFile::ReadWrite("Demo.xmk", CProjectFile::WriteFile, &demo));
    std::string text;
    ASSERT_TRUE(platform::TextFile::readBytes(path, text));
    EXPECT_NE(text.find(">0.15000<"), std::string::npos);
}

// Each number gets a comma and a fixed count of decimals. The tariff has five (0.5 gives
// "0,50000"), the power two ("12,25") and the meter total three ("1234,500").
TEST_F(SettingsDialog, PagesShowTheRecordWithADecimalComma)
{
    m_record.Verguetung = 0.5;
    m_record.Leistung_PV_kWp = 12.25;
    m_record.GesamtwertZaehlerAlt = 1234.5;
    m_record.RowsPerChart = 25;
    m_record.Intervall = 900;
    auto dialog = open();
    QStringList tabs;
    for (int i = 0; i < dialog->Tabs()->count(); ++i)
        tabs << dialog->Tabs()->tabText(i);
    EXPECT_EQ(tabs, QStringList({"Allgemein", "PV-Anlage", "Sonnlog", "E-Mail", "Tagesfiles", "Darstellung",
                                 QString::fromUtf8("Stromzähler")}));
    EXPECT_EQ(dialog->Tabs()->currentIndex(), 0);
    EXPECT_EQ(dialog->Page1()->TariffEdit()->text(), "0,50000");
    EXPECT_EQ(dialog->Page2()->PowerEdit()->text(), "12,25");
    EXPECT_EQ(dialog->Page7()->PreviousMetersEdit()->text(), "1234,500");
    // The rows choice runs from 10 to 500 inclusive: 500 − 10 + 1 = 491 entries.
    EXPECT_EQ(dialog->Page6()->RowsList()->count(), 491);
    EXPECT_EQ(dialog->Page6()->RowsList()->itemText(0), "10");
    EXPECT_EQ(dialog->Page6()->RowsList()->itemText(490), "500");
    EXPECT_EQ(dialog->Page6()->RowsList()->currentText(), "25");
    EXPECT_EQ(dialog->Page5()->IntervalList()->currentText(), "900");
    // Index 2 stands for three inverters in the next test, so these 500 entries run from 1 to 500.
    EXPECT_EQ(dialog->Page2()->CountList()->count(), 500);
}

// Raising the count adds rows that take their addresses from WrAddresses. This holds even past the
// old WrNumber, so "33" at slot 2 comes back, while unset slots show "-1".
TEST_F(SettingsDialog, CountListAddsAndDropsRowsWithTheStoredAddresses)
{
    m_record.WrNumber = 1;
    m_record.WrAddresses[0] = "07";
    m_record.WrAddresses[2] = "33";
    auto dialog = open();
    CDlg_ProjectParam_Page2* page = dialog->Page2();
    // Index 2 means three inverters.
    page->CountList()->setCurrentIndex(2);
    EXPECT_EQ(rows(page->AddressList(), 0), QStringList({"WR 1", "WR 2", "WR 3"}));
    EXPECT_EQ(rows(page->AddressList(), 1), QStringList({"07", "-1", "33"}));
    EXPECT_TRUE(page->RemoveButton()->isEnabled());
    ASSERT_TRUE(dialog->OnOK());
    EXPECT_EQ(m_record.WrNumber, 3);
    EXPECT_EQ(m_record.WrAddresses[1], "-1");
    EXPECT_EQ(m_record.WrAddresses[3], "-1");
    // WrAddresses keeps its full MAX_WR_NUMBER length and does not shrink to WrNumber.
    EXPECT_EQ(m_record.WrAddresses.size(), std::size_t(MAX_WR_NUMBER));
}

TEST_F(SettingsDialog, RemoveTakesTheLastInverterWhateverRowIsSelected)
{
    m_record.WrNumber = 3;
    m_record.WrAddresses[0] = "1";
    m_record.WrAddresses[1] = "2";
    m_record.WrAddresses[2] = "3";
    auto dialog = open();
    CDlg_ProjectParam_Page2* page = dialog->Page2();
    // The first row is selected only to show that the selection is ignored.
    page->AddressList()->setCurrentItem(page->AddressList()->topLevelItem(0));
    page->RemoveButton()->click();
    EXPECT_EQ(rows(page->AddressList(), 0), QStringList({"WR 1", "WR 2"}));
    EXPECT_EQ(page->CountList()->currentText(), "2");
    page->RemoveButton()->click();
    // With one inverter left, Remove is disabled, so the count cannot drop below one. The
    // remaining address "1" shows that the first row was kept.
    EXPECT_FALSE(page->RemoveButton()->isEnabled());
    EXPECT_EQ(rows(page->AddressList(), 1), QStringList({"1"}));
}

// Starting at 499 leaves room for exactly one Add. The new row is number 500, and at that limit
// Add turns off.
TEST_F(SettingsDialog, AddAsksForTheAddressAndStopsAtFiveHundred)
{
    m_record.WrNumber = 499;
    auto dialog = open();
    CDlg_ProjectParam_Page2* page = dialog->Page2();
    std::string shownNumber;
    // RunAddressDialog stands in for running the address dialog modally. The lambda returns the
    // result code the page would otherwise get from exec.
    page->RunAddressDialog = [&](CDlg_WrAdresse& address) {
        shownNumber = address.InverterEdit()->text().toStdString();
        // A newly added inverter starts with "00" in the address field.
        EXPECT_EQ(address.AddressEdit()->text(), "00");
        address.AddressEdit()->setText("A5");
        return address.OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    EXPECT_TRUE(page->AddButton()->isEnabled());
    page->AddButton()->click();
    EXPECT_EQ(shownNumber, "Wechselrichter 500");
    EXPECT_EQ(page->AddressList()->topLevelItemCount(), 500);
    EXPECT_EQ(page->AddressList()->topLevelItem(499)->text(1), "A5");
    EXPECT_EQ(page->CountList()->currentText(), "500");
    EXPECT_FALSE(page->AddButton()->isEnabled());
    ASSERT_TRUE(dialog->OnOK());
    EXPECT_EQ(m_record.WrNumber, 500);
    EXPECT_EQ(m_record.WrAddresses[499], "A5");
}

// An empty address, or one containing ";", ":" or a tab, is refused. The tab case gets the same
// message, which names only ";" and ":". On refusal, Address keeps the value the dialog was given.
TEST_F(SettingsDialog, AddressesThatWouldShiftTheYieldFilesAreRefused)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "Bitte geben Sie eine Adresse ein"},
        {"1;2", "Die Adresse darf die Zeichen \";\" und \":\" nicht enthalten."},
        {"1:2", "Die Adresse darf die Zeichen \";\" und \":\" nicht enthalten."},
        {"1\t2", "Die Adresse darf die Zeichen \";\" und \":\" nicht enthalten."},
        {"12", ""},
    };
    for (const auto& [address, refusal] : cases) {
        SCOPED_TRACE(address);
        (*m_messages)->clear();
        // Index 1 is shown one-based as "Wechselrichter 2".
        CDlg_WrAdresse dialog(nullptr, 3, 1, "old");
        EXPECT_EQ(dialog.InverterEdit()->text(), "Wechselrichter 2");
        dialog.AddressEdit()->setText(QString::fromUtf8(address));
        EXPECT_EQ(dialog.OnOK(), std::string(refusal).empty());
        if (std::string(refusal).empty()) {
            EXPECT_EQ(dialog.Address, address);
            EXPECT_TRUE(messages().empty());
        } else {
            EXPECT_EQ(dialog.Address, "old");
            EXPECT_EQ(messages(), std::vector<std::string>{refusal});
        }
    }
}

// Edit stays disabled until a row is selected. It then changes the address of that row (index 1)
// and leaves the count alone.
TEST_F(SettingsDialog, EditChangesTheSelectedRowsAddress)
{
    m_record.WrNumber = 2;
    auto dialog = open();
    CDlg_ProjectParam_Page2* page = dialog->Page2();
    EXPECT_FALSE(page->EditButton()->isEnabled());
    page->AddressList()->setCurrentItem(page->AddressList()->topLevelItem(1));
    EXPECT_TRUE(page->EditButton()->isEnabled());
    page->RunAddressDialog = [](CDlg_WrAdresse& address) {
        EXPECT_EQ(address.InverterEdit()->text(), "Wechselrichter 2");
        address.AddressEdit()->setText("B2");
        return address.OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    page->EditButton()->click();
    ASSERT_TRUE(dialog->OnOK());
    EXPECT_EQ(m_record.WrAddresses[1], "B2");
    EXPECT_EQ(m_record.WrNumber, 2);
}

// "Bearbeiten" follows the list's focus: losing it disables the button, getting it enables it
// again. Focus that moves from the list to the button itself (a click on it) keeps it usable.
TEST_F(SettingsDialog, EditFollowsTheFocusOfTheAddressList)
{
    m_record.WrNumber = 3;
    auto dialog = open();
    // Switching to the inverter tab makes its widgets visible, so they can take focus.
    dialog->findChild<QTabWidget*>()->setCurrentIndex(1);
    // Focus is delivered only to an active window, so the dialog is shown and activated, and
    // events are pumped until that has happened.
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(pumpUntil([&] { return dialog->isActiveWindow(); }));
    CDlg_ProjectParam_Page2* page = dialog->Page2();
    QTreeWidget* list = page->AddressList();
    QPushButton* edit = page->EditButton();
    const struct {
        const char* what;
        QWidget* focus;
        bool enabled;
    } steps[] = {
        {"list", list, true},
        {"count list", page->CountList(), false},
        {"list again", list, true},
        {"power", page->PowerEdit(), false},
        {"list once more", list, true},
        {"the button itself", edit, true},
    };
    // A row is selected first, so the button's state depends only on where the focus is.
    list->setCurrentItem(list->topLevelItem(2));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.focus->setFocus(Qt::MouseFocusReason);
        // Focus changes arrive as events, so the loop waits until the widget really has focus
        // before checking the button.
        ASSERT_TRUE(pumpUntil([&] { return step.focus->hasFocus(); }));
        EXPECT_EQ(edit->isEnabled(), step.enabled);
    }
    page->RunAddressDialog = [](CDlg_WrAdresse& address) {
        address.AddressEdit()->setText("C3");
        return address.OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    // Focus is now on the button itself, so the click still edits row 2.
    edit->click();
    ASSERT_TRUE(dialog->OnOK());
    EXPECT_EQ(m_record.WrAddresses[2], "C3");
}

// Count, Remove and tariff are all changed, then reject. The record is untouched, so changes reach
// it only through OK.
TEST_F(SettingsDialog, CancelAfterInverterChangesLeavesTheRecordAsItWas)
{
    m_record.WrNumber = 2;
    const CProjectParameters before = m_record;
    auto dialog = open();
    // Index 9 means ten inverters.
    dialog->Page2()->CountList()->setCurrentIndex(9);
    dialog->Page2()->RemoveButton()->click();
    dialog->Page1()->TariffEdit()->setText("0,3");
    dialog->reject();
    ExpectSameRecord(m_record, before);
}

// When the open project is edited, its name field is disabled and read-only while the other fields
// stay editable. OK succeeds without any message, although a project of that name exists.
TEST_F(SettingsDialog, OpenProjectModeFixesTheNameAndNeverAsksAboutAnExistingProject)
{
    ASSERT_FALSE(DemoProject::Create(dataFolder(), DemoProject::Record()).empty());
    m_record = DemoProject::Record();
    m_record.ProjectName = "Demo";
    auto dialog = open(true, false);
    EXPECT_FALSE(dialog->Page1()->NameEdit()->isEnabled());
    EXPECT_TRUE(dialog->Page1()->NameEdit()->isReadOnly());
    EXPECT_TRUE(dialog->Page1()->TariffEdit()->isEnabled());
    ASSERT_TRUE(dialog->OnOK());
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(fs::exists(dataFolder() + "/Projekte/Demo/Result.zab"));
}

// Save-as mode: spot checks across pages 1, 2, 4 and 7 show everything disabled except the name.
TEST_F(SettingsDialog, SaveAsModeLeavesOnlyTheNameEditable)
{
    auto dialog = open(false, true);
    EXPECT_TRUE(dialog->Page1()->NameEdit()->isEnabled());
    EXPECT_FALSE(dialog->Page1()->NameEdit()->isReadOnly());
    EXPECT_FALSE(dialog->Page1()->TariffEdit()->isEnabled());
    EXPECT_FALSE(dialog->Page2()->CountList()->isEnabled());
    EXPECT_FALSE(dialog->Page2()->AddButton()->isEnabled());
    EXPECT_FALSE(dialog->Page4()->PermanentBox()->isEnabled());
    EXPECT_FALSE(dialog->Page7()->NewMeterEdit()->isEnabled());
}

// "Datei › Neu" and "Speichern unter..." open with the keyboard in the name field and its text
// selected, so typing replaces the placeholder; the open project's settings, whose name is fixed,
// do not. OK with the placeholder names it once in its own quotation marks.
TEST_F(SettingsDialog, ANameToGiveHasTheKeyboardAndThePlaceholderIsRefusedByName)
{
    const struct {
        const char* mode;
        bool existing;
        bool nameOnly;
        bool nameFocused;
    } modes[] = {
        {"Datei › Neu", false, false, true},
        {"Speichern unter...", false, true, true},
        {"Einstellungen", true, false, false},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        (*m_messages)->clear();
        m_record = CProjectParameters();
        auto dialog = open(m.existing, m.nameOnly);
        // In save-as mode the test puts the placeholder into the name field itself. In new-project
        // mode it is already there from the default record's dialog.
        if (m.nameOnly)
            dialog->SetProjectNameText(CProjectParameters::kPlaceholderName);
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(pumpUntil([&] { return dialog->isActiveWindow(); }));
        QLineEdit* name = dialog->Page1()->NameEdit();
        // focusWidget is checked only after activation, because an inactive window reports no
        // focus widget.
        EXPECT_EQ(QApplication::focusWidget() == name, m.nameFocused);
        if (m.nameFocused) {
            EXPECT_EQ(name->selectedText().toStdString(), CProjectParameters::kPlaceholderName);
            EXPECT_FALSE(dialog->OnOK());
            // The refusal gives the general field error and then names the placeholder in its own
            // quotation marks.
            EXPECT_EQ(messages(), std::vector<std::string>{
                                      "Fehler!\n\nEingabe \"Projektname\" ist fehlerhaft.\t\n\n"
                                      "Der Projektname \"N E U E R    P R O J E K T N A M E\" ist nur ein Platzhalter: "
                                      "Bitte geben Sie dem Projekt einen Namen."});
        }
        // Closes the shown dialog before the next mode opens another.
        dialog->reject();
    }
}

// The manual's mail set-up names the fields of the "E-Mail" page as the dialog labels them.
TEST_F(SettingsDialog, TheManualNamesTheMailFieldsAsTheDialogLabelsThem)
{
    // The manual is read as raw bytes and converted from CP1252 to UTF-8. Without that conversion,
    // labels with umlauts could not match.
    std::ifstream in(binFolder() + "/Dokumentation/Sonnwacht_Manual_D.htm", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // simplified folds line breaks and runs of spaces, so a label wrapped across lines in the HTML
    // still matches.
    const QString manual = QString::fromStdString(platform::Cp1252::toUtf8(bytes.str())).simplified();
    auto dialog = open();
    EXPECT_EQ(dialog->Tabs()->tabText(3).toStdString(), "E-Mail");
    QStringList labels;
    for (const QLabel* label : dialog->Page4()->findChildren<QLabel*>())
        labels << label->text();
    for (const QCheckBox* box : dialog->Page4()->findChildren<QCheckBox*>())
        labels << box->text();
    // Fixing the count at five means a label added to the page without a matching entry in the
    // manual is noticed. The list is printed on failure.
    EXPECT_EQ(labels.size(), 5) << labels.join(", ").toStdString();
    for (const QString& label : labels)
        EXPECT_TRUE(manual.contains("<b>" + label + "</b>")) << label.toStdString();
}

// On the Sonnlog page, the connection name is editable only while its select box is unchecked. On
// the mail page, permanent internet also disables both the select box and the connection name, and
// unchecking it enables them again.
TEST_F(SettingsDialog, ConnectionNamesFollowTheirCheckBoxes)
{
    m_record.SelectDFUeSonnlog = false;
    m_record.PermanentInternet = false;
    m_record.SelectDFUeInternet = false;
    auto dialog = open();
    CDlg_ProjectParam_Page3* sonnlog = dialog->Page3();
    EXPECT_TRUE(sonnlog->ConnectionEdit()->isEnabled());
    sonnlog->SelectBox()->setChecked(true);
    EXPECT_FALSE(sonnlog->ConnectionEdit()->isEnabled());

    CDlg_ProjectParam_Page4* mail = dialog->Page4();
    EXPECT_TRUE(mail->SelectBox()->isEnabled());
    EXPECT_TRUE(mail->ConnectionEdit()->isEnabled());
    mail->SelectBox()->setChecked(true);
    EXPECT_FALSE(mail->ConnectionEdit()->isEnabled());
    mail->SelectBox()->setChecked(false);
    mail->PermanentBox()->setChecked(true);
    EXPECT_FALSE(mail->SelectBox()->isEnabled());
    EXPECT_FALSE(mail->ConnectionEdit()->isEnabled());
    mail->PermanentBox()->setChecked(false);
    EXPECT_TRUE(mail->SelectBox()->isEnabled());
    EXPECT_TRUE(mail->ConnectionEdit()->isEnabled());
}

// One picture per page of the demo project's settings, beside the test program.
TEST_F(SettingsDialog, Screenshots)
{
    m_record = DemoProject::Record();
    m_record.MailSubject = "Sonnlog Tagesdaten";
    m_record.IP_Sonnlog = "192.168.0.30";
    m_record.SonnlogURL = "http://192.168.0.30/status.html";
    CDlg_ProjectParameters dialog(nullptr, m_record, true, false);
    dialog.show();
    // Tabs are saved one-based, as projekteinstellungen_1.png and so on. processEvents lets the
    // newly selected page lay out and paint before grab.
    for (int page = 0; page < dialog.Tabs()->count(); ++page) {
        dialog.Tabs()->setCurrentIndex(page);
        QCoreApplication::processEvents();
        const QString path = QCoreApplication::applicationDirPath()
            + QString("/projekteinstellungen_%1.png").arg(page + 1);
        EXPECT_TRUE(dialog.grab().toImage().save(path)) << path.toStdString();
    }
    // The address dialog is grabbed the same way, after one pass of the event loop.
    CDlg_WrAdresse address(nullptr, 23);
    address.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(address.grab().toImage().save(QCoreApplication::applicationDirPath() + "/adresse_hinzufuegen.png"));
}
