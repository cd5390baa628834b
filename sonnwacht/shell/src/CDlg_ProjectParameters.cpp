/*
 * Shows a tabbed dialog of seven pages that all edit one working copy of the project parameters,
 * so the caller's record stays untouched until OK succeeds. On OK the pages store their fields
 * into a copy of that working record, and the result is then checked, given its paths and, for a
 * new project, given room by deleting a same-named project once the user agrees. Only when every
 * step passes is the working copy copied into the caller's record and the dialog closed. An
 * existing project gets a locked name field. A new one opens with the name field focused. In
 * name-only mode every page is disabled and the name must differ from the one the dialog started
 * with.
 */
#include "sonnwacht/shell/CDlg_ProjectParameters.h"

#include "sonnwacht/shell/CDlg_ProjectParam_Page2.h"
#include "sonnwacht/shell/CProjectFolders.h"
#include "sonnwacht/shell/CProjectParamPages.h"

#include "platform/MessageService.h"
#include "platform/Numbers.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A typed number: digits with at most one "," or "." as the decimal mark, an optional sign.
bool isTypedNumber(const QLineEdit* edit)
{
    // Matches "12", "-3,5", " .75 " and "7.", but not "1.2.3", "1e3" or an empty field; blanks
    // around the number are allowed.
    static const QRegularExpression number(R"(^\s*[+-]?(\d+([.,]\d*)?|[.,]\d+)\s*$)");
    return number.match(edit->text()).hasMatch();
}

std::string inputError(const char* field)
{
    // The field label appears in quotes; CheckInput may append a further reason after a blank
    // line.
    return std::string("Fehler!\n\nEingabe \"") + field + "\" ist fehlerhaft.\t";
}

} // namespace

// m_saved keeps the values from entry, so the name-only check can compare against them; m_working
// is what the pages edit.
CDlg_ProjectParameters::CDlg_ProjectParameters(QWidget* parent, CProjectParameters& record,
                                               bool existingProject, bool nameOnly)
    : QDialog(parent), ExistingProject(existingProject), NameOnly(nameOnly), m_record(record),
      m_saved(record), m_working(record)
{
    setWindowTitle("Projekteinstellungen");
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    // All seven pages are handed the same working copy.
    m_page1 = new CDlg_ProjectParam_Page1(m_tabs, m_working);
    m_page2 = new CDlg_ProjectParam_Page2(m_tabs, m_working);
    m_page3 = new CDlg_ProjectParam_Page3(m_tabs, m_working);
    m_page4 = new CDlg_ProjectParam_Page4(m_tabs, m_working);
    m_page5 = new CDlg_ProjectParam_Page5(m_tabs, m_working);
    m_page6 = new CDlg_ProjectParam_Page6(m_tabs, m_working);
    m_page7 = new CDlg_ProjectParam_Page7(m_tabs, m_working);
    m_tabs->addTab(m_page1, "Allgemein");
    m_tabs->addTab(m_page2, "PV-Anlage");
    m_tabs->addTab(m_page3, "Sonnlog");
    m_tabs->addTab(m_page4, "E-Mail");
    m_tabs->addTab(m_page5, "Tagesfiles");
    m_tabs->addTab(m_page6, "Darstellung");
    m_tabs->addTab(m_page7, QString::fromUtf8("Stromzähler"));
    m_tabs->setCurrentIndex(0);
    layout->addWidget(m_tabs);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText("OK");
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText("Abbrechen");
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlg_ProjectParameters::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlg_ProjectParameters::reject);
    layout->addWidget(buttons);

    if (ExistingProject)
        m_page1->LockName();
    else
        FocusName();
    // DisableAll is called on each page in turn, so no page stays editable in name-only mode.
    if (NameOnly) {
        for (CProjectParamPage* page : std::initializer_list<CProjectParamPage*>{
                 m_page1, m_page2, m_page3, m_page4, m_page5, m_page6, m_page7})
            page->DisableAll();
    }
    resize(640, 440);
}

