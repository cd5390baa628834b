#pragma once
// The dial dialog: shows "Verbindung mit NAME wird hergestellt..." while the dial-up service
// dials the entry in a thread of its own, and closes itself with the result. A dial that fails
// or cannot start ends in a message that says why. GUI thread only.

#include <QDialog>

#include <string>

class DialupBackend;

class DialDialog : public QDialog {
public:
    DialDialog(DialupBackend& backend, std::string name, QWidget* parent = nullptr);

    // Shows the dialog until the dial has ended; true when the connection is up. A failure is
    // shown in a message box unless the caller reports it itself (showFailure false).
    bool dial(bool showFailure = true);
    int error() const { return m_error; }
    // Why dialling name failed with error, in German.
    static QString failureText(const std::string& name, int error);

private:
    DialupBackend& m_backend;
    std::string m_name;
    int m_error = 0;
};
