#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

class Connection;

// Checks that an alias holds what the program needs, through the engine's own
// connection: the students table under the name the window opens it with,
// "Student" and "Enrollment" under their delimited names with the columns the
// fill reads, and the right to create and drop a table. Each miss comes with
// what is wrong and the statements that would mend it.
class AliasCheck
{
    Q_DECLARE_TR_FUNCTIONS(AliasCheck)

public:
    struct Finding
    {
        QString subject;     // what was checked
        QString problem;     // empty when it is fine
        QStringList mending; // statements (or, where none helps, what to do)
        bool ok() const { return problem.isEmpty(); }
    };

    explicit AliasCheck(Connection &connection);

    // Connects first; when that fails, the one finding says why.
    QList<Finding> run();

private:
    struct Column
    {
        QString name; // as the fill spells it
        QString type; // for a column that has to be added
    };

    Finding checkStudentTable();
    Finding checkDelimitedTable(const QString &table, const QList<Column> &columns, const QString &createStatement);
    Finding checkWriteRights();

    QString probe(const QString &statement);
    QStringList columnsOf(const QString &table);
    QString mendColumn(const QString &table, const Column &column, const QStringList &existing) const;
    QString writeRightsMending(const QString &problem);

    Connection &m_connection;
    bool m_studentReadable = false;
};
