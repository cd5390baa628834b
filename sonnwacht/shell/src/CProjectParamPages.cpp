/*
 * Builds the project-parameter pages: each constructor fills its controls from a
 * CProjectParameters record, and Store writes them back into a record. Shared helpers add labelled
 * line edits, a dial-up group (a check box plus a connection-name edit) and lists of integers.
 * Pages with dependent controls connect their check boxes' toggled signal to UpdateEnabling and
 * call it once at the end of construction. Store reads every control, disabled ones included, so a
 * disabled field writes back whatever text it holds.
 */
#include "sonnwacht/shell/CProjectParamPages.h"

#include "sonnwacht/data/CProjectParameters.h"

#include "platform/Numbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }
std::string text(const QLineEdit* edit) { return edit->text().toStdString(); }

// Returns the edit so the page can read its text back in Store.
QLineEdit* addEdit(QFormLayout* form, const char* label, const std::string& value)
{
    auto* edit = new QLineEdit(text(value));
    form->addRow(QString::fromUtf8(label), edit);
    return edit;
}

// A dial-up group: "choose from the list" or the connection's name.
QGroupBox* addDialUpGroup(const char* title, bool select, const std::string& name, QCheckBox*& selectBox,
                          QLineEdit*& nameEdit)
{
    // Both out-parameters are set here, so the calling page holds the check box and the name edit
    // that its UpdateEnabling and Store use.
    auto* group = new QGroupBox(QString::fromUtf8(title));
    auto* form = new QFormLayout(group);
    selectBox = new QCheckBox(QString::fromUtf8("Verbindung aus Liste auswählen"));
    selectBox->setChecked(select);
    form->addRow(selectBox);
    nameEdit = addEdit(form, "Name DFÜ-Verbindung", name);
    return group;
}

QComboBox* addNumberList(QFormLayout* form, const char* label, const std::vector<int>& entries, int current)
{
    // Entries appear in the order given; the list holds only text, so Store turns the current text
    // back into an int.
    auto* list = new QComboBox;
    for (int entry : entries)
        list->addItem(QString::number(entry));
    // The current value is selected by its text; a value not offered leaves the first one.
    list->setCurrentIndex(std::max(0, list->findText(QString::number(current))));
    form->addRow(QString::fromUtf8(label), list);
    return list;
}

// Inclusive at both ends: range(10, 500) yields 491 values, and a first value greater than the
// last yields an empty vector.
std::vector<int> range(int first, int last)
{
    std::vector<int> values;
    for (int v = first; v <= last; ++v)
        values.push_back(v);
    return values;
}

} // namespace

CDlg_ProjectParam_Page1::CDlg_ProjectParam_Page1(QWidget* parent, const CProjectParameters& record)
    : CProjectParamPage(parent)
{
    auto* form = new QFormLayout(this);
    m_name = addEdit(form, "Projektname", record.ProjectName);
    m_tariff = addEdit(form, "Einspeisevergütung (€)", platform::Numbers::formatDisplay(record.Verguetung, 5));
}

void CDlg_ProjectParam_Page1::Store(CProjectParameters& record) const
{
    record.ProjectName = text(m_name);
    record.Verguetung = platform::Numbers::parseTyped(text(m_tariff));
}

// Disables the whole page as the base does, then turns the project-name edit back on and makes it
// editable, so on this page only the name can still be changed.
void CDlg_ProjectParam_Page1::DisableAll()
{
    CProjectParamPage::DisableAll();
    m_name->setEnabled(true);
    m_name->setReadOnly(false);
}

// Undoes that exception: the name edit ends up disabled and read-only, so after DisableAll and
// LockName nothing on the page is editable.
void CDlg_ProjectParam_Page1::LockName()
{
    m_name->setEnabled(false);
    m_name->setReadOnly(true);
}

