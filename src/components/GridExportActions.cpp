/*
 * Puts saving and printing on a grid's menu and carries both out on the dataset the grid shows at
 * that moment. Both start from shownTable, which turns the selection or the header's order into an
 * ExportTable; saving then asks for a path and hands the table to GridExport, while printing hands
 * it to GridPrintPreview. The dataset is fetched through m_dataSet at every use, so a null or
 * closed one has to be expected each time. Exceptions while reading end in the readFailed signal
 * instead of passing into Qt.
 */
#include "GridExportActions.h"

#include "ErrorText.h"
#include "GridExport.h"
#include "GridPrintPreview.h"
#include "GridSelectionController.h"
#include "TDBGridModel.h"
#include "TQuery.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QRegularExpression>
#include <QTableView>

namespace {
struct Filter
{
    QString text;
    GridExport::Format format;
};

// CSV stands first because the dialog opens on its first filter, and askFileName sets the starting
// suffix and name for CSV.
const QList<Filter> &filters()
{
    static const QList<Filter> all{
        {QStringLiteral("CSV 파일 (*.csv)"), GridExport::Format::Csv},
        {QStringLiteral("Excel 통합 문서 (*.xlsx)"), GridExport::Format::Xlsx},
        {QStringLiteral("PDF 문서 (*.pdf)"), GridExport::Format::Pdf},
    };
    return all;
}

// Filters are matched by their whole text, as the dialog returns it; a text not in the list, an
// empty one included, counts as CSV.
GridExport::Format formatOfFilter(const QString &text)
{
    for (const Filter &filter : filters()) {
        if (filter.text == text)
            return filter.format;
    }
    return GridExport::Format::Csv;
}

// A title as a file's name: what a folder cannot hold in a name goes.
QString fileNameOf(const QString &title)
{
    QString name = title;
    // Each forbidden character becomes a space and simplified() then closes the gaps, so "a/b: c"
    // turns into "a b c".
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]")), QStringLiteral(" "));
    name = name.simplified();
    // A title with nothing left, or one starting with a dot, gets a fixed name; a long statement
    // is cut to 100 characters before the extension is added.
    return name.isEmpty() || name.startsWith(QLatin1Char('.')) ? QStringLiteral("표") : name.left(100);
}
} // namespace

GridExportActions::GridExportActions(QTableView *view, const TDBGridModel *model,
                                     const GridSelectionController &selection, std::function<TQuery *()> dataSet,
                                     QWidget *owner, QMenu *menu)
    : m_view(view)
    , m_model(model)
    , m_selection(selection)
    , m_dataSet(std::move(dataSet))
    , m_owner(owner)
{
    menu->addSeparator();
    m_save = addAction(QStringLiteral("파일로 저장…"), menu);
    m_print = addAction(QStringLiteral("인쇄…"), menu);
    m_save->setShortcuts(QKeySequence::Save);
    m_print->setShortcuts(QKeySequence::Print);
    connect(m_save, &QAction::triggered, this, &GridExportActions::saveToFile);
    connect(m_print, &QAction::triggered, this, &GridExportActions::print);
    // Touches both actions and calls m_dataSet, so it has to come after they are set.
    updateEnabled();
}

// An entry of the menu whose shortcut works wherever the view has the focus.
QAction *GridExportActions::addAction(const QString &text, QMenu *menu)
{
    auto *action = new QAction(text, this);
    action->setShortcutContext(Qt::WidgetShortcut);
    // A widget shortcut fires only while a widget holding the action has the focus, so the view
    // needs the action as well as the menu.
    m_view->addAction(action);
    menu->addAction(action);
    return action;
}

void GridExportActions::updateEnabled()
{
    const TQuery *query = m_dataSet();
    const bool hasRows = query && query->Active() && query->KnownRowCount() > 0;
    m_save->setEnabled(hasRows);
    m_print->setEnabled(hasRows);
}

