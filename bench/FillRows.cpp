/*
 * Turns one engine's fill result into one report row and a separator. Without a program time the
 * row says "failed" and carries the errors; otherwise the medians of the program and the shell are
 * set against each other, and the same two figures go into the check of the target.
 */
#include "FillRows.h"

#include "FillResult.h"
#include "ReportFormat.h"
#include "ReportTable.h"
#include "Targets.h"

using namespace ReportFormat;

void addFillRows(ReportTable &table, const FillResult &fill)
{
    const QString name = QStringLiteral("%1 %2").arg(fill.engine, fill.label);
    // Shell times alone do not make a row, since the program's figure is what is judged.
    if (fill.program.empty()) {
        table.add(name, QStringLiteral("create + fill + open"), QStringLiteral("failed"), QString(), QString(),
                  QString(), QString(), fill.errors.join(QStringLiteral(" | ")).left(300));
        table.separator();
        return;
    }
    const double figure = fill.program.median();
    const double shell = fill.shell.median();
    const Target *goal = Targets::find(Target::Measure::CreateFill, fill.engine, fill.label);
    const QString errors = fill.errors.join(QStringLiteral(" | ")).left(200);
    // An empty string among the notes stands for a part that does not apply: a spread is given
    // from two runs on, and errors when there are some.
    table.add(name, QStringLiteral("create + fill + open (btntblcreateClick)"), milliseconds(figure),
              QStringLiteral("%1 %2").arg(fill.isPostgreSQL() ? QStringLiteral("psql") : QStringLiteral("sqlite3"),
                                          milliseconds(shell)),
              ratio(figure, shell), Targets::textOf(goal), Targets::metOf(goal, figure, shell),
              notes({QStringLiteral("%1 rows").arg(qint64(fill.rows)),
                     QStringLiteral("until the box showed %1").arg(milliseconds(fill.programBox.median())),
                     QStringLiteral("median of %1").arg(fill.program.values().size()),
                     fill.program.values().size() > 1 ? QStringLiteral("program ") + spreadOfTimes(fill.program) : QString(),
                     fill.shell.values().size() > 1 ? QStringLiteral("shell ") + spreadOfTimes(fill.shell) : QString(),
                     fill.errors.isEmpty() ? QString() : QStringLiteral("errors: ") + errors}));
    table.separator();
}
