#pragma once
// "Info über Sonnwacht": the program icon, the version line and OK.

#include <QDialog>

class CSonnwachtAboutDlg : public QDialog {
public:
    static constexpr const char* VersionLine = "Sonnwacht Version 1.1.0";

    explicit CSonnwachtAboutDlg(QWidget* parent = nullptr);
};
