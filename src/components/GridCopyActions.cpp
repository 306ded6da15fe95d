/*
 * Builds the copy and select-all actions, which belong both to the view, for their shortcuts, and
 * to one popup menu that the cells and the row header share. A triggered copy takes the selection
 * and its columns from the selection controller and hands them to GridCopy. The dataset is asked
 * for anew at each use, since the grid may have none. Errors end here: a failed copy becomes the
 * readFailed signal, and a failed select-all is reported by the event guard.
 */
#include "GridCopyActions.h"

#include "ErrorText.h"
#include "EventGuard.h"
#include "GridCopy.h"
#include "GridSelectionController.h"
#include "TDBGridModel.h"
#include "TQuery.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

// addAction() uses both m_view and m_menu while the members are being initialised, so these must
// stay declared ahead of the three actions in the class.
GridCopyActions::GridCopyActions(QTableView *view, const TDBGridModel *model, GridSelectionController &selection,
                                 std::function<TQuery *()> dataSet, QWidget *owner)
    : m_view(view)
    , m_model(model)
    , m_selection(selection)
    , m_dataSet(std::move(dataSet))
    , m_owner(owner)
    , m_menu(new QMenu(owner))
    , m_copy(addAction(QStringLiteral("복사")))
    , m_copyWithTitles(addAction(QStringLiteral("머리글 포함 복사")))
    , m_selectAll(addAction(QStringLiteral("모두 선택")))
{
    m_copy->setShortcuts(QKeySequence::Copy);
    connect(m_copy, &QAction::triggered, this, [this] { copySelection(false); });
    connect(m_copyWithTitles, &QAction::triggered, this, [this] { copySelection(true); });
    m_selectAll->setShortcuts(QKeySequence::SelectAll);
    connect(m_selectAll, &QAction::triggered, this, &GridCopyActions::selectAll);
    openMenuOn(m_view);
    openMenuOn(m_view->verticalHeader());
    openMenuByShiftF10();
    updateEnabled();
}

// The Menu key reaches the view as a context menu event; Shift+F10, the
// other key for it, only as a key.
void GridCopyActions::openMenuByShiftF10()
{
    // This action joins the view only, not the menu, so it works as a key without showing up as an
    // entry.
    auto *key = new QAction(this);
    key->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    key->setShortcutContext(Qt::WidgetShortcut);
    m_view->addAction(key);
    connect(key, &QAction::triggered, this, [this] {
        // Without a current cell on show the rectangle is invalid, and the menu opens at the
        // viewport's top left corner instead.
        const QRect cell = m_view->visualRect(m_view->currentIndex());
        const QPoint place = cell.isValid() ? cell.center() : QPoint(0, 0);
        m_menu->popup(m_view->viewport()->mapToGlobal(place));
    });
}

// An entry of the menu whose shortcut works wherever the view has the focus.
QAction *GridCopyActions::addAction(const QString &text)
{
    auto *action = new QAction(text, this);
    action->setShortcutContext(Qt::WidgetShortcut);
    m_view->addAction(action);
    m_menu->addAction(action);
    return action;
}

void GridCopyActions::openMenuOn(QAbstractScrollArea *area)
{
    area->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the position in its viewport's coordinates, so the viewport does the
    // mapping to the screen.
    connect(area, &QWidget::customContextMenuRequested, this,
            [this, area](QPoint position) { m_menu->popup(area->viewport()->mapToGlobal(position)); });
}

void GridCopyActions::updateEnabled()
{
    const TQuery *query = m_dataSet();
    const bool hasRows = query && query->Active() && query->KnownRowCount() > 0;
    for (QAction *action : {m_copy, m_copyWithTitles, m_selectAll})
        action->setEnabled(hasRows);
}

// The selected cells, in the columns' shown order, onto the clipboard. A
// failed read means the result is gone, as when a cell cannot be shown.
void GridCopyActions::copySelection(bool withTitles)
{
    TQuery *query = m_dataSet();
    const GridSelection &selection = m_selection.selection();
    if (!query || !query->Active() || selection.isEmpty() || m_model->columnCount() == 0)
        return;
    const QList<int> columns = m_selection.selectedColumns();
    QStringList titles;
    if (withTitles) {
        // Titles come from the same column list as the cells, in the same order, so each title
        // stands above its own column.
        for (const int column : columns)
            titles << m_model->headerData(column, Qt::Horizontal).toString();
    }
    try {
        GridCopy(*query, m_owner).copy(selection.firstRow(), selection.lastRow(), columns, titles);
    } catch (const std::exception &error) {
        emit readFailed(ErrorText::MessageOf(error));
    }
}

void GridCopyActions::selectAll()
{
    // Counting the rows may have to ask the engine and can throw; the guard keeps that error from
    // leaving the slot.
    EventGuard::Run([this] {
        if (TQuery *query = m_dataSet(); query && query->Active())
            m_selection.selectAll(query->RecordCount());
    });
}
