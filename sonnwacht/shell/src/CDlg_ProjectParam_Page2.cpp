/*
 * A settings page for a project's inverters: their count, the plant's peak power and one address
 * per inverter. Adding, removing, editing or changing the count updates the bound record's
 * WrNumber and WrAddresses at once, and then the list, the count box and the buttons. The count
 * box and the list rows are kept equal to WrNumber throughout. Store later copies what the widgets
 * show into a record, and it fills the address slots of inverters no longer listed with "-1".
 */
#include "sonnwacht/shell/CDlg_ProjectParam_Page2.h"

#include "sonnwacht/shell/CDlg_WrAdresse.h"

#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/DataLimits.h"

#include "platform/Numbers.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

CDlg_ProjectParam_Page2::CDlg_ProjectParam_Page2(QWidget* parent, CProjectParameters& record)
    : CProjectParamPage(parent), m_record(record)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_count = new QComboBox;
    for (int n = 1; n <= MAX_WR_NUMBER; ++n)
        m_count->addItem(QString::number(n));
    form->addRow("Anzahl Wechselrichter", m_count);
    m_power = new QLineEdit(QString::fromStdString(platform::Numbers::formatDisplay(record.Leistung_PV_kWp, 2)));
    form->addRow("Installierte Leistung PV-Anlage (kWp)", m_power);
    layout->addLayout(form);

    m_list = new QTreeWidget;
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({"Wechselrichter", "Adresse"});
    m_list->header()->setSectionResizeMode(QHeaderView::Stretch);
    auto* listRow = new QHBoxLayout;
    auto* buttons = new QVBoxLayout;
    m_add = new QPushButton(QString::fromUtf8("Hinzufügen"));
    m_edit = new QPushButton("Bearbeiten");
    m_remove = new QPushButton("Entfernen");
    buttons->addWidget(m_add);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    listRow->addWidget(m_list, 1);
    listRow->addLayout(buttons);
    layout->addWidget(new QLabel("Adressliste Wechselrichter"));
    layout->addLayout(listRow, 1);

    // A record with WrNumber 0 still shows one row, "WR 1", and a count above MAX_WR_NUMBER shows
    // MAX_WR_NUMBER rows.
    const int count = std::clamp(record.WrNumber, 1, MAX_WR_NUMBER);
    for (int i = 0; i < count; ++i)
        AppendRow(i);
    SelectCount();
    UpdateButtons();
    // "Bearbeiten" stays disabled until a row is picked, activated or the list gets the focus.
    m_edit->setEnabled(false);

    connect(m_add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    // The box's index is the count minus one, so index 2 means three inverters. Index -1 (nothing
    // selected) is ignored, and so is any change while m_filling is set.
    connect(m_count, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_filling && index >= 0)
            OnCountChanged(index + 1);
    });
    // A row picked in the list may be edited.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_edit->setEnabled(m_list->currentItem() != nullptr); });
    connect(m_list, &QTreeWidget::itemActivated, this, [this] { m_edit->setEnabled(true); });
    m_list->installEventFilter(this);
}

// The list's focus decides "Bearbeiten": getting it enables the button, losing it disables it,
// unless the focus went to the button itself (a click on it gives it the focus first, and a
// disabled button would swallow that click).
bool CDlg_ProjectParam_Page2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::FocusIn)
        m_edit->setEnabled(true);
    else if (watched == m_list && event->type() == QEvent::FocusOut && QApplication::focusWidget() != m_edit)
        m_edit->setEnabled(false);
    // Focus events are not consumed here; they go on to the list after this.
    return CProjectParamPage::eventFilter(watched, event);
}

void CDlg_ProjectParam_Page2::AppendRow(int index)
{
    auto* item = new QTreeWidgetItem(m_list);
    item->setText(0, QString("WR %1").arg(index + 1));
    // A row whose index lies past the stored addresses shows "-1".
    const std::string address = index < static_cast<int>(m_record.WrAddresses.size()) ? m_record.WrAddresses[index] : "-1";
    item->setText(1, QString::fromStdString(address));
}

