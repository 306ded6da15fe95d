// The statements the table commands send: their exact lines for every kind
// of typed name, and what they do on a real demo database when the name is
// hostile.

#include "Connection.h"
#include "ConnectionRegistry.h"
#include "DbError.h"
#include "DbErrorCapture.h"
#include "ResultSet.h"
#include "TableStatements.h"
#include "TestDatabase.h"

#include <QTest>

#include <optional>

namespace {
// Both run() and the ResultSet further down ask the registry for this alias's connection.
const QString alias = QStringLiteral("haksa");

const QString joinCountQuery = QStringLiteral(
    "SELECT count(*) FROM \"Enrollment\" E INNER JOIN \"Student\" S ON (E.SNo = S.SNo)");

// The lines go to the engine joined by line breaks, as the program sends them.
void run(const QStringList &lines)
{
    // The connection is looked up on every call and not kept, because cleanup() shuts the registry
    // down between rows. Joining the lines makes one text of a statement such as CREATE TABLE,
    // which is spread over several.
    ConnectionRegistry::connectionFor(alias).execute(lines.join(QLatin1Char('\n')));
}

// The typed names every test here goes through: typed text, the identifier it
// becomes, and the name of the table it makes (empty: no table can be made).
void addNames()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("tableName");

    QTest::newRow("plain") << "scores" << "\"scores\"" << "scores";
    QTest::newRow("Korean") << "학생성적" << "\"학생성적\"" << "학생성적";
    QTest::newRow("blanks around") << "  학생성적   " << "\"학생성적\"" << "학생성적";
    QTest::newRow("tabs around") << "\tscores\t\t" << "\"scores\"" << "scores";
    // Control characters such as \x01 and \x1f go from the ends just as \r and \n do.
    QTest::newRow("line breaks and control characters around")
        << "\r\n\x01scores\x1f\n" << "\"scores\"" << "scores";
    // Trimming touches the ends alone: one blank goes on each side, while the two blanks and the
    // tab inside stay part of the name.
    QTest::newRow("blanks inside kept") << " my  scores\t2 " << "\"my  scores\t2\"" << "my  scores\t2";
    // This row rules out QString::trimmed() for the names, since that also strips U+00A0.
    QTest::newRow("no-break space is not a blank") << "\u00a0scores" << "\"\u00a0scores\"" << "\u00a0scores";
    QTest::newRow("one quote") << "a\"b" << "\"a\"\"b\"" << "a\"b";
    // One typed quote is doubled and then enclosed in two delimiters, which makes four.
    QTest::newRow("only a quote") << "\"" << "\"\"\"\"" << "\"";
    // Typed quotes are never taken for delimiters, even when they already look like a quoted name:
    // the 4 typed become 8, and the delimiters make 10.
    QTest::newRow("several quotes") << "\"a\"\"b\"" << "\"\"\"a\"\"\"\"b\"\"\"" << "\"a\"\"b\"";
    QTest::newRow("semicolon and comment marker inside") << "a;b--c/*d" << "\"a;b--c/*d\"" << "a;b--c/*d";
    // The quote after x is doubled, so the identifier runs on to the last quote and the DROP is
    // just part of a table name.
    QTest::newRow("statement smuggled in") << "x\"; drop table student; --"
                                           << "\"x\"\"; drop table student; --\"" << "x\"; drop table student; --";
    QTest::newRow("brackets and backticks") << "[t]`u`" << "\"[t]`u`\"" << "[t]`u`";
    // The null table name sends this row into the refusal branch of
    // eachNameIsCreatedFilledShownAndDroppedAlone().
    QTest::newRow("empty") << "" << "\"\"" << QString();
    QTest::newRow("only blanks") << " \t \r\n " << "\"\"" << QString();
}
} // namespace

