// One client of the database for the concurrency tests: a process of its own
// with its own engine connection, sending the window's table statements.
//
//   server_client CONFIG ALIAS cycle TABLE ROUNDS
//       ROUNDS times: create TABLE, fill it, count its rows through a paged
//       result, drop it. Prints "ROUND n ROWS k" after each round.
//   server_client CONFIG ALIAS create TABLE
//       creates and fills TABLE once. Prints "CREATED k" (k = rows counted),
//       or "REFUSED message" and exits with 2 when the engine refuses.
//
// The first line on standard input is the password the login prompt gives
// (it is never taken from the command line). The client connects, prints
// "READY" and waits for a line "GO" before it starts, so that a test can
// start several clients at the same moment. Any other failure prints
// "FAILED message" and exits with 1.

#include "AliasConfig.h"
#include "Connection.h"
#include "ConnectionRegistry.h"
#include "DbError.h"
#include "ResultSet.h"
#include "TableStatements.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <string>

namespace {
void say(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString readLine()
{
    std::string line;
    if (!std::getline(std::cin, line))
        return {};
    return QString::fromStdString(line).trimmed();
}

// Messages go on one line, so that the test reads one line per event.
QString oneLine(const QString &text)
{
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1String(" | "));
    return line;
}

qint64 createAndFill(Connection &connection, const QString &table)
{
    connection.execute(TableStatements::createTable(table).join(QLatin1Char('\n')));
    connection.execute(TableStatements::fillTable(table).join(QLatin1Char('\n')));
    ResultSet result(connection, TableStatements::selectTable(table).join(QLatin1Char('\n')), 16);
    return result.rowCount();
}

int run(const QStringList &arguments)
{
    if (arguments.size() < 5 || (arguments[3] != QLatin1String("cycle") && arguments[3] != QLatin1String("create"))) {
        say(QStringLiteral("FAILED usage: server_client CONFIG ALIAS cycle|create TABLE [ROUNDS]"));
        return 1;
    }
    const QString alias = arguments[2];
    const QString mode = arguments[3];
    const QString table = arguments[4];
    const int rounds = arguments.size() > 5 ? arguments[5].toInt() : 1;

    AliasConfig::setConfigFileOverride(arguments[1]);
    QString password = readLine();
    ConnectionRegistry::setLoginPrompt([&password](const QString &, const QString &, QString &, QString &answer) {
        answer = password;
        return true;
    });

    Connection *connection = nullptr;
    try {
        connection = &ConnectionRegistry::connectionFor(alias);
        connection->dialect(); // connects now, before the start signal
    } catch (const DbError &error) {
        say(QStringLiteral("FAILED ") + oneLine(error.message()));
        return 1;
    }
    say(QStringLiteral("READY"));
    if (readLine() != QLatin1String("GO")) {
        say(QStringLiteral("FAILED no GO"));
        return 1;
    }

    if (mode == QLatin1String("create")) {
        qint64 rows = 0;
        try {
            connection->execute(TableStatements::createTable(table).join(QLatin1Char('\n')));
        } catch (const DbError &error) {
            say(QStringLiteral("REFUSED ") + oneLine(error.engineMessage()));
            return 2;
        }
        try {
            connection->execute(TableStatements::fillTable(table).join(QLatin1Char('\n')));
            rows = ResultSet(*connection, TableStatements::selectTable(table).join(QLatin1Char('\n')), 16).rowCount();
        } catch (const DbError &error) {
            say(QStringLiteral("FAILED ") + oneLine(error.message()));
            return 1;
        }
        say(QStringLiteral("CREATED %1").arg(rows));
        return 0;
    }

    for (int round = 1; round <= rounds; ++round) {
        try {
            const qint64 rows = createAndFill(*connection, table);
            connection->execute(TableStatements::dropTable(table).join(QLatin1Char('\n')));
            say(QStringLiteral("ROUND %1 ROWS %2").arg(round).arg(rows));
        } catch (const DbError &error) {
            say(QStringLiteral("FAILED round %1: %2").arg(round).arg(oneLine(error.message())));
            return 1;
        }
    }
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int status = run(QCoreApplication::arguments());
    ConnectionRegistry::shutDown();
    return status;
}
