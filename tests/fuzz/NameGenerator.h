#pragma once

#include <QRandomGenerator>
#include <QString>

// Random table names that try the engine's limits: Hangul, quotes and
// brackets, statement separators and comment marks, formatting placeholders,
// control characters, NUL, lone surrogates, names of the catalog and of the
// demo tables, blanks at the ends, names around the server's length limit
// and very long ones. The same seed gives the same names.
class NameGenerator
{
public:
    explicit NameGenerator(quint64 seed);

    QString next();

private:
    QString piece();
    QString specialName();
    QString blanks();
    int below(int bound) { return int(m_random.bounded(bound)); }
    bool chance(int percent) { return below(100) < percent; }

    QRandomGenerator m_random;
};
