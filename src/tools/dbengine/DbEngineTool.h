#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

// The database engine's administration tool:
//   dbengine aliases        the aliases and the configuration file that defines them
//   dbengine demo [FILE]    the demo database and, when none is defined, the alias [haksa] for it
//   dbengine check ALIAS    whether the alias holds what the program needs (exit 0 only then)
class DbEngineTool
{
    Q_DECLARE_TR_FUNCTIONS(DbEngineTool)

public:
    DbEngineTool();

    // The exit status: 0 done (or ready), 1 failed (or not ready), 2 wrong usage.
    int run(const QStringList &arguments);

private:
    int listAliases();
    int makeDemo(const QString &file); // empty: the default place
    int check(const QString &alias);
    int usage();

    QString addDemoAlias(const QString &databasePath, QString *error);

    QTextStream m_out;
    QTextStream m_err;
};
