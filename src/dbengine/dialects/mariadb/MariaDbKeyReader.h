#pragma once

#include "SnapshotReader.h"

#include <QString>
#include <QStringList>
#include <memory>

class Connection;

// The rows of a plain scan of one InnoDB table, inside the consistent
// snapshot a result holds, found by the table's primary key.
//
// InnoDB keeps a table's rows in its primary key's order, and a plain scan
// gives them in that order. So the key of every Spacing-th row leads a page
// anywhere to its first row: the page is read from the nearest key before
// it, skipping fewer than Spacing rows, wherever it is.
//
// Those keys are taken in one pass over the key, which counts the rows
// too. The pass is made when a page far from both ends is first wanted, and
// only then: Last costs the server's own count(*), which InnoDB makes
// inside the engine at less than the pass costs, and a read of the last
// rows backwards along the key; a user who never jumps never pays for the
// pass. Pages within NearEndRows of either end need no keys.
//
// Only statements of the form `SELECT columns FROM table` qualify, on an
// InnoDB table with a primary key that the server reads whole in its key's
// order. Other statements, and tables without a key (as the program's own
// tables are), read their pages by their offset.
class MariaDbKeyReader : public SnapshotReader
{
public:
    static constexpr int Spacing = 256;
    // Pages this close to the start, or (once the rows are counted) to the
    // end, are read by their offset from there without taking the keys.
    static constexpr qint64 NearEndRows = 4096;

    // A reader for `statement`, or nullptr when it does not qualify. Throws DbError.
    static std::unique_ptr<MariaDbKeyReader> forPlainTableScan(Connection &connection, const QString &statement);

    std::vector<ResultRow> rows(qint64 start, int count, QStringList *columnNames = nullptr) override;
    void learnRowCount(qint64 rows) override { m_rowCount = rows; }

private:
    friend class ResultSetInspector; // the tests' view of how rows are placed
    qint64 indexedPositions() const { return m_walked ? *m_rowCount : 0; }

    MariaDbKeyReader(Connection &connection, QString statement, QStringList keyColumns);
    void walk();
    QString keyList(const QString &direction = QString()) const;
    QString offsetPage(const QString &direction, qint64 skipped, int count) const;
    std::vector<ResultRow> fromTheEnd(qint64 start, int count, QStringList *columnNames);
    std::vector<ResultRow> fromNearestKey(qint64 start, int count, QStringList *columnNames);
    std::vector<ResultRow> read(const QString &statement, const QVariantList &values, QStringList *columnNames);

    Connection &m_connection;
    QString m_statement;
    QString m_table;         // as the statement names it
    QStringList m_keyColumns; // quoted
    std::vector<ResultRow> m_keys; // m_keys[i]: the key of result row i * Spacing
    bool m_walked = false;
    std::optional<qint64> m_rowCount;
};
