#pragma once

#include "NativeConnection.h"

#include <QString>

#include <set>
#include <utility>

// One path's database seen from beside the engine, through a connection of
// the fuzzer's own with the database's native Qt driver: its relations, the
// rows of a table, and the rules by which the database itself refuses a name.
class DatabaseChecker
{
public:
    using Relation = std::pair<QString, QString>; // schema, name
    using Relations = std::set<Relation>;

    explicit DatabaseChecker(const NativeConnection &connection);
    virtual ~DatabaseChecker();
    DatabaseChecker(const DatabaseChecker &) = delete;
    DatabaseChecker &operator=(const DatabaseChecker &) = delete;

    // Why the checker could not connect; empty when it did.
    QString error() const { return m_error; }

    // Every table and view the engine could reach or change.
    virtual Relations relations() = 0;
    // The schema that a table of the user's lands in.
    virtual QString userSchema() const = 0;
    // Whether the engine refuses this name because a relation of it exists.
    virtual bool nameTaken(const QString &name) { return relations().count({userSchema(), name}) > 0; }
    // The words the name is refused with by the rules of the database and its
    // client (its length, its characters, its reserved names); empty when
    // the name is taken.
    virtual QString ownRefusal(const QString &name) const = 0;

    // The engine's words for a name holding a character that the path
    // cannot pass to the database as it is (a NUL, a lone surrogate).
    static QString unpassableCharacter() { return QStringLiteral("holds "); }

    qint64 rows(const Relation &table);
    void drop(const Relation &table);
    // The rows of the join the fill statement inserts.
    qint64 joinRows();

protected:
    QSqlDatabase db() const;
    // How a statement names the table: schema and name, each quoted.
    virtual QString reference(const Relation &table) const;
    static QString quoted(QString name);
    Relations relationsOf(const QString &query);

private:
    QString m_connectionName;
    QString m_error;
};