void CDlg_ProjectParam_Page2::SelectCount()
{
    // Without the blocker, setting the index would call OnCountChanged again.
    const QSignalBlocker block(m_count);
    m_count->setCurrentIndex(std::clamp(m_record.WrNumber, 1, MAX_WR_NUMBER) - 1);
}

void CDlg_ProjectParam_Page2::UpdateButtons()
{
    m_add->setEnabled(m_record.WrNumber < MAX_WR_NUMBER);
    m_remove->setEnabled(m_record.WrNumber > 1);
}

int CDlg_ProjectParam_Page2::RunDialog(CDlg_WrAdresse& dialog)
{
    // When RunAddressDialog is set, it runs the dialog instead of exec, and its return value
    // counts as the dialog's result.
    return RunAddressDialog ? RunAddressDialog(dialog) : dialog.exec();
}

void CDlg_ProjectParam_Page2::OnAdd()
{
    if (m_record.WrNumber >= MAX_WR_NUMBER)
        return;
    CDlg_WrAdresse dialog(this, m_record.WrNumber);
    if (RunDialog(dialog) != QDialog::Accepted)
        return;
    ++m_record.WrNumber;
    // The resize makes the slot at the new last index exist before it is written. Slots that are
    // new get "-1", and existing ones keep their addresses. For example, going from 2 to 3
    // inverters writes slot 2.
    m_record.WrAddresses.resize(MAX_WR_NUMBER, "-1");
    m_record.WrAddresses[m_record.WrNumber - 1] = dialog.Address;
    AppendRow(m_record.WrNumber - 1);
    SelectCount();
    UpdateButtons();
}

void CDlg_ProjectParam_Page2::OnRemove()
{
    // The last inverter is always the one removed; its address stays in the record.
    if (m_record.WrNumber <= 1)
        return;
    --m_record.WrNumber;
    delete m_list->takeTopLevelItem(m_list->topLevelItemCount() - 1);
    SelectCount();
    UpdateButtons();
}

void CDlg_ProjectParam_Page2::OnEdit()
{
    QTreeWidgetItem* item = m_list->currentItem();
    if (!item) {
        m_edit->setEnabled(false);
        return;
    }
    // Rows are only ever appended or removed at the end, so a row's position is also its slot in
    // WrAddresses.
    const int row = m_list->indexOfTopLevelItem(item);
    CDlg_WrAdresse dialog(this, m_record.WrNumber, row, item->text(1).toStdString());
    if (RunDialog(dialog) != QDialog::Accepted)
        return;
    item->setText(1, QString::fromStdString(dialog.Address));
    m_record.WrAddresses.resize(MAX_WR_NUMBER, "-1");
    m_record.WrAddresses[row] = dialog.Address;
}

void CDlg_ProjectParam_Page2::OnCountChanged(int count)
{
    count = std::clamp(count, 1, MAX_WR_NUMBER);
    if (count > m_record.WrNumber) {
        // Growing the count shows whatever the record still holds in those slots. So after
        // removing the third of three inverters, setting the count back to 3 brings back its old
        // address.
        for (int i = m_record.WrNumber; i < count; ++i)
            AppendRow(i);
    } else {
        // Shrinking drops rows from the end only; the record's addresses stay as they are.
        while (m_list->topLevelItemCount() > count)
            delete m_list->takeTopLevelItem(m_list->topLevelItemCount() - 1);
    }
    m_record.WrNumber = count;
    SelectCount();
    UpdateButtons();
}

void CDlg_ProjectParam_Page2::Store(CProjectParameters& record) const
{
    // The count comes from the box and not from the bound record.
    record.WrNumber = m_count->currentIndex() + 1;
    record.Leistung_PV_kWp = platform::Numbers::parseTyped(m_power->text().toStdString());
    // Every slot is reset to "-1" first, so only the addresses of listed rows survive here.
    record.WrAddresses.assign(MAX_WR_NUMBER, "-1");
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        record.WrAddresses[i] = m_list->topLevelItem(i)->text(1).toStdString();
}
