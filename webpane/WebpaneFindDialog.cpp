/*
 * Builds a find dialog over a QTextBrowser, with a search field, check boxes for case and
 * direction, a note label and two buttons. Each click on the find button runs findNext, which
 * turns the check boxes into QTextDocument flags and searches from the view's current cursor.
 * Close only hides the dialog, so its text and settings are kept for the next time it is shown.
 */
#include "WebpaneFindDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>

WebpaneFindDialog::WebpaneFindDialog(QTextBrowser* view, QWidget* parent)
    : QDialog(parent), m_view(view), m_text(new QLineEdit(this)),
      m_case(new QCheckBox(QStringLiteral("Groß-/Kleinschreibung beachten"), this)),
      m_backward(new QCheckBox(QStringLiteral("Nach oben suchen"), this)), m_note(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Suchen"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Suchen nach:"), this), 0, 0);
    layout->addWidget(m_text, 0, 1);
    layout->addWidget(m_case, 1, 0, 1, 2);
    layout->addWidget(m_backward, 2, 0, 1, 2);
    layout->addWidget(m_note, 3, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* next = buttons->addButton(QStringLiteral("Weitersuchen"), QDialogButtonBox::ActionRole);
    buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    // Making this the default button means Enter in the search field runs findNext.
    next->setDefault(true);
    layout->addWidget(buttons, 4, 0, 1, 2);
    connect(next, &QPushButton::clicked, this, [this] { findNext(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
}

bool WebpaneFindDialog::findNext()
{
    QTextDocument::FindFlags flags;
    if (m_case->isChecked())
        flags |= QTextDocument::FindCaseSensitively;
    if (m_backward->isChecked())
        flags |= QTextDocument::FindBackward;
    // An empty search text is never passed to find. It counts as not found, so the note appears.
    const bool found = !m_text->text().isEmpty() && m_view->find(m_text->text(), flags);
    // A hit clears a note left by an earlier miss.
    m_note->setText(found ? QString() : QStringLiteral("Der Text wurde nicht gefunden."));
    return found;
}
