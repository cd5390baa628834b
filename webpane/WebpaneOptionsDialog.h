#pragma once
// "Internetoptionen": the start page and the search page of every browser frame, kept in the
// profile "Webpane Library", section "Webpane".

#include <QDialog>

class QLineEdit;
class QSpinBox;

class WebpaneOptionsDialog : public QDialog {
public:
    explicit WebpaneOptionsDialog(QWidget* parent);

    void accept() override;

private:
    QLineEdit* m_startPage;
    QLineEdit* m_searchPage;
};
