#pragma once

#include <QString>

// The engines as the report names them, in a case, a fill and a target.
namespace EngineName {

inline const QString SQLite = QStringLiteral("SQLite");
inline const QString PostgreSQL = QStringLiteral("PostgreSQL");
inline const QString MariaDB = QStringLiteral("MariaDB");

} // namespace EngineName
