#include "HeapBlockIndex.h"

#include "Connection.h"
#include "DbError.h"
#include "ResultSet.h"
#include "PeerQuery.h"
#include "SqlText.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QRegularExpression>
#include <QStringTokenizer>
#include <algorithm>
#include <utility>

namespace {
// The transaction puts pg_catalog last in its search path, so that the user's
// own tables may bear its names: everything the engine calls is named with
// its schema, operators included, and so no function or operator of the
// user's own can stand in.
const QString atLeast = QStringLiteral(" OPERATOR(pg_catalog.>=) ");
const QString below = QStringLiteral(" OPERATOR(pg_catalog.<) ");

QVariant firstValue(QSqlQuery query)
{
    const QVariant value = query.next() ? query.value(0) : QVariant();
    query.finish();
    return value;
}

// The first tuple id of the block that `block` (an SQL expression) numbers.
QString blockStart(const QString &block)
{
    return QStringLiteral("pg_catalog.format('(%s,0)', ") + block + QStringLiteral(")::pg_catalog.tid");
}

// The number of the first block of stretch `n`, a bigint expression.
QString firstBlockOf(const QString &n)
{
    return n + QStringLiteral(" OPERATOR(pg_catalog.*) ") + QString::number(HeapBlockIndex::BlocksPerStretch);
}

// The first tuple id after stretch `n`; after the last stretch, the first
// block number no table reaches. A bound of the same form for every stretch
// keeps each count a TID range scan.
QString stretchEnd(const QString &n, qint64 lastStretch)
{
    return blockStart(QStringLiteral("CASE WHEN ") + n + QStringLiteral(" OPERATOR(pg_catalog.=) ")
                      + QString::number(lastStretch) + QStringLiteral(" THEN 4294967295 ELSE ")
                      + firstBlockOf(QStringLiteral("(") + n + QStringLiteral(" OPERATOR(pg_catalog.+) 1)"))
                      + QStringLiteral(" END"));
}

// Whether the server reads the statement by one sequential scan of one
// relation and nothing else: no Append over inheritance children or
// partitions, no subquery. A filter on the scan (row security) is fine: the
// index reads through the same statement, so it meets the same filter.
bool plannedAsOneTableScan(Connection &connection, const QString &statement)
{
    const QJsonDocument plan =
        QJsonDocument::fromJson(firstValue(connection.select(QStringLiteral("EXPLAIN (FORMAT JSON) ") + statement))
                                    .toString()
                                    .toUtf8());
    const QJsonObject top = plan.array().at(0).toObject().value(QStringLiteral("Plan")).toObject();
    return top.value(QStringLiteral("Node Type")).toString() == QLatin1String("Seq Scan")
        && !top.contains(QStringLiteral("Plans")) && !top.contains(QStringLiteral("InitPlan"));
}
} // namespace

std::unique_ptr<HeapBlockIndex> HeapBlockIndex::forPlainTableScan(Connection &connection, const QString &statement)
{
    const QString table = SqlText::plainSelectTable(statement);
    if (table.isEmpty())
        return nullptr;
    // The name is a plain one (letters, digits, underscores, perhaps quoted),
    // so it stands in a string literal as it is, and the server resolves it
    // there as it does in the statement. The schema's name comes quoted
    // where it needs to be (regnamespace's text). One catalog lookup, no
    // join: this runs at Last, where every fraction of a millisecond shows.
    //
    // Every block that holds a row the snapshot sees existed when the
    // snapshot began, so the file's size now covers them all (the last
    // stretch is left open all the same).
    QSqlQuery relation = connection.select(
        QStringLiteral("SELECT c.relkind, pg_catalog.format('%s.%I', c.relnamespace::pg_catalog.regnamespace, c.relname), "
                       "pg_catalog.pg_relation_size(c.oid) OPERATOR(pg_catalog./) "
                       "pg_catalog.current_setting('block_size')::bigint FROM pg_catalog.pg_class c "
                       "WHERE c.oid = pg_catalog.to_regclass('")
        + table + QStringLiteral("')"));
    const bool found = relation.next();
    const QString kind = found ? relation.value(0).toString() : QString();
    const QString qualified = found ? relation.value(1).toString() : QString();
    const qint64 blocks = found ? relation.value(2).toLongLong() : 0;
    relation.finish();
    if (kind != QLatin1String("r") && kind != QLatin1String("m"))
        return nullptr;
    if (!plannedAsOneTableScan(connection, statement))
        return nullptr;
    return std::unique_ptr<HeapBlockIndex>(new HeapBlockIndex(connection, statement, qualified, blocks));
}

