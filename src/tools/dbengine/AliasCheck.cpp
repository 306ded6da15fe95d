/*
 * Tests whether a database can serve the program by running small statements on one Connection and
 * turning each failure into a finding with SQL or advice that would mend it. The reads carry WHERE
 * 1 = 0, so they show whether names resolve and may be read without fetching rows. The look at
 * student must come before the one at "Student", which uses the m_studentReadable it leaves
 * behind. The write test comes last, and mending statements are only reported, not run.
 */
#include "AliasCheck.h"

#include "Connection.h"
#include "DbError.h"
#include "Dialect.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace {
// The window's start-up statement reads this name unquoted; PostgreSQL folds it to lower case.
const QString studentTable = QStringLiteral("student");

const QString studentTableDefinition = QStringLiteral(
    "CREATE TABLE student (sno float NOT NULL PRIMARY KEY, sname char(10) NOT NULL, "
    "dept varchar(20), year integer, phone varchar(13));");
// The table name is quoted to keep its capital in PostgreSQL. The columns are not, so they fold to
// lower case just as the unquoted column names in checkDelimitedTable's probes do.
const QString enrollmentTableDefinition = QStringLiteral(
    "CREATE TABLE \"Enrollment\" (sno float NOT NULL, course varchar(20) NOT NULL, grade float, "
    "midterm float, final float, attendance float, PRIMARY KEY (sno, course));");

// A quote inside the name is doubled, as SQL asks: a"b becomes "a""b".
QString delimited(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Drivers add lines of context (the statement, a caret); the first line says what is wrong.
QString firstLine(const QString &message)
{
    return message.section(QLatin1Char('\n'), 0, 0).trimmed();
}
} // namespace

// Holds only a reference, so the connection has to outlive this object.
AliasCheck::AliasCheck(Connection &connection)
    : m_connection(connection)
{
}


QList<AliasCheck::Finding> AliasCheck::run()
{
    Finding connecting{tr("connecting"), {}, {}};
    try {
        // An alias that cannot connect throws here, and the remaining checks are skipped, since
        // they need the same connection.
        m_connection.dialect();
    } catch (const DbError &error) {
        connecting.problem = firstLine(error.engineMessage());
        return {connecting};
    }
    QList<Finding> findings{connecting, checkStudentTable()};
    findings << checkDelimitedTable(QStringLiteral("Student"),
                                    {{QStringLiteral("SNo"), QStringLiteral("float")},
                                     {QStringLiteral("SName"), QStringLiteral("char(10)")}},
                                    QStringLiteral("CREATE VIEW \"Student\" AS SELECT * FROM student;"));
    findings << checkDelimitedTable(QStringLiteral("Enrollment"),
                                    {{QStringLiteral("SNo"), QStringLiteral("float")},
                                     {QStringLiteral("Grade"), QStringLiteral("float")},
                                     {QStringLiteral("MidTerm"), QStringLiteral("float")},
                                     {QStringLiteral("Final"), QStringLiteral("float")},
                                     {QStringLiteral("Attendance"), QStringLiteral("float")}},
                                    enrollmentTableDefinition);
    findings << checkWriteRights();
    return findings;
}

// The reason a statement fails, empty when it runs.
QString AliasCheck::probe(const QString &statement)
{
    // No row is read: an empty answer means the statement was accepted. Only DbError becomes text;
    // other exceptions pass through.
    try {
        QSqlQuery query = m_connection.select(statement);
        query.finish();
        return {};
    } catch (const DbError &error) {
        return firstLine(error.engineMessage());
    }
}

QStringList AliasCheck::columnsOf(const QString &table)
{
    // The table name goes into the SQL as it stands, so the caller delimits it first. The record
    // names the columns even when no row comes back; a failure gives an empty list.
    try {
        QSqlQuery query = m_connection.select(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1 = 0"));
        const QSqlRecord record = query.record();
        QStringList names;
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i);
        query.finish();
        return names;
    } catch (const DbError &) {
        return {};
    }
}

AliasCheck::Finding AliasCheck::checkStudentTable()
{
    Finding finding{tr("student, the table the window opens with (select * From student)"), {}, {}};
    finding.problem = probe(QStringLiteral("SELECT * FROM ") + studentTable + QStringLiteral(" WHERE 1 = 0"));
    m_studentReadable = finding.ok();
    if (finding.ok())
        return finding;
    // Where case matters, the table may exist only as "Student"; a view then gives it the second
    // name without copying data. Otherwise the table itself has to be made.
    if (probe(QStringLiteral("SELECT * FROM \"Student\" WHERE 1 = 0")).isEmpty())
        finding.mending << QStringLiteral("CREATE VIEW student AS SELECT * FROM \"Student\";");
    else
        finding.mending << studentTableDefinition;
    return finding;
}

