#pragma once

#include <QStringList>

// Catches the NOTICE and WARNING messages a PostgreSQL server sends on one
// connection, which libpq would otherwise print to standard error. A statement
// that fails takes the notices it caused into its error (they often say why,
// e.g. what a cascade would have dropped); the notices of a statement that
// succeeds are dropped.
class PgNotices
{
public:
    // Routes the notices of a libpq connection (a PGconn*) here; the
    // connection must not outlive this object.
    void listenTo(void *pgconn);

    // Forgets what came so far: called before each statement.
    void clear() { m_notices.clear(); }
    // The notices since the last clear(), one a line; empty when none came.
    QString text() const { return m_notices.join(QLatin1Char('\n')); }

    // `error` followed by the notices that came with it, one a line.
    QString withNotices(const QString &error) const;

private:
    static void receive(void *self, const void *result);

    QStringList m_notices;
};
