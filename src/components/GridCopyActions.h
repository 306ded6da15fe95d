#pragma once

#include <QObject>

#include <functional>

class GridSelectionController;
class QAbstractScrollArea;
class QAction;
class QMenu;
class QTableView;
class QWidget;
class TDBGridModel;
class TQuery;

// A grid's copy actions and its context menu, which holds them: 복사
// (Ctrl+C) puts the selected cells on the clipboard as the cells show them
// (see GridCopy), 머리글 포함 복사 the same below a line of the column
// titles, 모두 선택 (Ctrl+A) selects every row, asking the engine how many
// there are when that is not known yet. The shortcuts work wherever the
// grid's view has the focus; the menu opens on the cells and on the row
// indicator, and by the Menu key and Shift+F10. Only a result with rows has
// anything to select or copy, so the actions are off otherwise. Nothing is
// ever pasted into the grid.
class GridCopyActions : public QObject
{
    Q_OBJECT

public:
    // `dataSet` gives the grid's dataset, if it has one; `owner` is the grid,
    // which holds the menu and any box a copy shows.
    GridCopyActions(QTableView *view, const TDBGridModel *model, GridSelectionController &selection,
                    std::function<TQuery *()> dataSet, QWidget *owner);

    // On while the result has rows, off otherwise.
    void updateEnabled();

    // The grid's context menu, for the grid's other actions to join.
    QMenu *menu() const { return m_menu; }

signals:
    // The rows to copy could not be read from the engine.
    void readFailed(const QString &message);

private:
    QAction *addAction(const QString &text);
    void openMenuOn(QAbstractScrollArea *area);
    void openMenuByShiftF10();
    void copySelection(bool withTitles);
    void selectAll();

    QTableView *m_view;
    const TDBGridModel *m_model;
    GridSelectionController &m_selection;
    std::function<TQuery *()> m_dataSet;
    QWidget *m_owner;
    QMenu *m_menu;
    QAction *m_copy;
    QAction *m_copyWithTitles;
    QAction *m_selectAll;
};
