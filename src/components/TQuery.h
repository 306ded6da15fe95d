#pragma once

#include "ResultSet.h"
#include "TStrings.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <list>
#include <map>
#include <memory>

// A query on a database alias, holding its statement as text lines. It is
// either closed or open on one read-only result, and owns the current row and
// the at-beginning / at-end flags of that result.
//
// State contract:
//  - Open() and First() make the first row current, set at-beginning and clear
//    at-end; Last() makes the last row current, sets at-end and clears
//    at-beginning. On a result without rows both flags are set after any of them.
//  - Next() and Prior() clear both flags and move one row. A Next() that cannot
//    move because the current row is the last sets at-end; a Prior() that cannot
//    move because the current row is the first sets at-beginning. So stepping
//    onto the last row leaves at-end clear; only the next step sets it.
//  - Next() while at-end and Prior() while at-beginning do nothing.
//  - Close() ends the result; changing the statement lines closes first.
// Worked example on three rows a, b, c:
//   Open   -> a, bof       Next -> b          Next -> c (eof still clear)
//   Next   -> c, eof       Prior -> b         Prior -> a (bof still clear)
//   Prior  -> a, bof       Last  -> c, eof    Next  -> c, eof (nothing happens)
//
// Rows are read from the engine in pages of PageSize rows when first needed
// (a few pages in one read where the engine prefers larger reads, see
// ResultSet::rowsPerRead), and the CachedPages pages used last are kept:
// opening never reads or counts the whole result; Last() asks the engine for
// the number of rows.
//
// A result lets its snapshot go while nobody reads (see ResultSet). The next
// move, or the next read of a page not at hand, begins a new stretch: the
// pages of the old one are dropped, the number of rows is known again only
// as far as rows are read, and rowsReplaced() tells the views to show the
// rows again.
//
// Every change is announced once, after it is complete, and only when
// something really changed.
class TQuery : public QObject
{
    Q_OBJECT

public:
    static constexpr int PageSize = 16;
    static constexpr int CachedPages = 256;
    // Rows read when a result opens: a small result is complete at once,
    // scroll range included.
    static constexpr int OpenRows = 256;

    explicit TQuery(QObject *parent = nullptr);
    ~TQuery() override;

    QString DatabaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &alias);

    TStrings &SQL() { return m_sql; }
    const TStrings &SQL() const { return m_sql; }

    bool Active() const { return m_result != nullptr; }
    void setActive(bool active);

    void Open();
    void Close();
    void ExecSQL();

    void First();
    void Prior();
    void Next();
    void Last();
    // Moves by `distance` rows; a move stopped by either end sets that end's flag.
    void MoveBy(qint64 distance);

    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    bool IsEmpty() const { return Active() && m_knownRows == 0 && m_rowCountComplete; }

    // The current row, counted from 0; -1 when closed or empty.
    qint64 RecNo() const { return m_current; }

    QStringList FieldNames() const { return m_fieldNames; }
    int FieldCount() const { return int(m_fieldNames.size()); }

    // Rows known to exist so far, and whether that is all of them.
    qint64 KnownRowCount() const { return m_knownRows; }
    bool RowCountComplete() const { return m_rowCountComplete; }
    // The number of rows of the result, asked of the engine when not known
    // yet; the current row stays. 0 when closed. Throws DbError.
    qint64 RecordCount();

    // Makes sure the rows up to `row` are known, as far as the result has them.
    void FetchRowsUpTo(qint64 row);

    // A cell of the result; reads its page when needed. Throws DbError.
    QVariant Value(qint64 row, int column);

    // Up to `count` rows from result row `start`, read from the engine and
    // not kept: a caller that walks many rows once (a copy) leaves the pages
    // kept for the rows on show as they are. Fewer rows past the end; none
    // when closed. Throws DbError.
    std::vector<ResultRow> ReadRows(qint64 start, int count);
    // The stretch of reading (see ResultSet::stretch) the last read came
    // from; a walk over ReadRows that sees it change has rows of two states.
    quint64 ReadingStretch() const;

    // The rows a view shows: when one of them needs a page read, the other
    // pages they need come along in the same read (one statement, not one
    // per page).
    void ShowingRows(qint64 top, int count);

signals:
    void activeChanged(bool active);
    void currentRowChanged(qint64 row);
    void flagsChanged(bool bof, bool eof);
    void knownRowCountChanged(qint64 knownRows, bool complete);
    // The rows (and, when `fieldsChanged`, the columns) are those of a new
    // stretch of reading: what was shown may have changed. Sent from the
    // event loop, never from inside a read.
    void rowsReplaced(bool fieldsChanged);

private:
    using Page = std::vector<ResultRow>;
    struct CachedPage
    {
        Page rows;
        std::list<qint64>::iterator use; // its place in m_pageUse
    };

    bool rowExists(qint64 row);
    const Page &page(qint64 pageIndex);
    qint64 pagesToReadFrom(qint64 pageIndex) const;
    void storePage(qint64 pageIndex, Page rows);
    void markUsed(CachedPage &page);
    void storeRows(qint64 start, std::vector<ResultRow> rows);
    void learnRowCount(qint64 knownRows, bool complete);
    void moveTo(qint64 row, bool bof, bool eof);
    void setFlags(bool bof, bool eof);
    void closeQuietly();
    void resumeReading();
    void followStretch();

    QString m_databaseName;
    TStrings m_sql;
    std::unique_ptr<ResultSet> m_result;
    quint64 m_stretch = 0;
    QStringList m_fieldNames;

    qint64 m_current = -1;
    bool m_bof = false;
    bool m_eof = false;
    qint64 m_knownRows = 0;
    bool m_rowCountComplete = false;

    std::map<qint64, CachedPage> m_pages;
    std::list<qint64> m_pageUse; // most recently used first
    qint64 m_showTop = 0;
    int m_showCount = 0;
};
