#pragma once

#include <QString>

class QDir;
struct MariaDbServer;
struct PgServer;

// The alias file a child's window reads (AliasConfig's override of the file):
// one alias, haksa, on the case's database. Each writes WORK/NAME.ini and
// returns its path. No password goes into it.
namespace AliasFile {

QString writeSqlite(const QDir &work, const QString &name, const QString &database);
QString writePostgresql(const QDir &work, const QString &name, const PgServer &server, const QString &database);
QString writeMariaDb(const QDir &work, const QString &name, const MariaDbServer &server, const QString &database);

} // namespace AliasFile
