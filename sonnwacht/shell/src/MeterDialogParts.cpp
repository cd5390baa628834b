/*
 * Builds the widgets the meter dialogs share: a date picker with German locale and dd.MM.yyyy
 * format, a cancel button and right-aligned number fields. It also converts a picker's date to
 * platform::DateTime and formats kWh values through CZaehleranpassung.
 */
#include "sonnwacht/shell/MeterDialogParts.h"

#include "CZaehleranpassung.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace MeterDialogParts {

QDateEdit* datePicker(QWidget* parent, const char* objectName, const platform::DateTime& date,
                      const std::function<void()>& chosen)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(objectName);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat("dd.MM.yyyy");
    picker->setLocale(QLocale(QLocale::German, QLocale::Germany));
    picker->calendarWidget()->setLocale(QLocale(QLocale::German, QLocale::Germany));
    picker->setDate(date.toQDateTime().date());
    picker->setMinimumWidth(110);
    // chosen runs both on a calendar click and when editing finishes. The connections belong to
    // parent and end with it.
    QObject::connect(picker->calendarWidget(), &QCalendarWidget::clicked, parent, [chosen] { chosen(); });
    QObject::connect(picker, &QDateEdit::editingFinished, parent, [chosen] { chosen(); });
    return picker;
}

QPushButton* cancelButton(QDialog* dialog)
{
    auto* cancel = new QPushButton("Abbrechen", dialog);
    cancel->setObjectName("Button2");
    // Not auto-default, so the button does not become the dialog's default when it gets focus.
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return cancel;
}

QLineEdit* numberField(QWidget* parent, const char* objectName, bool readOnly)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setReadOnly(readOnly);
    field->setAlignment(Qt::AlignRight);
    field->setMinimumWidth(110);
    return field;
}

platform::DateTime dateOf(const QDateEdit* picker)
{
    // Only the date is carried over; the picker holds no time of day.
    return platform::DateTime::fromQDate(picker->date());
}

QString kWhText(double kWh)
{
    return QString::fromStdString(CZaehleranpassung::FormatKWh(kWh));
}

} // namespace MeterDialogParts
