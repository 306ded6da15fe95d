#pragma once

#include <QIcon>

// The program's icon: the installed one from the icon theme (hicolor), or the
// copy built into the program when it runs from the build tree.
class ProgramIcon
{
public:
    static QIcon load();

    // The menu entry's name, so desktops match the window to its entry and icon.
    static QString desktopFileName();
};
