#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>

#include <chrono>

class QWidget;
class TQuery;

// Copies a block of a dataset's rows to the clipboard, each cell as the grid
// shows it, in the forms of ClipboardTable.
//
// The rows are read from the engine in parts of a named size, past the pages
// the dataset keeps for the rows on show, so a copy neither pushes those out
// nor holds more than one part of rows at a time. A copy that takes a while
// shows a modal progress box with a cancel button, and the window is painted
// between parts. Only a complete copy reaches the clipboard: a cancelled or
// failed one leaves there what was there before.
//
// A copy of more lines than a spreadsheet's sheet holds is refused in a box
// before anything is read: it could not be pasted whole, and the text of a
// result of any size would take memory without end.
class GridCopy
{
public:
    // Rows in one sheet of the common spreadsheets.
    static constexpr qint64 SheetRows = 1048576;

    struct Settings
    {
        qint64 maxLines = SheetRows; // rows, and the titles' line when copied
        int rowsPerRead = 4096;
        // A copy expected to end sooner shows no progress box.
        std::chrono::milliseconds progressDelay{500};
    };

    GridCopy(TQuery &dataSet, QWidget *owner);
    GridCopy(TQuery &dataSet, QWidget *owner, Settings settings);

    // Copies result rows `first` to `last` of the result's `columns`, in that
    // order, with `titles` as the first line unless empty. Whether the
    // clipboard got them. Throws DbError.
    bool copy(qint64 first, qint64 last, const QList<int> &columns, const QStringList &titles);

private:
    void refuse(qint64 lines, bool withTitles) const;

    QPointer<TQuery> m_dataSet;
    QPointer<QWidget> m_owner;
    Settings m_settings;
};