class TestStatements : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void typedNameBecomesOneDelimitedIdentifier_data();
    void typedNameBecomesOneDelimitedIdentifier();
    void statementsNameTheTableByItsIdentifier_data();
    void statementsNameTheTableByItsIdentifier();
    void eachNameIsCreatedFilledShownAndDroppedAlone_data();
    void eachNameIsCreatedFilledShownAndDroppedAlone();
    void existingTableIsRefused_data();
    void existingTableIsRefused();
};

void TestStatements::cleanup()
{
    // Qt Test calls this after each data row, failed ones included, so the next row starts with
    // the registry shut down before it builds its own database.
    ConnectionRegistry::shutDown();
}

void TestStatements::typedNameBecomesOneDelimitedIdentifier_data()
{
    addNames();
}

void TestStatements::typedNameBecomesOneDelimitedIdentifier()
{
    QFETCH(QString, typed);
    QFETCH(QString, identifier);

    QCOMPARE(TableStatements::tableIdentifier(typed), identifier);
}

void TestStatements::statementsNameTheTableByItsIdentifier_data()
{
    addNames();
}

void TestStatements::statementsNameTheTableByItsIdentifier()
{
    QFETCH(QString, typed);
    QFETCH(QString, identifier);

    // The lists are compared line by line, so a different split fails even if the joined SQL would
    // mean the same.
    QCOMPARE(TableStatements::createTable(typed),
             (QStringList{
                 "CREATE TABLE " + identifier + " (",
                 "SNo float, SName char(10), Grade float, MidTerm float, Final float, Attendance float)",
             }));
    // INSERT matches columns by position, so the column list and the SELECT list must keep the
    // same order; SName alone comes from Student.
    QCOMPARE(TableStatements::fillTable(typed),
             (QStringList{
                 "INSERT INTO " + identifier + " (",
                 "SNo, SName, Grade, MidTerm, Final, Attendance)",
                 "SELECT E.SNo, S.SName, E.Grade, E.MidTerm, E.Final, E.Attendance",
                 "FROM \"Enrollment\" E",
                 "INNER JOIN \"Student\" S",
                 "ON (E.SNo = S.SNo)",
             }));
    QCOMPARE(TableStatements::selectTable(typed), QStringList{"SELECT * FROM " + identifier});
    QCOMPARE(TableStatements::dropTable(typed), QStringList{"DROP TABLE " + identifier});
}

void TestStatements::eachNameIsCreatedFilledShownAndDroppedAlone_data()
{
    addNames();
}

