#pragma once

#include <QString>

// The PostgreSQL server the benchmark reads from. Its password is never here:
// libpq reads it from the environment (PGPASSWORD).
struct PgServer
{
    QString host; // a socket's folder or a host name
    QString port;
    QString user;

    bool valid() const { return !host.isEmpty(); }
};
