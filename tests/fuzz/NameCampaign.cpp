/*
 * Runs generated table names through create, fill, open and drop in the engine, and after the
 * steps compares the outcome with what a separate connection sees in the database. The expected
 * refusal is worked out before the first statement; a name expected to pass must go through the
 * whole cycle and leave the relations as they were. Deviations become findings, after which new
 * relations are dropped so that one name does not disturb the next. Outcomes and findings add up
 * over the run and are printed at its end.
 */
#include "NameCampaign.h"

#include "DbError.h"
#include "NameGenerator.h"
#include "TQuery.h"
#include "TableStatements.h"

#include <QElapsedTimer>

namespace {
const QString alias = QStringLiteral("haksa");
const int shownFindings = 20;
// What the engine itself says before any statement runs.
const QString emptyName = QStringLiteral("zero-length delimited identifier");

QString blanksRemoved(const QString &typed)
{
    // The identifier without its quotes, doubled quotes undone.
    QString identifier = TableStatements::tableIdentifier(typed);
    // For example, "a""b" has six characters; the middle four are a""b, which becomes a"b. An
    // identifier of two quotes alone gives the empty name.
    return identifier.mid(1, identifier.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
}

bool hasUnpassableCharacter(const QString &name)
{
    for (int i = 0; i < name.size(); ++i) {
        if (name[i].isNull())
            return true;
        // A high surrogate followed by a low one is a valid pair, so its second half is skipped;
        // otherwise the next round would take it for a lone surrogate.
        if (name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate())
            ++i;
        else if (name[i].isSurrogate())
            return true;
    }
    return false;
}

// A refusal as the report names it.
QString reasonOf(const QString &refusal)
{
    // That refusal is only a fragment to search for in the engine's message, so the report gets
    // readable words instead.
    return refusal == DatabaseChecker::unpassableCharacter() ? QStringLiteral("a character the path cannot pass")
                                                             : refusal;
}

// How a name printed in a finding looks: every character outside printable
// ASCII and Hangul as \uXXXX, long ones cut.
QString printable(const QString &name)
{
    QString shown;
    for (const QChar c : name.left(120)) {
        if ((c.unicode() >= 0x20 && c.unicode() < 0x7f) || (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3))
            shown += c;
        else
            shown += QStringLiteral("\\u") + QString::number(c.unicode(), 16).rightJustified(4, QLatin1Char('0'));
    }
    return name.size() > 120 ? shown + QStringLiteral("... (%1 characters)").arg(name.size()) : shown;
}
} // namespace

NameCampaign::NameCampaign(QString path, DatabaseChecker &checker, QTextStream &out)
    : m_path(std::move(path))
    , m_checker(checker)
    , m_out(out)
{
}

void NameCampaign::run(int count, quint64 seed)
{
    QElapsedTimer timer;
    timer.start();
    // Measured once and then the yardstick for each filled table, so the joined tables must keep
    // their rows during the run.
    m_joinRows = m_checker.joinRows();
    m_start = m_checker.relations();
    NameGenerator names(seed);
    for (int i = 0; i < count; ++i)
        tryName(names.next());
    report(count, seed, timer.elapsed());
}

// What the engine must say when it refuses the name; empty when it must take it.
QString NameCampaign::expectedRefusal(const QString &name)
{
    // The first cause that applies decides which words are expected, so the order of these checks
    // must match the order in which the engine path refuses a name.
    if (name.isEmpty())
        return emptyName;
    if (hasUnpassableCharacter(name))
        return DatabaseChecker::unpassableCharacter();
    const QString ownRefusal = m_checker.ownRefusal(name);
    if (!ownRefusal.isEmpty())
        return ownRefusal;
    if (m_checker.nameTaken(name))
        return QStringLiteral("already exists");
    return {};
}

void NameCampaign::tryName(const QString &typed)
{
    // The statements are built from the typed text, while the checker is asked about the bare
    // name.
    const QString name = blanksRemoved(typed);
    // This must come before the create: afterwards the new table itself would make the name count
    // as taken.
    const QString refusal = expectedRefusal(name);
    const DatabaseChecker::Relations before = m_checker.relations();
    TQuery query;
    query.setDatabaseName(alias);
    // Runs one statement and returns the engine's message, or an empty string on success. A
    // failure without a message therefore gets a text of its own, or it would pass for success.
    const auto step = [&](const QStringList &lines, bool open) -> QString {
        try {
            query.Close();
            query.SQL().setLines(lines);
            if (open)
                query.Open();
            else
                query.ExecSQL();
            return {};
        } catch (const DbError &error) {
            return error.engineMessage().isEmpty() ? QStringLiteral("(empty message)") : error.engineMessage();
        }
    };

    const QString created = step(TableStatements::createTable(typed), false);
    if (!refusal.isEmpty()) {
        // Counted by the expected refusal before the result is checked, so names that end in a
        // finding are included.
        ++m_outcomes[QStringLiteral("refused: ") + reasonOf(refusal)];
        // The expected words are only part of the engine's message, hence contains() and not
        // equality.
        if (created.isEmpty() || !created.contains(refusal))
            finding(typed, QStringLiteral("expected a refusal (%1), got: %2")
                               .arg(reasonOf(refusal), created.isEmpty() ? QStringLiteral("created") : created));
        else if (m_checker.relations() != before)
            finding(typed, QStringLiteral("refused, yet the relations changed"));
        else if (refusal != QLatin1String("already exists") && step(TableStatements::dropTable(typed), false).isEmpty())
            finding(typed, QStringLiteral("a name the create command refuses was dropped"));
        else if (m_checker.relations() != before)
            finding(typed, QStringLiteral("the refused drop changed the relations"));
        // Needed even here, since a create that wrongly succeeded has left a table behind.
        restore(before);
        return;
    }
    const DatabaseChecker::Relation table{m_checker.userSchema(), name};
    DatabaseChecker::Relations expected = before;
    expected.insert(table);
    if (!created.isEmpty())
        return fail(typed, QStringLiteral("create refused: ") + created, before);
    // Comparing the whole set catches both a table under another name and an extra one beside it.
    if (m_checker.relations() != expected)
        return fail(typed, QStringLiteral("create made other relations than the one named"), before);

    const QString filled = step(TableStatements::fillTable(typed), false);
    if (!filled.isEmpty())
        return fail(typed, QStringLiteral("fill refused: ") + filled, before);
    if (m_checker.rows(table) != m_joinRows || m_checker.relations() != expected)
        return fail(typed, QStringLiteral("fill went elsewhere: the table has %1 rows").arg(m_checker.rows(table)),
                    before);

    const QString opened = step(TableStatements::selectTable(typed), true);
    if (!opened.isEmpty())
        return fail(typed, QStringLiteral("open refused: ") + opened, before);
    query.Last();
    // The column count is tested first, so first() is not reached with an empty list of names.
    if (query.FieldCount() != 6 || query.KnownRowCount() != m_joinRows
        || query.FieldNames().first().compare(QLatin1String("SNo"), Qt::CaseInsensitive) != 0)
        return fail(typed,
                    QStringLiteral("open showed another table (%1 columns, %2 rows)")
                        .arg(QString::number(query.FieldCount()), QString::number(query.KnownRowCount())),
                    before);
    query.Close();

    const QString dropped = step(TableStatements::dropTable(typed), false);
    if (!dropped.isEmpty())
        return fail(typed, QStringLiteral("drop refused: ") + dropped, before);
    if (m_checker.relations() != before)
        return fail(typed, QStringLiteral("drop removed other relations than the one named"), before);
    // The table is gone by now, so a drop that succeeds here did not report the missing table or
    // hit something else.
    if (step(TableStatements::dropTable(typed), false).isEmpty())
        return fail(typed, QStringLiteral("the second drop was not refused"), before);
    if (m_checker.relations() != before)
        return fail(typed, QStringLiteral("the second drop changed the relations"), before);
    // Reached only when all steps passed; a name that failed on the way here appears among the
    // findings but under no outcome.
    ++m_outcomes[QStringLiteral("created, filled, shown, dropped")];
}

void NameCampaign::fail(const QString &typed, const QString &what, const DatabaseChecker::Relations &before)
{
    finding(typed, what);
    restore(before);
}

void NameCampaign::finding(const QString &typed, const QString &what)
{
    ++m_findings;
    // Findings beyond the limit are still counted, so the total in the report stays right.
    if (m_findings <= shownFindings)
        m_out << m_path << ": \"" << printable(typed) << "\": " << what.left(300) << '\n';
    m_out.flush();
}

// Puts back what a failed name left, so the next name starts from the same database.
void NameCampaign::restore(const DatabaseChecker::Relations &before)
{
    const DatabaseChecker::Relations now = m_checker.relations();
    // Only removes what was added; a relation that was lost is not recreated, but shows in the
    // final comparison with m_start.
    for (const DatabaseChecker::Relation &relation : now)
        if (!before.count(relation))
            m_checker.drop(relation);
}

void NameCampaign::report(int count, quint64 seed, qint64 milliseconds)
{
    m_out << m_path << ": " << count << " names, seed " << seed << ", " << m_findings << " findings ("
          << QString::number(milliseconds / 1000.0, 'f', 1) << " s)\n";
    for (const auto &[outcome, times] : m_outcomes)
        m_out << "  " << outcome << ": " << times << '\n';
    if (m_checker.relations() != m_start)
        m_out << "  the database does not hold the relations it started with\n";
    m_out.flush();
}
