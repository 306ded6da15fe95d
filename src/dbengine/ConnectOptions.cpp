/*
 * Searches and joins ';'-separated option texts, keeping order and duplicates as given.
 */
#include "ConnectOptions.h"

#include <QStringList>

bool ConnectOptions::has(const QString &options, const QString &key)
{
    // In "A=1; b = 2" the key "B" is found: " b " is trimmed, then compared.
    for (const QString &option : options.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (option.section(QLatin1Char('='), 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString ConnectOptions::joined(const QString &options, const QString &more)
{
    if (more.isEmpty())
        return options;
    if (options.isEmpty())
        return more;
    return options + QLatin1Char(';') + more;
}
