#pragma once
// The frame both date dialogs share: a fixed-size modal dialog with caption, close box and
// the German locale, its controls placed in dialog units of the dialog font, and a default
// "OK" button (id 1) that closes it.

#include "DialogUnits.h"

#include <QDialog>

class QPushButton;

class PickwerkDialog : public QDialog {
public:
    // Template size in dialog units.
    PickwerkDialog(const QString& caption, int widthUnits, int heightUnits);

protected:
    const DialogUnits& units() const { return m_units; }
    // Places a control given in dialog units; it becomes a visible child with a tab stop.
    void place(QWidget* control, const char* id, int left, int top, int width, int height);
    void addOkButton(int left, int top, int width, int height);
    // Grows the dialog when a control needs more room than its template gives it (a wider
    // font than the template's); the control keeps its place, what lies right of or below it
    // moves along.
    void makeRoomFor(QWidget* control);

private:
    DialogUnits m_units;
    QPushButton* m_ok = nullptr;
};
