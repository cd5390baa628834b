#pragma once
// The 16 x 15 pictures of the toolbar buttons, drawn so they look the same on every desktop.

#include <QIcon>

class QStyle;

class ToolBarIcons {
public:
    static QIcon forCommand(int commandId, const QStyle* style);
};