CDlg_ProjectParam_Page3::CDlg_ProjectParam_Page3(QWidget* parent, const CProjectParameters& record)
    : CProjectParamPage(parent)
{
    auto* layout = new QVBoxLayout(this);
    // The dial-up check box and name edit land in m_select and m_connection.
    layout->addWidget(addDialUpGroup("DFÜ-Verbindung zu Sonnlog", record.SelectDFUeSonnlog, record.PvConnectionName,
                                     m_select, m_connection));
    auto* form = new QFormLayout;
    m_ip = addEdit(form, "Sonnlog Standard-IP-Adresse", record.IP_Sonnlog);
    m_url = addEdit(form, "Adresse HTML-Seite Status Wechselrichter", record.SonnlogURL);
    layout->addLayout(form);
    layout->addStretch();
    connect(m_select, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    // Run once by hand, because toggled fires only on a change: a record with list selection
    // already on starts with the name edit disabled.
    UpdateEnabling();
}

void CDlg_ProjectParam_Page3::UpdateEnabling()
{
    // The connection name can be typed only while no connection is chosen from the list.
    m_connection->setEnabled(!m_select->isChecked());
}

void CDlg_ProjectParam_Page3::Store(CProjectParameters& record) const
{
    record.SelectDFUeSonnlog = m_select->isChecked();
    // Written even while the edit is disabled, so the name loaded from the record survives a
    // switch to list selection.
    record.PvConnectionName = text(m_connection);
    record.IP_Sonnlog = text(m_ip);
    record.SonnlogURL = text(m_url);
}

CDlg_ProjectParam_Page4::CDlg_ProjectParam_Page4(QWidget* parent, const CProjectParameters& record)
    : CProjectParamPage(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* internet = new QGroupBox("Internetverbindung");
    auto* internetLayout = new QVBoxLayout(internet);
    m_permanent = new QCheckBox("Permanente Internetverbindung");
    m_permanent->setChecked(record.PermanentInternet);
    internetLayout->addWidget(m_permanent);
    layout->addWidget(internet);
    layout->addWidget(addDialUpGroup("DFÜ-Verbindung", record.SelectDFUeInternet, record.InternetConnectionName,
                                     m_select, m_connection));
    auto* form = new QFormLayout;
    m_account = addEdit(form, "Kontoname Internetkonto", record.MailUserProfileName);
    m_subject = addEdit(form, "Text Betreffzeile Tagesfiles-E-Mails", record.MailSubject);
    layout->addLayout(form);
    layout->addStretch();
    connect(m_permanent, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    connect(m_select, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    UpdateEnabling();
}

// Permanent checked disables both dial-up controls. Permanent unchecked with list selection
// checked enables the check box but not the name edit. Both unchecked enables both.
void CDlg_ProjectParam_Page4::UpdateEnabling()
{
    const bool permanent = m_permanent->isChecked();
    m_select->setEnabled(!permanent);
    m_connection->setEnabled(!permanent && !m_select->isChecked());
}

void CDlg_ProjectParam_Page4::Store(CProjectParameters& record) const
{
    record.PermanentInternet = m_permanent->isChecked();
    record.SelectDFUeInternet = m_select->isChecked();
    record.InternetConnectionName = text(m_connection);
    record.MailUserProfileName = text(m_account);
    record.MailSubject = text(m_subject);
}

CDlg_ProjectParam_Page5::CDlg_ProjectParam_Page5(QWidget* parent, const CProjectParameters& record)
    : CProjectParamPage(parent)
{
    auto* form = new QFormLayout(this);
    m_date = new QDateEdit;
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat("dd.MM.yyyy");
    const platform::DateTime& first = record.DateFirstTagesfiles;
    // Only year, month and day of the record's date-time reach the editor; the time of day stays
    // in the record for Store.
    m_date->setDate(QDate(first.year(), first.month(), first.day()));
    form->addRow("Datum erste Tagesfiles", m_date);
    // A stored interval outside these five, say 1200, is shown as 300, and Store would then write
    // 300.
    m_interval = addNumberList(form, "Speicherintervall (s)", {300, 600, 900, 1800, 3600}, record.Intervall);
}

void CDlg_ProjectParam_Page5::Store(CProjectParameters& record) const
{
    // Only the day is picked; the time of day stays as it was.
    const QDate picked = m_date->date();
    const platform::DateTime& old = record.DateFirstTagesfiles;
    // A negative hour, minute or second of the old value becomes 0; an old hour of -1 with a
    // picked day gives that day at hour 0.
    const platform::DateTime day(picked.year(), picked.month(), picked.day(), std::max(0, old.hour()),
                                 std::max(0, old.minute()), std::max(0, old.second()));
    record.DateFirstTagesfiles = day;
    // Both first-file dates take the same picked day and kept time.
    record.DateFirstErtragfiles = day;
    // The selected text is always one of the offered numbers, so toInt returns that number.
    record.Intervall = m_interval->currentText().toInt();
}

CDlg_ProjectParam_Page6::CDlg_ProjectParam_Page6(QWidget* parent, const CProjectParameters& record)
    : CProjectParamPage(parent)
{
    auto* form = new QFormLayout(this);
    // The list has 491 entries from 10 to 500; a stored count outside that range is shown as 10.
    m_rows = addNumberList(form, "Anzeige Wechselrichter pro Chart", range(10, 500), record.RowsPerChart);
}

void CDlg_ProjectParam_Page6::Store(CProjectParameters& record) const
{
    record.RowsPerChart = m_rows->currentText().toInt();
}

CDlg_ProjectParam_Page7::CDlg_ProjectParam_Page7(QWidget* parent, const CProjectParameters& record)
    : CProjectParamPage(parent)
{
    auto* form = new QFormLayout(this);
    m_previous = addEdit(form, "Gesamtwert aller vorherigen Stromzähler (kWh)",
                         platform::Numbers::formatDisplay(record.GesamtwertZaehlerAlt, 3));
    m_new = addEdit(form, "Zählerstand aktueller Stromzähler bei Einbau (kWh)",
                    platform::Numbers::formatDisplay(record.EinbauwertZaehlerNeu, 3));
}

void CDlg_ProjectParam_Page7::Store(CProjectParameters& record) const
{
    // Both meter readings go back through parseTyped, the same parser the tariff on the first page
    // uses.
    record.GesamtwertZaehlerAlt = platform::Numbers::parseTyped(text(m_previous));
    record.EinbauwertZaehlerNeu = platform::Numbers::parseTyped(text(m_new));
}