AliasCheck::Finding AliasCheck::checkDelimitedTable(const QString &table, const QList<Column> &columns,
                                                    const QString &createStatement)
{
    QStringList columnNames;
    for (const Column &column : columns)
        columnNames << column.name;
    Finding finding{tr("%1 with %2 (read by the fill of a new table)")
                        .arg(delimited(table), columnNames.join(QStringLiteral(", "))),
                    {},
                    {}};
    const QString name = delimited(table);
    const QString tableProblem = probe(QStringLiteral("SELECT * FROM ") + name + QStringLiteral(" WHERE 1 = 0"));
    if (!tableProblem.isEmpty()) {
        finding.problem = tableProblem;
        // Where case is ignored, "Student" and student are one name, so a view beside the table
        // would clash with it. Elsewhere the view selects from student, so when that was
        // unreadable its definition is listed before the view.
        if (m_connection.dialect().namesIgnoreCase() && table.compare(studentTable, Qt::CaseInsensitive) == 0)
            finding.mending << tr("(the database ignores the case of names: creating student mends this too)");
        else if (table.compare(studentTable, Qt::CaseInsensitive) == 0 && !m_studentReadable)
            finding.mending << studentTableDefinition << createStatement;
        else
            finding.mending << createStatement;
        return finding;
    }
    const QStringList existing = columnsOf(name);
    QStringList missing;
    for (const Column &column : columns) {
        // The column stands unquoted: in PostgreSQL SNo is looked up as sno, so a column created
        // as "SNo" counts as missing although it appears in `existing`.
        if (probe(QStringLiteral("SELECT ") + column.name + QStringLiteral(" FROM ") + name
                  + QStringLiteral(" WHERE 1 = 0"))
                .isEmpty())
            continue;
        missing << column.name;
        finding.mending << mendColumn(name, column, existing);
    }
    if (!missing.isEmpty())
        finding.problem = tr("no column %1 under the name the fill uses").arg(missing.join(QStringLiteral(", ")));
    return finding;
}

// How the server's dialect spells it (Dialect::columnMending).
QString AliasCheck::mendColumn(const QString &table, const Column &column, const QStringList &existing) const
{
    return m_connection.dialect().columnMending(table, column.name, column.type, existing);
}

// The window creates and drops tables. The scratch table is made and dropped
// inside a transaction that is rolled back where the database can undo a
// CREATE TABLE (SQLite, PostgreSQL: see Dialect::undoesTableCreation), so
// nothing is left behind even when the drop fails; elsewhere it is created
// and dropped outright.
AliasCheck::Finding AliasCheck::checkWriteRights()
{
    Finding finding{tr("creating and dropping a table"), {}, {}};
    // Twelve hex digits of a random UUID make a clash with a real table very unlikely, and the
    // 27-character name needs no quoting.
    const QString scratch = QStringLiteral("dbengine_check_")
        + QUuid::createUuid().toString(QUuid::Id128).left(12);
    // The transaction is begun only if the dialect can undo a CREATE TABLE; if beginning it fails,
    // the test runs outright.
    const bool inTransaction = m_connection.dialect().undoesTableCreation() && m_connection.beginTransaction();
    try {
        m_connection.execute(QStringLiteral("CREATE TABLE ") + scratch + QStringLiteral(" (SNo float)"));
        m_connection.execute(QStringLiteral("DROP TABLE ") + scratch);
    } catch (const DbError &error) {
        finding.problem = firstLine(error.engineMessage());
    }
    // Runs after success and failure alike: PostgreSQL refuses further statements in a failed
    // transaction until it is rolled back.
    if (inTransaction) {
        m_connection.rollback();
        finding.subject = tr("%1 (rolled back)").arg(finding.subject);
    }
    // Asked for after the rollback, because the dialect is handed this connection and may need it
    // usable.
    if (!finding.ok())
        finding.mending << writeRightsMending(finding.problem);
    return finding;
}

// The dialect gets the connection as well as the problem, since the advice can depend on the
// alias: SQLite's looks for a read-only option in its settings.
QString AliasCheck::writeRightsMending(const QString &problem)
{
    return m_connection.dialect().writeRightsMending(m_connection, problem);
}
