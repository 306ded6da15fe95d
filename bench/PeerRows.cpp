/*
 * Copies a tab-separated file of rows into the report table and collects its notes.
 */
#include "PeerRows.h"

#include "ReportTable.h"

#include <QFile>

QStringList addPeerRows(ReportTable &table, const QString &path)
{
    QFile file(path);
    // An unreadable file becomes a "failed" row, so the rest of the report is still printed.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        table.add(QStringLiteral("peer"), QStringLiteral("all"), QStringLiteral("failed"), QString(), QString(),
                  QString(), QString(), QStringLiteral("cannot read ") + path);
        return {};
    }
    QStringList notes;
    QString lastCase;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // Lines with any other number of fields are skipped, such as the empty one after the last
        // newline.
        if (fields.size() == 2 && fields[0] == QLatin1String("note")) {
            notes << fields[1];
        } else if (fields.size() == 8) {
            // A change of name ends a case, so its rows must stand together.
            if (!lastCase.isEmpty() && fields[0] != lastCase)
                table.separator();
            lastCase = fields[0];
            table.add(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], fields[7]);
        }
    }
    if (!lastCase.isEmpty())
        table.separator();
    return notes;
}
