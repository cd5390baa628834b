/*
 * Lets the user enter a meter adjustment over a chosen period. The record starts from the proposed
 * adjustment's dates. The dialog shows the project's meter totals, the database reading at the end
 * date and an editable actual reading. UpdateValues reads the dates back, checks them, refreshes
 * the database reading and computes the difference. Start, Übernehmen and every date change go
 * through UpdateValues, but only Start closes the dialog. The database reading is divided by 1000
 * for the fields labelled kWh.
 */
#include "sonnwacht/shell/CDlg_Zaehleranpassung.h"

#include "sonnwacht/shell/MeterDialogParts.h"

#include "platform/MessageService.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace MeterDialogParts;

namespace {

const char* const kBadReading = "Fehler!\n\nEingabe \"Tatsächlicher Zählerstand am Enddatum\" ist fehlerhaft.\t";

// Returns the box and hands back its form through the reference parameter, with labels
// left-aligned and fields kept at their size hint.
QGroupBox* group(QWidget* parent, const char* title, QFormLayout*& form)
{
    auto* box = new QGroupBox(QString::fromUtf8(title), parent);
    form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignLeft);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    return box;
}

} // namespace

CDlg_Zaehleranpassung::CDlg_Zaehleranpassung(QWidget* parent)
    : QDialog(parent)
    , m_record(CZaehleranpassung::ProposedAdjustment())
{
    setObjectName("Dlg_Zaehleranpassung");
    setWindowTitle(QString::fromUtf8("Stromzähleranpassung"));
    // The project is read once here, only to fill the two settings fields.
    const CProjectParameters& project = SonnwachtContext::project();

    QFormLayout* settingsForm = nullptr;
    QGroupBox* settings = group(this, "Einstellungen", settingsForm);
    QLineEdit* oldMeters = numberField(settings, "Edit1000", true);
    oldMeters->setText(kWhText(project.GesamtwertZaehlerAlt));
    QLineEdit* newMeter = numberField(settings, "Edit1001", true);
    newMeter->setText(kWhText(project.EinbauwertZaehlerNeu));
    settingsForm->addRow(QString::fromUtf8("Gesamtwert aller vorherigen Stromzähler (kWh)"), oldMeters);
    settingsForm->addRow(QString::fromUtf8("Zählerstand aktueller Stromzähler bei Einbau (kWh)"), newMeter);

    QFormLayout* periodForm = nullptr;
    QGroupBox* period = group(this, "Zeitraum Stromzähleranpassung", periodForm);
    // A change in either picker runs onDateChosen, which refreshes the values at once.
    m_start = datePicker(period, "Picker1008", m_record.StartDate, [this] { onDateChosen(); });
    m_end = datePicker(period, "Picker1009", m_record.EndDate, [this] { onDateChosen(); });
    periodForm->addRow("Startdatum", m_start);
    periodForm->addRow("Enddatum", m_end);

    QFormLayout* meterForm = nullptr;
    QGroupBox* meter = group(this, "Zählerstand Stromzähler", meterForm);
    m_database = numberField(meter, "Edit1002", true);
    m_actual = numberField(meter, "Edit1003", false);
    m_difference = numberField(meter, "Edit1004", true);
    meterForm->addRow(QString::fromUtf8("Zählerstand am Enddatum gem. Datenbank (kWh)"), m_database);
    meterForm->addRow(QString::fromUtf8("Tatsächlicher Zählerstand am Enddatum (kWh)"), m_actual);
    meterForm->addRow("Differenz (kWh)", m_difference);

    auto* start = new QPushButton("Start", this);
    start->setObjectName("Button1020");
    start->setDefault(true);
    auto* apply = new QPushButton(QString::fromUtf8("Übernehmen"), this);
    apply->setObjectName("Button3");
    // Only Start is the default button, so Enter in a field runs Start, not Übernehmen.
    apply->setAutoDefault(false);
    QPushButton* cancel = cancelButton(this);
    connect(start, &QPushButton::clicked, this, [this] { onStart(); });
    connect(apply, &QPushButton::clicked, this, [this] { UpdateValues(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(start);
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(settings);
    layout->addWidget(period);
    layout->addWidget(meter);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // The dialog opens with the actual reading equal to the database reading, so the difference
    // starts at 0. A reading of 1234500 fills both fields with 1234.5, and ActualReading is stored
    // as 1234.5.
    const double reading = CZaehleranpassung::GetDatabaseMeterReading(m_record.EndDate);
    m_database->setText(kWhText(reading / 1000.0));
    m_actual->setText(kWhText(reading / 1000.0));
    m_difference->setText(kWhText(0.0));
    m_record.Difference = 0.0;
    m_record.ActualReading = reading / 1000.0;
    // 410 x 302 dialog units of an 8-point dialog font.
    resize(615, 490);
}

bool CDlg_Zaehleranpassung::UpdateValues()
{
    m_record.StartDate = dateOf(m_start);
    m_record.EndDate = dateOf(m_end);
    // An invalid date stops the update before any field is refreshed, so the fields keep their
    // last valid values.
    if (!m_record.CheckStartDate() || !m_record.CheckEndDate())
        return false;
    const double reading = CZaehleranpassung::GetDatabaseMeterReading(m_record.EndDate);
    m_database->setText(kWhText(reading / 1000.0));
    double actual = 0.0;
    // A reading that is no number would spread minus the whole database reading.
    if (!CZaehleranpassung::ParseReading(m_actual->text().toStdString(), actual)) {
        platform::messageBox(kBadReading);
        return false;
    }
    m_record.ActualReading = actual;
    // The difference is kept in the database's unit: an actual 1235 kWh against a reading of
    // 1234500 gives 1235000 - 1234500 = 500, which is shown as 0.5.
    m_record.Difference = actual * 1000.0 - reading;
    m_difference->setText(kWhText(m_record.Difference / 1000.0));
    return true;
}

void CDlg_Zaehleranpassung::onStart()
{
    // The dialog closes only when the dates and the reading pass.
    if (UpdateValues())
        accept();
}

void CDlg_Zaehleranpassung::onDateChosen()
{
    // A message box takes the focus and would end the edit once more.
    if (m_updating)
        return;
    // The flag is set only around the call, so a nested change event during the update returns at
    // once.
    m_updating = true;
    UpdateValues();
    m_updating = false;
}
