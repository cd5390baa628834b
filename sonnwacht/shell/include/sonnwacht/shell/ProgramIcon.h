#pragma once
// The program's icon, a sun over a module, drawn at any size.

#include <QIcon>
#include <QPixmap>

class ProgramIcon {
public:
    static QPixmap pixmap(int size);
    static QIcon icon();
};
