// A second program on the engine, for the tests that need another user than
// the test's own: runs each statement given on the command line on an alias
// and prints one line per statement, the first value of a query's first row,
// "OK" for a statement without rows, or "ERROR: " and the engine's message.
// The word WAIT prints "WAITING" and waits, connection open, until standard
// input ends.
//
//   engine_client CONFIG ALIAS STATEMENT...

#include "AliasConfig.h"
#include "Connection.h"
#include "ConnectionRegistry.h"
#include "DbError.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTextStream>

namespace {
QString run(Connection &connection, const QString &statement)
{
    try {
        if (!statement.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
            connection.execute(statement);
            return QStringLiteral("OK");
        }
        QSqlQuery query = connection.select(statement);
        const QString value = query.next() ? query.value(0).toString() : QStringLiteral("no rows");
        query.finish();
        return value;
    } catch (const DbError &error) {
        return QStringLiteral("ERROR: ") + error.engineMessage();
    }
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 4) {
        QTextStream(stderr) << "usage: engine_client CONFIG ALIAS STATEMENT...\n";
        return 2;
    }
    AliasConfig::setConfigFileOverride(arguments.at(1));
    QTextStream out(stdout);
    for (const QString &statement : arguments.mid(3)) {
        if (statement == QLatin1String("WAIT")) {
            out << "WAITING\n";
            out.flush();
            QTextStream(stdin).readAll();
            continue;
        }
        QString line;
        try {
            line = run(ConnectionRegistry::connectionFor(arguments.at(2)), statement);
        } catch (const DbError &error) {
            line = QStringLiteral("ERROR: ") + error.engineMessage();
        }
        out << line.replace(QLatin1Char('\n'), QLatin1Char(' ')) << '\n';
        out.flush();
    }
    out.flush();
    ConnectionRegistry::shutDown();
    return 0;
}
