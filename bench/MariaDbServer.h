#pragma once

#include <QString>
#include <QStringList>

// The MariaDB server the benchmark reads from. Its password is never here
// nor on a command line: it is in the option file of a home folder of the
// benchmark's own (HOME/.my.cnf, mode 600), where the engine and the
// mariadb client both look for it when HOME names that folder.
struct MariaDbServer
{
    QString host;
    QString port;
    QString user;
    QString home;

    bool valid() const { return !host.isEmpty() && !home.isEmpty(); }
    QString optionFile() const { return home + QStringLiteral("/.my.cnf"); }
    // What a process that logs in needs set: only that home folder, so that
    // the developer's own ~/.my.cnf never reaches it.
    QStringList environment() const { return {QStringLiteral("HOME=") + home}; }
};
