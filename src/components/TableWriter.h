#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// Where a saved or printed table goes, one line at a time: the column
// titles first, then the rows, each cell as the result holds it. A writer
// that fails stays failed; failure() then says why, in the system's words.
class TableWriter
{
public:
    virtual ~TableWriter() = default;

    virtual void writeTitles(const QStringList &titles) = 0;
    virtual void writeRow(const QVariantList &cells) = 0;
    // Completes the table; what could not be written shows in failure().
    virtual void finish() = 0;

    // Why writing failed; empty while it has not.
    virtual QString failure() const = 0;
};
