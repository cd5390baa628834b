#pragma once
// The parts both meter dialogs are built of: a date picker with its calendar, a read-only or
// typed number field, a labelled row.

#include "platform/DateTime.h"

#include <QString>

#include <functional>

class QDateEdit;
class QDialog;
class QPushButton;
class QFormLayout;
class QLineEdit;
class QWidget;

namespace MeterDialogParts {

// Short date with a calendar that opens to the right; a picked day or a finished edit calls
// chosen, as the close-up of the picker.
QDateEdit* datePicker(QWidget* parent, const char* objectName, const platform::DateTime& date,
                      const std::function<void()>& chosen);
// "Abbrechen": rejects the dialog; never the default button.
QPushButton* cancelButton(QDialog* dialog);
QLineEdit* numberField(QWidget* parent, const char* objectName, bool readOnly);
platform::DateTime dateOf(const QDateEdit* picker);
// kWh "%.3f" with a decimal comma.
QString kWhText(double kWh);

} // namespace MeterDialogParts