void CDlg_ProjectParameters::SetProjectNameText(const std::string& name)
{
    // Focusing again selects the new text, so the first key typed replaces it.
    m_page1->NameEdit()->setText(QString::fromStdString(name));
    FocusName();
}

// A name to give: the field has the keyboard when the dialog opens, its text selected so the
// first key typed replaces the placeholder.
void CDlg_ProjectParameters::FocusName()
{
    m_page1->NameEdit()->selectAll();
    m_page1->NameEdit()->setFocus(Qt::OtherFocusReason);
}

void CDlg_ProjectParameters::accept()
{
    // A refusal from OnOK leaves the dialog open, so the user can correct the input.
    if (OnOK())
        QDialog::accept();
}

bool CDlg_ProjectParameters::OnOK()
{
    // Pages store in order 1 to 7, so a later page that stores the same field overwrites an
    // earlier one.
    CProjectParameters edited = m_working;
    for (const CProjectParamPage* page : std::initializer_list<const CProjectParamPage*>{
             m_page1, m_page2, m_page3, m_page4, m_page5, m_page6, m_page7})
        page->Store(edited);
    // m_working keeps the stored values even when a later check refuses, so the next OK starts
    // from them.
    m_working = edited;
    if (!CheckInput())
        return false;
    if (!m_working.SetPaths())
        return false;
    // Asked only once everything else is right, so a refusal never follows a deletion.
    if (!ExistingProject && !MakeRoomForProject())
        return false;
    CProjectParameters::Copy(&m_record, &m_working);
    return true;
}

bool CDlg_ProjectParameters::CheckInput()
{
    std::string refusal;
    if (!CProjectParameters::CheckProjectName(m_working.ProjectName, &refusal)) {
        platform::messageBox(inputError("Projektname") + "\n\n" + refusal);
        return false;
    }
    // The message refuses saving under the project's own name, so a name equal to the one on entry
    // fails here.
    if (NameOnly && m_working.ProjectName == m_saved.ProjectName) {
        platform::messageBox("Fehler!\n\nDas Projekt kann nicht unter seinem eigenen Namen gespeichert werden.\t");
        return false;
    }
    // Both the text and the stored value must pass: "0,0" matches the number pattern but fails the
    // test for a positive value.
    if (!isTypedNumber(m_page1->TariffEdit()) || m_working.Verguetung <= 0) {
        platform::messageBox(inputError("Einspeisevergütung"));
        return false;
    }
    if (m_working.Leistung_PV_kWp <= 0) {
        platform::messageBox(inputError("Installierte Leistung PV-Anlage"));
        return false;
    }
    // The two meter fields are only checked for number shape, so zero or negative readings pass.
    if (!isTypedNumber(m_page7->PreviousMetersEdit())) {
        platform::messageBox(inputError("Gesamtwert aller vorherigen Stromzähler"));
        return false;
    }
    if (!isTypedNumber(m_page7->NewMeterEdit())) {
        platform::messageBox(inputError("Zählerstand aktueller Stromzähler bei Einbau"));
        return false;
    }
    return true;
}

bool CDlg_ProjectParameters::MakeRoomForProject()
{
    const std::string& name = m_working.ProjectName;
    // With no folder of that name, there is nothing to ask and nothing to delete.
    if (!CProjectFolders::Exists(name))
        return true;
    const int answer = platform::messageBox(
        "Es existiert bereits ein Projekt mit dem Namen\n\n\t" + name + ".\n\nSoll das vorhandene Projekt gelöscht werden?",
        std::string(), platform::MessageButtons::YesNo, platform::MessageIcon::Question);
    // Any answer other than yes refuses OK. After a yes, the result of Delete decides.
    if (answer != platform::IdYes)
        return false;
    return CProjectFolders::Delete(name);
}
