#pragma once
// The phonebook dialog: lists the dial-up entries; "Wählen" dials the chosen one (through the
// dial dialog), "Schließen" ends without dialling. GUI thread only.

#include <QDialog>

class DialupBackend;
class QListWidget;
class QLabel;
class QPushButton;

class PhonebookDialog : public QDialog {
public:
    explicit PhonebookDialog(DialupBackend& backend, QWidget* parent = nullptr);

    // True when the user dialled an entry that came up.
    bool dialled() const { return m_dialled; }
    int error() const { return m_error; }
    QListWidget* list() const { return m_list; }
    QPushButton* dialButton() const { return m_dial; }
    QPushButton* closeButton() const { return m_close; }
    QLabel* note() const { return m_note; }

private:
    void onDial();

    DialupBackend& m_backend;
    QListWidget* m_list;
    QLabel* m_note;
    QPushButton* m_dial;
    QPushButton* m_close;
    bool m_dialled = false;
    int m_error = 0;
};
