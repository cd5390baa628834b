/*
 * Builds a fixed-size about dialog: the program icon at 32 pixels beside the version line, a
 * stretch, and a single OK button whose accepted signal calls accept.
 */
#include "sonnwacht/shell/CSonnwachtAboutDlg.h"

#include "sonnwacht/shell/ProgramIcon.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CSonnwachtAboutDlg::CSonnwachtAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("Info über Sonnwacht"));
    setObjectName("SonnwachtAboutDlg");

    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon::pixmap(32));
    auto* version = new QLabel(QString::fromUtf8(VersionLine), this);
    version->setObjectName("VersionLine");

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText("OK");
    // As the default button, OK is triggered by Enter.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    // The icon keeps its size at the top, while the version label takes the row's remaining width
    // through stretch 1.
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addSpacing(12);
    row->addWidget(version, 1, Qt::AlignVCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addStretch(1);
    layout->addWidget(buttons);
    // 235 x 100 dialog units of an 8-point dialog font.
    setFixedSize(353, 163);
}