HeapBlockIndex::HeapBlockIndex(Connection &connection, QString statement, QString table, qint64 blocks)
    : m_connection(connection)
    , m_statement(std::move(statement))
    , m_table(std::move(table))
    , m_lastStretch(qMax<qint64>(0, (blocks - 1) / BlocksPerStretch))
{
}

HeapBlockIndex::~HeapBlockIndex() = default;

// The counts of the stretches from `first` to `last`, each over a TID range
// of the table, in file order, as one text of comma-separated numbers: the
// pass over the table is one, the rows never leave the server, and a table
// of a million stretches comes back as one value. A plain table scan has
// the table's rows, one for one.
QString HeapBlockIndex::stretchCounts(qint64 first, qint64 last) const
{
    const QString n = QStringLiteral("stretch.n");
    return QStringLiteral("SELECT pg_catalog.string_agg(counted.rows::pg_catalog.text, ',' ORDER BY counted.n) FROM ("
                          "SELECT stretch.n, (SELECT pg_catalog.count(*) FROM ")
        + m_table + QStringLiteral(" WHERE ctid") + atLeast + blockStart(firstBlockOf(n)) + QStringLiteral(" AND ctid") + below
        + stretchEnd(n, m_lastStretch) + QStringLiteral(") AS rows FROM pg_catalog.generate_series(")
        + QString::number(first) + QStringLiteral("::bigint, ") + QString::number(last)
        + QStringLiteral(") AS stretch(n)) AS counted");
}

// Puts the counts of stretches `first` to `last` into `stretchRows`, one
// after the other; anything but one count for every stretch is an error.
// The text is read in place: a table of a million stretches would otherwise
// cost a list of a million pieces for a moment.
void HeapBlockIndex::takeCounts(qint64 first, qint64 last, const QString &counts, qint64 *stretchRows) const
{
    qint64 stretch = first;
    bool whole = true;
    for (const QStringView number : qTokenize(QStringView(counts), u',', Qt::SkipEmptyParts)) {
        whole = stretch <= last;
        if (whole)
            stretchRows[stretch++ - first] = number.toLongLong(&whole);
        if (!whole)
            break;
    }
    if (!whole || stretch != last + 1)
        throw DbError(QCoreApplication::translate("HeapBlockIndex", "the server's count of the table's blocks did not come back whole"),
                      m_connection.alias());
}

// A large count is made in parts at once, as the server's own parallel
// count would split it: this connection counts the first part, a peer each
// of the others, one for each worker the server gives a scan of that size.
std::vector<HeapBlockIndex::Share> HeapBlockIndex::shareOut(qint64 first, qint64 last)
{
    const qint64 stretches = last - first + 1;
    const qint64 parts = qMin(stretches, 1 + peersFor(stretches * BlocksPerStretch));
    std::vector<Share> shares;
    for (qint64 part = 0; part < parts; ++part) {
        const qint64 from = first + stretches * part / parts;
        const qint64 to = first + stretches * (part + 1) / parts - 1;
        shares.push_back({from, to, part == 0 ? nullptr : askPeer(stretchCounts(from, to))});
    }
    return shares;
}

// The server's rule for the workers of a parallel scan: one from
// ParallelBlocks on, one more each time the table is three times as large,
// at most as many as the session's max_parallel_workers_per_gather allows
// (none where the administrator turned parallel scans off). The setting is
// read once: the index lives in one transaction, which never changes it.
qint64 HeapBlockIndex::peersFor(qint64 blocks)
{
    if (blocks < ParallelBlocks)
        return 0;
    qint64 workers = 1;
    for (qint64 threshold = ParallelBlocks * 3; blocks >= threshold && workers < 64; threshold *= 3)
        ++workers;
    if (!m_workersAllowed)
        m_workersAllowed =
            firstValue(m_connection.select(QStringLiteral("SELECT pg_catalog.current_setting('max_parallel_workers_per_gather')")))
                .toLongLong();
    return qBound<qint64>(0, *m_workersAllowed, workers);
}

