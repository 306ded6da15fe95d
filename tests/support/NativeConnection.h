#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <utility>

// How a client of the test's own reaches a database through the database's
// own Qt driver (QSQLITE, QPSQL or QMYSQL), beside the engine under test: the
// scratch databases' helpers, another session, the fuzzer's checker.
class NativeConnection
{
public:
    QString driver;
    QString database;
    QString host; // a host, or the folder of PostgreSQL's socket
    int port = -1;
    QString options; // the Qt driver's connect options
    QString user;
    QString password;
    QStringList setup; // run right after connecting: the session settings the engine would make

    // The same server and settings, another database on it.
    NativeConnection to(const QString &otherDatabase) const;

    // Adds a Qt connection of this name, opens it and runs the setup; false
    // with the reason in `error` when that failed.
    bool open(const QString &connectionName, QString *error) const;

    // Runs `work` on a connection of its own, removed right after, so that it
    // never outlives the question; what a default `work` returns, with the
    // reason in `error`, when it cannot connect.
    template <class Work>
    auto run(QString *error, Work work) const
    {
        const QString name = QStringLiteral("native:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        struct Remover
        {
            QString name;
            ~Remover() { QSqlDatabase::removeDatabase(name); }
        } remover{name};
        QString failure;
        if (!open(name, &failure)) {
            if (error)
                *error = failure;
            return decltype(work(std::declval<QSqlDatabase &>()))();
        }
        QSqlDatabase db = QSqlDatabase::database(name, false);
        auto result = work(db);
        db.close();
        return result;
    }
};
