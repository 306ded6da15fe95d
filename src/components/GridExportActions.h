#pragma once

#include "ExportTable.h"

#include <QObject>
#include <QString>

#include <functional>

class GridSelectionController;
class QAction;
class QMenu;
class QTableView;
class QWidget;
class TDBGridModel;
class TQuery;

// A grid's actions that take its result out of the program, added to its
// context menu after the copy actions: 파일로 저장… (Ctrl+S) asks for a file
// in Qt's own dialog, "파일로 저장", and saves as CSV, Excel or PDF by the
// name's extension or else by the chosen filter (see GridExport); 인쇄…
// (Ctrl+P) opens the print preview (see GridPrintPreview). Both take the
// selected cells when more than one is selected, and otherwise the whole
// result, every row, in the columns' shown order. The dialog opens in the
// folder of the last save, for as long as the program runs; nothing is kept
// after. Only a result with rows has anything to save, so the actions are
// off otherwise.
class GridExportActions : public QObject
{
    Q_OBJECT

public:
    GridExportActions(QTableView *view, const TDBGridModel *model, const GridSelectionController &selection,
                      std::function<TQuery *()> dataSet, QWidget *owner, QMenu *menu);

    // On while the result has rows, off otherwise.
    void updateEnabled();

    // The title of a table shown by `statement`: the table's name when the
    // statement selects a whole table by its quoted name, the statement
    // itself otherwise.
    static QString titleOf(const QString &statement);

signals:
    // The rows to save or print could not be read from the engine.
    void readFailed(const QString &message);

private:
    QAction *addAction(const QString &text, QMenu *menu);
    ExportTable shownTable(TQuery &query) const;
    void saveToFile();
    void print();
    QString askFileName(const ExportTable &table, QString *filter);

    QTableView *m_view;
    const TDBGridModel *m_model;
    const GridSelectionController &m_selection;
    std::function<TQuery *()> m_dataSet;
    QWidget *m_owner;
    QAction *m_save = nullptr;
    QAction *m_print = nullptr;
    QString m_lastFolder;
};
