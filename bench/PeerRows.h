#pragma once

#include <QString>
#include <QStringList>

class ReportTable;

// Adds the rows measured outside this program in the same run
// (bench/peer-first-rows: another program beside ours). The file holds eight
// tab-separated fields a row, a rule going under each case, and
// "note<TAB>TEXT" lines; the notes are returned, to be printed under the table.
QStringList addPeerRows(ReportTable &table, const QString &path);
