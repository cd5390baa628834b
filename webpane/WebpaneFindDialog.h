#pragma once
// "Suchen": finds a text on the current page, forward or backward, with or without case.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTextBrowser;

class WebpaneFindDialog : public QDialog {
public:
    WebpaneFindDialog(QTextBrowser* view, QWidget* parent);

    QLineEdit* searchField() const { return m_text; }
    // Selects the next match; false (and a note in the dialog) when there is none.
    bool findNext();

private:
    QTextBrowser* m_view;
    QLineEdit* m_text;
    QCheckBox* m_case;
    QCheckBox* m_backward;
    QLabel* m_note;
};
