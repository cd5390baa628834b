/*
 * Lets the user pick the period of a meter adjustment to remove. The record starts from the
 * proposed removal's dates. The only value shown is the database meter reading at the end date, as
 * a thousandth, in kWh. Date changes refresh that reading through UpdateValues, guarded against
 * nested calls. Start repeats the update and closes the dialog only when both dates pass their
 * checks.
 */
#include "sonnwacht/shell/CDlg_Zaehleranpassung_entfernen.h"

#include "sonnwacht/shell/MeterDialogParts.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace MeterDialogParts;

CDlg_Zaehleranpassung_entfernen::CDlg_Zaehleranpassung_entfernen(QWidget* parent)
    : QDialog(parent)
    , m_record(CZaehleranpassung::ProposedRemoval())
{
    setObjectName("Dlg_Zaehleranpassung_entfernen");
    setWindowTitle(QString::fromUtf8("Stromzähleranpassung entfernen"));

    auto* period = new QGroupBox(QString::fromUtf8("Zeitraum Stromzähleranpassung entfernen"), this);
    auto* periodForm = new QFormLayout(period);
    periodForm->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_start = datePicker(period, "Picker1008", m_record.StartDate, [this] { onDateChosen(); });
    m_end = datePicker(period, "Picker1009", m_record.EndDate, [this] { onDateChosen(); });
    periodForm->addRow("Startdatum", m_start);
    periodForm->addRow("Enddatum", m_end);

    auto* meter = new QGroupBox(QString::fromUtf8("Zählerstand Stromzähler"), this);
    auto* meterForm = new QFormLayout(meter);
    meterForm->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_database = numberField(meter, "Edit1002", true);
    meterForm->addRow(QString::fromUtf8("Zählerstand am Enddatum gem. Datenbank (kWh)"), m_database);

    auto* start = new QPushButton("Start", this);
    start->setObjectName("Button1020");
    start->setDefault(true);
    QPushButton* cancel = cancelButton(this);
    // The reading is refreshed before accept, so the record holds the dates that were last
    // checked.
    connect(start, &QPushButton::clicked, this, [this] {
        if (UpdateValues())
            accept();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(start);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(period);
    layout->addWidget(meter);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // The database reading is divided by 1000 for the kWh field, as in the adjustment dialog.
    m_database->setText(kWhText(CZaehleranpassung::GetDatabaseMeterReading(m_record.EndDate) / 1000.0));
    // 266 x 190 dialog units of an 8-point dialog font.
    resize(420, 310);
}

bool CDlg_Zaehleranpassung_entfernen::UpdateValues()
{
    m_record.StartDate = dateOf(m_start);
    m_record.EndDate = dateOf(m_end);
    // A failed date check leaves the reading shown for the last valid end date.
    if (!m_record.CheckStartDate() || !m_record.CheckEndDate())
        return false;
    m_database->setText(kWhText(CZaehleranpassung::GetDatabaseMeterReading(m_record.EndDate) / 1000.0));
    return true;
}

void CDlg_Zaehleranpassung_entfernen::onDateChosen()
{
    // Returns at once when an update is already running, so a change event raised during the
    // update does not start another one.
    if (m_updating)
        return;
    m_updating = true;
    UpdateValues();
    m_updating = false;
}
