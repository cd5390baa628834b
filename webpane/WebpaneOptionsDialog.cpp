/*
 * Edits the start page and search page kept in platform::Settings under CWebpaneApp::kSettingsKey,
 * section "Webpane". The constructor loads both values into line edits, using "about:blank" when
 * unset. accept writes them back trimmed and only then closes; Cancel leaves the settings
 * untouched.
 */
#include "WebpaneOptionsDialog.h"

#include "CWebpaneApp.h"

#include "platform/Settings.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

WebpaneOptionsDialog::WebpaneOptionsDialog(QWidget* parent)
    : QDialog(parent), m_startPage(new QLineEdit(this)), m_searchPage(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Internetoptionen"));
    const platform::Settings settings(CWebpaneApp::kSettingsKey);
    m_startPage->setText(QString::fromStdString(settings.getString("Webpane", "Start Page", "about:blank")));
    m_searchPage->setText(QString::fromStdString(settings.getString("Webpane", "Search Page", "about:blank")));
    m_startPage->setMinimumWidth(320);
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Startseite:"), m_startPage);
    layout->addRow(QStringLiteral("Suchseite:"), m_searchPage);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void WebpaneOptionsDialog::accept()
{
    platform::Settings settings(CWebpaneApp::kSettingsKey);
    // Values are trimmed so that leading or trailing spaces are not stored. An emptied field is
    // written as an empty string.
    settings.setString("Webpane", "Start Page", m_startPage->text().trimmed().toStdString());
    settings.setString("Webpane", "Search Page", m_searchPage->text().trimmed().toStdString());
    QDialog::accept();
}
