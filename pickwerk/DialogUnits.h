#pragma once
// Dialog units: the measure in which the dialogs' templates are drawn, a quarter of the
// dialog font's average character width across and an eighth of its height down, so that a
// dialog keeps its proportions with any font.

#include <QFont>
#include <QRect>
#include <QSize>

class DialogUnits {
public:
    explicit DialogUnits(const QFont& dialogFont);

    int x(int units) const;
    int y(int units) const;
    QRect rect(int left, int top, int width, int height) const;
    QSize size(int width, int height) const;

private:
    int m_baseX;
    int m_baseY;
};
