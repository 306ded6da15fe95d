#pragma once

#include <QCoreApplication>
#include <QString>

// The demo database: the SQLite form of the academic schema with its Korean
// sample rows, read from the demo folder the package installs
// (share/tblcreate/demo: sqlite/schema.sql and data.sql).
class DemoDatabase
{
    Q_DECLARE_TR_FUNCTIONS(DemoDatabase)

public:
    // The installed demo folder: beside the tool (../share/tblcreate/demo), else
    // the first tblcreate/demo among the XDG data folders; empty when none.
    static QString findDemoFolder();

    // Builds the database in a temporary file beside `path` and moves it into
    // place only when complete; an existing `path` is never touched. It uses
    // SQLite's WAL journal, so the program reading it blocks no other writer.
    // False with the reason in `error`.
    static bool create(const QString &path, const QString &demoFolder, QString *error);
};
