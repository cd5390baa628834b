#pragma once
// The wait dialog of the daily mode: the next update time, a small animation, and two
// choices (shut down after the update, update every day). "Abbrechen" or closing stops the
// daily timer of the view.

#include <QDialog>

class QCheckBox;
class QLabel;

class CWaitDlg1 : public QDialog {
public:
    explicit CWaitDlg1(QWidget* parent = nullptr);

    QCheckBox* ShutdownBox() const { return m_shutdown; }
    QCheckBox* DailyBox() const { return m_daily; }
    QLabel* NextUpdateLabel() const { return m_next; }

    void reject() override;

private:
    void OnShutdownClicked(bool checked);
    void OnDailyClicked(bool checked);
    void closeEvent(QCloseEvent* event) override;

    QLabel* m_waiting = nullptr;
    QLabel* m_next = nullptr;
    QCheckBox* m_shutdown = nullptr;
    QCheckBox* m_daily = nullptr;
};
