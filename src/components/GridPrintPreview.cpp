/*
 * Prepares a printer for a table, opens the preview on it and paints the pages whenever the
 * preview asks. show first reads a small sample of rows, which settles the page's orientation and
 * the number of pages, and may ask the user before going on. The full set of rows is read only in
 * paint, by a new TableFeed and TablePrinter each time.
 */
#include "GridPrintPreview.h"

#include "ErrorText.h"
#include "EventGuard.h"
#include "TQuery.h"
#include "TableFeed.h"
#include "TablePrinter.h"

#include <QDate>
#include <QLocale>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>

GridPrintPreview::GridPrintPreview(TQuery &dataSet, QWidget *owner)
    : GridPrintPreview(dataSet, owner, Settings())
{
}

GridPrintPreview::GridPrintPreview(TQuery &dataSet, QWidget *owner, Settings settings)
    : m_dataSet(&dataSet)
    , m_owner(owner)
    , m_settings(settings)
{
}

void GridPrintPreview::show(const ExportTable &table)
{
    if (!m_dataSet || !m_dataSet->Active() || table.columns.isEmpty())
        return;
    QWidget *window = m_owner ? m_owner->window() : nullptr;
    // Declared before the preview, which keeps a pointer to it, so that it outlives the preview.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(table.title);
    printer.setPageSize(QPageSize(QPageSize::A4));
    TableFeed feed(*m_dataSet, m_owner, m_settings.walk);
    const std::vector<QVariantList> sample = feed.firstRows(table, m_settings.sampleRows);
    TablePrinter::fitOrientation(printer, table.titles, sample);
    // This printer only counts: it gets the sample and the total number of rows, so the count
    // needs no walk over the result. It comes after fitOrientation because turning the page
    // changes how many rows fit.
    const int pages = TablePrinter(printer, {}, table.titles, sample, table.rows()).pageCount();
    // The limit itself passes without a question: by default 100 pages open at once and 101 ask.
    if (pages > m_settings.pagesWithoutAsking && !confirmPages(pages))
        return;
    QPrintPreviewDialog preview(&printer, window);
    preview.setWindowTitle(QStringLiteral("인쇄 미리 보기"));
    // Qt's preview opens small; a page is read at three quarters of the screen.
    if (window && window->screen())
        preview.resize(window->screen()->availableSize() * 3 / 4);
    // Connected before exec, since the preview asks for its first painting when it is shown.
    // Reading rows can throw, and an exception must not travel through Qt's signal delivery, so
    // paint runs inside EventGuard.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [this, &table](QPrinter *target) {
        EventGuard::Run([&] { paint(*target, table); });
    });
    preview.exec();
}

bool GridPrintPreview::confirmPages(int pages) const
{
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    QMessageBox box(QMessageBox::Question, ErrorText::Title(),
                    QStringLiteral("인쇄할 표가 %1쪽입니다. 미리 보기를 만드는 데 오래 걸릴 수 있습니다.\n"
                                   "그래도 미리 보기를 열까요?")
                        .arg(korean.toString(pages)),
                    QMessageBox::NoButton, m_owner ? m_owner->window() : nullptr);
    QPushButton *open = box.addButton(QStringLiteral("미리 보기"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QStringLiteral("취소"), QMessageBox::RejectRole);
    // Enter, Escape and closing the box all come out as cancel, so the long preview opens only on
    // a deliberate choice.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == open;
}

// The preview asks again whenever its page changes (size, orientation):
// each time the rows are walked once more.
void GridPrintPreview::paint(QPrinter &printer, const ExportTable &table)
{
    // Checked again because the dataset can be closed or destroyed while the preview is open.
    if (!m_dataSet || !m_dataSet->Active())
        return;
    TableFeed feed(*m_dataSet, m_owner, m_settings.walk);
    TablePrinter pages(printer, {table.title, QDate::currentDate()}, table.titles,
                       feed.firstRows(table, m_settings.sampleRows), table.rows());
    // A cancelled or interrupted walk skips finish, which is meant for a table fed to its end.
    if (feed.feed(table, pages, QStringLiteral("인쇄할 쪽을 만드는 중…")) == GridRowWalk::Outcome::Complete)
        pages.finish();
}
