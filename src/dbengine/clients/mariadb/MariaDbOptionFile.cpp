/*
 * Reads an option file line by line, remembering whether the current group is one the client tools
 * use, and takes the password from such groups. A file that is missing, unreadable or writable by
 * others gives an empty result, the same as a file without a password.
 */
#include "MariaDbOptionFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {
// Kept in lower case, because the group name from the file is lowered before it is looked up here.
const QStringList clientGroups = {QStringLiteral("client"), QStringLiteral("client-server"),
                                  QStringLiteral("client-mariadb")};

// A value as the client reads it: quotes around it go, and in double or
// single quotes a backslash escapes the next character.
QString unquoted(const QString &value)
{
    // Only a matching pair of quotes is removed; a value with one quote, or two different ones, is
    // returned as written.
    if (value.size() < 2 || (value.front() != QLatin1Char('"') && value.front() != QLatin1Char('\''))
        || value.back() != value.front())
        return value;
    QString text;
    const QStringView inner = QStringView(value).mid(1, value.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        // The backslash is dropped and the next character taken as it is, so "a\"b" gives a"b. A
        // backslash at the very end has nothing to escape and stays.
        if (inner[i] == QLatin1Char('\\') && i + 1 < inner.size())
            ++i;
        text += inner[i];
    }
    return text;
}
} // namespace

QString MariaDbOptionFile::userFilePath()
{
    return QDir::homePath() + QStringLiteral("/.my.cnf");
}

QString MariaDbOptionFile::password(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.permissions().testFlag(QFileDevice::WriteOther))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString found;
    // Lines before the first group header belong to no group and are ignored.
    bool inClientGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inClientGroup = clientGroups.contains(line.mid(1, line.size() - 2).trimmed().toLower());
            continue;
        }
        // Splits at the first equals sign, so a password may contain others: password = a=b gives
        // a=b.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inClientGroup || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed().replace(QLatin1Char('_'), QLatin1Char('-'));
        if (key == QLatin1String("password"))
            found = unquoted(line.mid(equals + 1).trimmed()); // the last one wins, as for the client
    }
    return found;
}
