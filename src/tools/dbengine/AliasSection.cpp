/*
 * Appends a section for an embedded-engine database to an INI file, creating folder and file when
 * needed, and escapes the database path on the way.
 */
#include "AliasSection.h"

#include "EngineTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString AliasSection::quoted(const QString &value)
{
    QString text = value;
    // Backslashes go first; otherwise the ones added before quotes would be doubled too, and a"b
    // would end up as a\\"b.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool AliasSection::appendSqlite(const QString &configFile, const QString &name, const QString &databasePath,
                                QString *error)
{
    if (!QDir().mkpath(QFileInfo(configFile).absolutePath())) {
        *error = tr("cannot create the folder of %1").arg(configFile);
        return false;
    }
    QFile file(configFile);
    // ReadWrite creates a missing file and does not truncate an existing one; reading is needed
    // for the last byte.
    if (!file.open(QIODevice::ReadWrite)) {
        *error = tr("cannot write %1: %2").arg(configFile, file.errorString());
        return false;
    }
    // A new section starts on a line of its own, one blank line after what is there.
    QByteArray gap;
    if (file.size() > 0) {
        file.seek(file.size() - 1);
        gap = file.read(1) == "\n" ? QByteArray("\n") : QByteArray("\n\n");
    }
    const QByteArray section = gap + "[" + name.toUtf8() + "]\ndriver = " + EngineTable::embeddedDriver().toUtf8()
        + "\ndatabase = " + quoted(databasePath).toUtf8() + "\n";
    file.seek(file.size());
    // Flushing here brings out buffered write errors, such as a full disk, while they can still be
    // reported.
    if (file.write(section) != section.size() || !file.flush()) {
        *error = tr("cannot write %1: %2").arg(configFile, file.errorString());
        return false;
    }
    return true;
}