// A peer in this connection's snapshot, exported for the peers under the
// name the server gives (e.g. 00000003-0000001B-1) the first time one is
// asked (the export holds until the transaction ends, and so does the
// index); the name goes into a statement as a literal, so nothing else is taken.
std::unique_ptr<PeerQuery> HeapBlockIndex::askPeer(const QString &statement)
{
    if (m_exportedSnapshot.isEmpty())
        m_exportedSnapshot =
            firstValue(m_connection.select(QStringLiteral("SELECT pg_catalog.pg_export_snapshot()"))).toString();
    static const QRegularExpression plainName(QStringLiteral("^[0-9A-Fa-f-]{1,64}$"));
    if (!plainName.match(m_exportedSnapshot).hasMatch())
        return nullptr;
    return m_connection.peerInSnapshot(m_exportedSnapshot, statement);
}

void HeapBlockIndex::countHere(qint64 first, qint64 last, qint64 *stretchRows)
{
    // Compiling the count for the machine would take longer than it saves;
    // set once, for the rest of the transaction the index lives in.
    if (!m_jitTurnedOff) {
        firstValue(m_connection.select(QStringLiteral("SET LOCAL jit = off")));
        m_jitTurnedOff = true;
    }
    takeCounts(first, last, firstValue(m_connection.select(stretchCounts(first, last))).toString(), stretchRows);
}

// The rows in each of stretches `first` to `last`.
std::vector<qint64> HeapBlockIndex::countStretches(qint64 first, qint64 last)
{
    const std::vector<Share> shares = shareOut(first, last);
    std::vector<qint64> stretchRows(size_t(last - first + 1), 0);
    qint64 *const rowsOf = stretchRows.data() - first;
    // This connection's own share first, while the peers count theirs.
    for (const Share &share : shares) {
        if (!share.peer)
            countHere(share.first, share.last, rowsOf + share.first);
    }
    for (const Share &share : shares) {
        if (!share.peer)
            continue;
        std::optional<std::vector<QStringList>> answer;
        try {
            answer = share.peer->answer();
        } catch (const DbError &) {
            // e.g. its lock timeout, queued behind another session's
            // ALTER TABLE that waits for this one: this connection holds
            // the table already, and counts that part itself
        }
        if (!answer) {
            countHere(share.first, share.last, rowsOf + share.first); // no peer could be had
            continue;
        }
        takeCounts(share.first, share.last, answer->empty() || answer->front().isEmpty() ? QString() : answer->front().front(),
                   rowsOf + share.first);
    }
    return stretchRows;
}

std::optional<qint64> HeapBlockIndex::countedRows() const
{
    if (!wholeTableCounted())
        return std::nullopt;
    return m_endPlaces.empty() ? m_startRows : *m_knownRows;
}

qint64 HeapBlockIndex::placedRows() const
{
    return m_startRows + (m_endPlaces.empty() ? 0 : *m_knownRows - placedFromEnd());
}

bool HeapBlockIndex::wholeTableCounted() const
{
    return firstUncounted() > lastUncounted();
}

// The last stretch that neither count has reached.
qint64 HeapBlockIndex::lastUncounted() const
{
    return m_endPlaces.empty() ? m_lastStretch : m_endPlaces.front().stretch - 1;
}

// The first result row that the stretches counted back from the end place.
qint64 HeapBlockIndex::placedFromEnd() const
{
    return m_endPlaces.empty() ? *m_knownRows : m_endPlaces.front().rowsBefore;
}

bool HeapBlockIndex::places(qint64 start) const
{
    return start < m_startRows || wholeTableCounted() || (m_knownRows && start >= placedFromEnd());
}

void HeapBlockIndex::place(qint64 start)
{
    if (places(start))
        return;
    const qint64 fromStart = start - m_startRows;
    if (m_knownRows && placedFromEnd() - start < fromStart)
        countBackTo(start);
    else
        countForwardTo(start);
}

