/*
 * Gathers the built-in sizes into one QIcon first, because fromTheme() hands it back when the
 * theme has no such icon.
 */
#include "ProgramIcon.h"

QIcon ProgramIcon::load()
{
    QIcon builtIn;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        builtIn.addFile(QStringLiteral(":/icons/tblcreate-%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("tblcreate"), builtIn);
}

QString ProgramIcon::desktopFileName()
{
    return QStringLiteral("org.example.tblcreate");
}
