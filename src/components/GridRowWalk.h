#pragma once

#include "ResultSet.h"

#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <vector>

class QWidget;
class TQuery;

// Walks a block of a dataset's rows once, in parts of a named size read from
// the engine past the pages the dataset keeps for the rows on show, so a walk
// over a million rows holds one part at a time and leaves the grid's pages as
// they are. A walk that takes a while shows a modal progress box with a
// cancel button, and the window is painted between parts.
//
// A walk sees one state of the database: when the result begins a new
// stretch of reading while it walks (another session waited for its
// snapshot), the walk ends there as StateChanged, unless told to go on, so
// that the caller can start again instead of mixing rows of two states.
class GridRowWalk
{
public:
    struct Settings
    {
        int rowsPerRead = 4096;
        // A walk expected to end sooner shows no progress box.
        std::chrono::milliseconds progressDelay{500};
        // Whether a new stretch of reading ends the walk (StateChanged).
        bool stopAtNewState = true;
    };

    enum class Outcome { Complete, Cancelled, Closed, StateChanged };

    // `label` is the progress box's text; `owner`'s window owns the box.
    GridRowWalk(TQuery &dataSet, QWidget *owner, const QString &label, Settings settings);

    // Hands result rows `first` to `last` to `take`, part by part, in order;
    // a walk whose `take` returns false ends as Cancelled. A walk that finds
    // fewer rows than asked (others removed some) ends early, complete.
    // Throws DbError.
    Outcome walk(qint64 first, qint64 last, const std::function<bool(const std::vector<ResultRow> &)> &take);

private:
    QPointer<TQuery> m_dataSet;
    QPointer<QWidget> m_owner;
    QString m_label;
    Settings m_settings;
};
