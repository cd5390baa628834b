#pragma once
// The program's captioned progress window over the view: hidden until a long operation shows
// it with its text as caption. Callers place it with CSonnwachtApp::PlaceProgressWindow first.

#include "platform/OverlayWindow.h"

class QProgressBar;

class CProgressWindow : public platform::OverlayWindow {
public:
    CProgressWindow();

    void SetText(const QString& text);
    void SetRange(int lower, int upper);
    void SetPos(int position);
    int Pos() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QProgressBar* m_bar;
};
