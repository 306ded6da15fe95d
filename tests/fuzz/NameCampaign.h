#pragma once

#include "DatabaseChecker.h"

#include <QString>
#include <QTextStream>

#include <map>

// Random names from a seed through the create and delete commands' own
// statements on the alias "haksa" (create, fill, open, drop, and a second
// drop that must be refused), each checked against what the path's checker
// sees: exactly the named table, and nothing else, was created, filled,
// shown and dropped, or the name was refused for the reason its rules give.
// Prints what it found under the path's name.
class NameCampaign
{
public:
    NameCampaign(QString path, DatabaseChecker &checker, QTextStream &out);

    void run(int count, quint64 seed);
    int findings() const { return m_findings; }

private:
    QString expectedRefusal(const QString &name);
    void tryName(const QString &typed);
    void fail(const QString &typed, const QString &what, const DatabaseChecker::Relations &before);
    void finding(const QString &typed, const QString &what);
    void restore(const DatabaseChecker::Relations &before);
    void report(int count, quint64 seed, qint64 milliseconds);

    QString m_path;
    DatabaseChecker &m_checker;
    QTextStream &m_out;
    qint64 m_joinRows = 0;
    DatabaseChecker::Relations m_start;
    std::map<QString, int> m_outcomes;
    int m_findings = 0;
};
