#pragma once

#include "NativeConnection.h"

#include <QString>
#include <QStringList>

// A fresh demo database of one engine, made for one test and gone with the
// object, seen from beside the engine under test: the test's own statements
// and the answers it reads back. Two forms: TestDatabase (an SQLite file) and
// ServerScratchDatabase (a database of its own on a test server).
class ScratchDatabase
{
public:
    virtual ~ScratchDatabase() = default;
    ScratchDatabase(const ScratchDatabase &) = delete;
    ScratchDatabase &operator=(const ScratchDatabase &) = delete;

    bool isValid() const { return m_valid; }
    // Why the database could not be made; empty when it was.
    QString error() const { return m_error; }

    // The database's name on its server, or the file's path.
    virtual QString name() const = 0;
    // Runs statements (';' between them) on a connection of the test's own;
    // false with the first failure in `error`.
    virtual bool exec(const QString &statements, QString *error = nullptr) const = 0;
    // The first column of the first row of a query, -1 when it fails.
    virtual qint64 count(const QString &query) const = 0;
    // The base tables (views left out), sorted.
    virtual QStringList tables() const = 0;
    // How another client reaches the database through its own Qt driver.
    virtual NativeConnection nativeConnection() const = 0;

    // Whether a table of exactly this name (case kept) is there.
    bool tableExists(const QString &name) const { return tables().contains(name); }

protected:
    ScratchDatabase() = default;
    void setMade() { m_valid = true; }
    void setError(const QString &error) { m_error = error; }

private:
    bool m_valid = false;
    QString m_error;
};
