/*
 * Makes a page view-only: every descendant line edit becomes read-only, then each descendant line
 * edit, button, combo box, item view or date edit is disabled.
 */
#include "sonnwacht/shell/CProjectParamPage.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

void CProjectParamPage::DisableAll()
{
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->setReadOnly(true);
    for (QWidget* control : findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractButton*>(control)
            || qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractItemView*>(control)
            || qobject_cast<QDateEdit*>(control))
            control->setEnabled(false);
    }
}
