#pragma once

#include <QString>
#include <stdexcept>

// An error raised by the engine. It carries the engine's (or server's) own
// message unchanged, the alias it happened on and, where there was one, the
// statement that was refused. The program decides how to show it.
class DbError : public std::runtime_error
{
public:
    DbError(const QString &engineMessage, const QString &alias, const QString &statement = {});

    // The engine's message followed by a line naming the alias.
    QString message() const { return m_message; }
    QString engineMessage() const { return m_engineMessage; }
    QString alias() const { return m_alias; }
    QString statement() const { return m_statement; }

    // The server rolled back the transaction that the statement read in, for
    // another's change (see Dialect::meansSnapshotTakenAway).
    bool snapshotTakenAway() const { return m_snapshotTakenAway; }
    void setSnapshotTakenAway(bool takenAway) { m_snapshotTakenAway = takenAway; }

private:
    QString m_engineMessage;
    QString m_alias;
    QString m_statement;
    QString m_message;
    bool m_snapshotTakenAway = false;
};
