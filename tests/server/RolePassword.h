#pragma once

#include <QString>

class PgTestServer;

// The test role's password on the PostgreSQL test server, changed for as
// long as the object lives and changed back afterwards. Only the SCRAM
// verifier that libpq computes goes to the server, so the password itself is
// in no statement and no server log.
class RolePassword
{
public:
    RolePassword(const PgTestServer &server, QString password);
    ~RolePassword();
    RolePassword(const RolePassword &) = delete;
    RolePassword &operator=(const RolePassword &) = delete;

    bool changed() const { return m_changed; }
    QString error() const { return m_error; }

private:
    bool change(const QString &current, const QString &next, QString *error) const;

    const PgTestServer &m_server;
    QString m_password;
    bool m_changed = false;
    QString m_error;
};
