#pragma once
// The dial dialog: shows "Verbindung mit NAME wird hergestellt..." while the dial-up service
// dials the entry in a thread of its own, and closes itself with the result. GUI thread only.

#include <QDialog>

#include <string>

class DialupBackend;

class DialDialog : public QDialog {
public:
    DialDialog(DialupBackend& backend, std::string name, QWidget* parent = nullptr);

    // Shows the dialog until the dial has ended; true when the connection is up.
    bool dial();
    int error() const { return m_error; }

private:
    DialupBackend& m_backend;
    std::string m_name;
    int m_error = 0;
};