// Create, fill, show and drop, as the program does, for every name.
void TestStatements::eachNameIsCreatedFilledShownAndDroppedAlone()
{
    QFETCH(QString, typed);
    QFETCH(QString, identifier);
    QFETCH(QString, tableName);

    TestDatabase db;
    QVERIFY(db.isValid());
    // These counts are taken before any statement under test runs; later checks compare against
    // them.
    const qint64 students = db.count(QStringLiteral("SELECT count(*) FROM student"));
    const qint64 enrollments = db.count(QStringLiteral("SELECT count(*) FROM \"Enrollment\""));
    const qint64 joined = db.count(joinCountQuery);
    QVERIFY(students > 0);
    // With an empty join the table would hold 0 rows before and after the fill, and the
    // comparisons below would prove nothing.
    QVERIFY(joined > 0);
    // sqlite_master has a row for each table, index, view and trigger, so a stray object shows up
    // here whatever its name.
    const qint64 objects = db.count(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    // A mismatch marks the test as failed but by default returns only from the lambda, so the
    // caller's remaining steps still run.
    const auto intact = [&] {
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM student")), students);
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM \"Enrollment\"")), enrollments);
    };

    if (tableName.isEmpty()) {
        // A blank name becomes an empty identifier, which the engine refuses
        // before SQLite could make a nameless table of it.
        for (const QStringList &lines : {TableStatements::createTable(typed), TableStatements::fillTable(typed),
                                         TableStatements::selectTable(typed), TableStatements::dropTable(typed)}) {
            // No DbError gives an empty optional, which fails the next line and prints the
            // statement that went through.
            const auto error = dbErrorFrom([&] { run(lines); });
            QVERIFY2(error, qPrintable(lines.join('\n')));
            QVERIFY2(error->engineMessage().contains(QStringLiteral("zero-length delimited identifier")),
                     qPrintable(describe(error)));
        }
        // Four refused statements must leave the schema exactly as large as it was.
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM sqlite_master")), objects);
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ''")), qint64(0));
        intact();
        return;
    }

    // If the name were already taken, CREATE TABLE would be refused and the check after it would
    // prove nothing.
    QVERIFY(!db.tableExists(tableName));
    run(TableStatements::createTable(typed));
    QVERIFY2(db.tableExists(tableName), qPrintable(tableName));
    // Exactly one object more: a name that broke out of its quotes could add or drop others.
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM sqlite_master")), objects + 1);
    // The identifier here is the one written out in the data row, not one from TableStatements, so
    // the table is found independently of the code under test.
    QCOMPARE(db.count("SELECT count(*) FROM " + identifier), qint64(0));
    intact();

    run(TableStatements::fillTable(typed));
    // This count is needed beside the EXCEPT check below: EXCEPT works on distinct rows and would
    // not notice a row inserted twice.
    QCOMPARE(db.count("SELECT count(*) FROM " + identifier), joined);
    // Row for row the join itself.
    QCOMPARE(db.count("SELECT count(*) FROM (SELECT E.SNo, S.SName, E.Grade, E.MidTerm, E.Final, E.Attendance "
                      "FROM \"Enrollment\" E INNER JOIN \"Student\" S ON (E.SNo = S.SNo) EXCEPT SELECT * FROM "
                      + identifier + ")"),
             qint64(0));
    intact();

    {
        // The block destroys the result before the DROP, because SQLite refuses to drop a table
        // while a statement on the same connection is still reading.
        ResultSet result(ConnectionRegistry::connectionFor(alias), TableStatements::selectTable(typed).join('\n'), 256);
        QCOMPARE(result.columnNames(), (QStringList{"SNo", "SName", "Grade", "MidTerm", "Final", "Attendance"}));
        // The first batch holds at most 256 rows, but rowCount() must give the full number: a join
        // of 300 rows would give 256 here and 300 below.
        QCOMPARE(qint64(result.takeFirstRows().size()), std::min<qint64>(joined, 256));
        QCOMPARE(result.rowCount(), joined);
    }

    run(TableStatements::dropTable(typed));
    QVERIFY(!db.tableExists(tableName));
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM sqlite_master")), objects);
    intact();
}

void TestStatements::existingTableIsRefused_data()
{
    QTest::addColumn<QString>("typed");

    QTest::newRow("student") << "student";
    // Once trimmed this is Student, which collides with student because SQLite compares table
    // names without regard to ASCII case.
    QTest::newRow("Student, blanks around") << "  Student ";
    QTest::newRow("Enrollment") << "Enrollment";
}

// A name that is already taken: SQLite's own refusal, and the table is left as it was.
void TestStatements::existingTableIsRefused()
{
    QFETCH(QString, typed);

    TestDatabase db;
    QVERIFY(db.isValid());
    const qint64 students = db.count(QStringLiteral("SELECT count(*) FROM student"));
    const qint64 enrollments = db.count(QStringLiteral("SELECT count(*) FROM \"Enrollment\""));

    const auto error = dbErrorFrom([&] { run(TableStatements::createTable(typed)); });
    QVERIFY2(error, qPrintable(describe(error)));
    QVERIFY2(error->engineMessage().contains(QStringLiteral("already exists")), qPrintable(describe(error)));
    // The error must carry the whole statement as run() sent it, joined by the same line breaks.
    QCOMPARE(error->statement(), TableStatements::createTable(typed).join('\n'));
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM student")), students);
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM \"Enrollment\"")), enrollments);
}

QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