QString GridExportActions::titleOf(const QString &statement)
{
    // Matches only a single quoted name with at most a semicolon after it: select * from "a""b";
    // gives a"b, the doubled quote standing for one. With a where clause the match fails and the
    // statement, its whitespace collapsed, becomes the title.
    static const QRegularExpression wholeTable(
        QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+\"((?:[^\"]|\"\")+)\"\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = wholeTable.match(statement);
    if (match.hasMatch())
        return match.captured(1).replace(QLatin1String("\"\""), QLatin1String("\""));
    return statement.simplified();
}

// More than one selected cell is the part to take; otherwise all of it.
ExportTable GridExportActions::shownTable(TQuery &query) const
{
    ExportTable table;
    table.title = titleOf(query.SQL().Text());
    const GridSelection &selection = m_selection.selection();
    const int shownColumns = m_model->columnCount();
    // One selected cell is usually just the current cell, so it does not count as a range: (5, 1)
    // alone takes the whole result, (5, 0) to (5, 1) takes those two cells.
    const bool range = !selection.isEmpty()
                       && (selection.firstRow() != selection.lastRow()
                           || selection.firstColumn(shownColumns) != selection.lastColumn(shownColumns));
    if (range) {
        table.firstRow = selection.firstRow();
        table.lastRow = selection.lastRow();
        table.columns = m_selection.selectedColumns();
    } else {
        table.lastRow = query.RecordCount() - 1;
        const QHeaderView *header = m_view->horizontalHeader();
        // Places run in the shown order and are turned into model columns: with columns shown as
        // 2, 0, 1 and column 0 hidden, the list becomes 2, 1.
        for (int place = 0; place < header->count(); ++place) {
            const int column = header->logicalIndex(place);
            if (!header->isSectionHidden(column))
                table.columns << column;
        }
    }
    // Filled from the finished column list, so that each title stands at the same index as its
    // column in both cases.
    for (const int column : table.columns)
        table.titles << m_model->headerData(column, Qt::Horizontal).toString();
    return table;
}

QString GridExportActions::askFileName(const ExportTable &table, QString *filter)
{
    const QString folder = m_lastFolder.isEmpty() ? QDir::homePath() : m_lastFolder;
    QFileDialog dialog(m_owner ? m_owner->window() : nullptr, QStringLiteral("파일로 저장"), folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList names;
    for (const Filter &each : filters())
        names << each.text;
    dialog.setNameFilters(names);
    // A name typed without an extension gets that of the chosen filter, so
    // that Qt's question before replacing a file asks about the right one.
    dialog.setDefaultSuffix(GridExport::extensionOf(GridExport::Format::Csv));
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &chosen) {
        dialog.setDefaultSuffix(GridExport::extensionOf(formatOfFilter(chosen)));
    });
    dialog.selectFile(fileNameOf(table.title) + QStringLiteral(".csv"));
    // The empty path tells saveToFile to stop; the filter is then left unset.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    *filter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

void GridExportActions::saveToFile()
{
    TQuery *query = m_dataSet();
    if (!query || !query->Active() || m_model->columnCount() == 0)
        return;
    try {
        const ExportTable table = shownTable(*query);
        QString filter;
        const QString path = askFileName(table, &filter);
        if (path.isEmpty())
            return;
        // Kept before the save is tried, so the next dialog opens here even when this save fails.
        m_lastFolder = QFileInfo(path).absolutePath();
        // The extension outranks the filter: list.pdf typed under the CSV filter is saved as PDF.
        // The filter decides only when formatOfName returns nothing.
        const GridExport::Format format = GridExport::formatOfName(path).value_or(formatOfFilter(filter));
        GridExport(*query, m_owner).save(path, format, table);
    } catch (const std::exception &error) {
        emit readFailed(ErrorText::MessageOf(error));
    }
}

void GridExportActions::print()
{
    TQuery *query = m_dataSet();
    if (!query || !query->Active() || m_model->columnCount() == 0)
        return;
    try {
        // The temporary table lives until show returns, after the preview has closed, so the
        // preview's paint handler can refer to it throughout.
        GridPrintPreview(*query, m_owner).show(shownTable(*query));
    } catch (const std::exception &error) {
        emit readFailed(ErrorText::MessageOf(error));
    }
}
