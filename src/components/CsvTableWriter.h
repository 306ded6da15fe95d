#pragma once

#include "TableWriter.h"

#include <QByteArray>

class QIODevice;

// A table as comma-separated values the way spreadsheets on a Korean desktop
// open them: UTF-8 behind a byte-order mark (without one, Excel and 한셀 read
// the file in the legacy code page), lines ending in CR LF, and a cell quoted
// when it holds a comma, a quote or a line break, its quotes doubled
// (RFC 4180). Cells read as the grid shows them.
class CsvTableWriter : public TableWriter
{
public:
    explicit CsvTableWriter(QIODevice &device);

    void writeTitles(const QStringList &titles) override;
    void writeRow(const QVariantList &cells) override;
    void finish() override;
    QString failure() const override { return m_failure; }

    static QByteArray quoted(const QString &cell);

private:
    void writeLine(const QStringList &cells);
    void flush();

    QIODevice &m_device;
    QByteArray m_pending;
    QString m_failure;
};