// How many stretches hold about `rows` rows, with some to spare (the rows
// lie unevenly), and at least as many as this jump has counted already, so
// that what it counts doubles each round where the guess falls short.
qint64 HeapBlockIndex::stretchesFor(qint64 rows, qint64 counted) const
{
    const qint64 stretches = m_lastStretch + 1;
    const qint64 tableRows = m_knownRows ? *m_knownRows : 0;
    const qint64 guess = tableRows > 0 ? rows * stretches / tableRows * 9 / 8 + 2 : stretches;
    return qMax(guess, counted);
}

// Each round counts the stretches after those counted from the start; when
// what would be left between the two counted ends is no more than the round
// counts, the round takes it too.
void HeapBlockIndex::countForwardTo(qint64 start)
{
    qint64 counted = 0;
    while (!places(start) && m_consistent) {
        const qint64 first = firstUncounted();
        const qint64 end = lastUncounted();
        qint64 last = qMin(end, first + stretchesFor(start - m_startRows + 1, counted) - 1);
        if (end - last <= last - first + 1)
            last = end;
        const std::vector<qint64> stretchRows = countStretches(first, last);
        for (const qint64 rows : stretchRows) {
            m_startPlaces.push_back(m_startRows);
            m_startRows += rows;
        }
        counted += last - first + 1;
        if (m_knownRows && m_startRows > placedFromEnd())
            m_consistent = false;
    }
    if (wholeTableCounted() && m_knownRows && m_endPlaces.empty() && m_startRows != *m_knownRows)
        m_consistent = false;
    if (wholeTableCounted() && !m_endPlaces.empty() && m_startRows != placedFromEnd())
        m_consistent = false;
}

// The same back from the end, placed from the result's count down.
void HeapBlockIndex::countBackTo(qint64 start)
{
    qint64 counted = 0;
    while (!places(start) && m_consistent) {
        const qint64 begin = firstUncounted();
        const qint64 last = lastUncounted();
        qint64 first = qMax(begin, last - stretchesFor(placedFromEnd() - start, counted) + 1);
        if (first - begin <= last - first + 1)
            first = begin;
        const std::vector<qint64> stretchRows = countStretches(first, last);
        std::vector<Place> placed(stretchRows.size());
        qint64 rowsBefore = placedFromEnd();
        for (qint64 stretch = last; stretch >= first; --stretch) {
            rowsBefore -= stretchRows[size_t(stretch - first)];
            placed[size_t(stretch - first)] = {stretch, rowsBefore};
        }
        m_endPlaces.insert(m_endPlaces.begin(), placed.begin(), placed.end());
        counted += last - first + 1;
        if (rowsBefore < m_startRows || (wholeTableCounted() && rowsBefore != m_startRows))
            m_consistent = false;
    }
}

// The last stretch that starts at or before `start` (empty ones are passed
// over); nothing past the end.
std::optional<HeapBlockIndex::Place> HeapBlockIndex::placeOf(qint64 start) const
{
    if (start < m_startRows) {
        const auto after = std::upper_bound(m_startPlaces.begin(), m_startPlaces.end(), start);
        const qint64 stretch = qint64(after - m_startPlaces.begin()) - 1;
        return Place{stretch, m_startPlaces[size_t(stretch)]};
    }
    if (!m_knownRows || start >= *m_knownRows || m_endPlaces.empty() || start < placedFromEnd())
        return std::nullopt;
    const auto after = std::upper_bound(m_endPlaces.begin(), m_endPlaces.end(), start,
                                        [](qint64 row, const Place &place) { return row < place.rowsBefore; });
    return *(after - 1);
}

std::vector<ResultRow> HeapBlockIndex::rows(qint64 start, int count)
{
    const std::optional<Place> place = placeOf(start);
    if (!place)
        return {};
    QSqlQuery page = m_connection.select(m_statement + QStringLiteral("\nWHERE ctid") + atLeast
                                         + blockStart(QString::number(place->stretch * BlocksPerStretch))
                                         + QStringLiteral(" LIMIT ") + QString::number(count) + QStringLiteral(" OFFSET ")
                                         + QString::number(start - place->rowsBefore));
    std::vector<ResultRow> result = ResultSet::readRows(m_connection, page, page.record().count());
    page.finish();
    return result;
}
