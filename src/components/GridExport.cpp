/*
 * Saves part of a result as CSV, XLSX or PDF without disturbing an existing file until the new one
 * is complete. save() checks the request and runs an attempt, which feeds the rows through a
 * writer for the format into a file beside the target and then renames it into place. An attempt
 * that lost its reading state is repeated once from the beginning. Write failures are reported
 * where they occur, so the caller only learns whether the file was saved.
 */
#include "GridExport.h"

#include "CsvTableWriter.h"
#include "ErrorText.h"
#include "SaveFailureText.h"
#include "TMessageBox.h"
#include "TQuery.h"
#include "TableFeed.h"
#include "TablePrinter.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
const QString savingLabel = QStringLiteral("파일로 저장하는 중…");
} // namespace

GridExport::GridExport(TQuery &dataSet, QWidget *owner)
    : GridExport(dataSet, owner, Settings())
{
}

GridExport::GridExport(TQuery &dataSet, QWidget *owner, Settings settings)
    : m_dataSet(&dataSet)
    , m_owner(owner)
    , m_settings(settings)
{
}

// Only the last suffix counts, in either case: Report.CSV gives Csv, list.csv.txt gives no format.
std::optional<GridExport::Format> GridExport::formatOfName(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return Format::Csv;
    if (suffix == QLatin1String("xlsx"))
        return Format::Xlsx;
    if (suffix == QLatin1String("pdf"))
        return Format::Pdf;
    return std::nullopt;
}

QString GridExport::extensionOf(Format format)
{
    switch (format) {
    case Format::Csv: return QStringLiteral("csv");
    case Format::Xlsx: return QStringLiteral("xlsx");
    case Format::Pdf: return QStringLiteral("pdf");
    }
    return {};
}

bool GridExport::save(const QString &path, Format format, const ExportTable &table)
{
    if (!m_dataSet || !m_dataSet->Active() || table.columns.isEmpty())
        return false;
    // The limit counts data rows only, since the title line is not part of rows(). It is checked
    // before any file is created.
    if (format == Format::Xlsx && table.rows() > m_settings.xlsxDataRows) {
        refuseSheet(table.rows());
        return false;
    }
    Attempt result = attempt(path, format, table);
    if (result != Attempt::StateChanged)
        return result == Attempt::Saved;
    // The first attempt left the target untouched and its partial file is gone, so this one reads
    // every row again rather than joining rows from two states of the table. There is no third
    // attempt.
    result = attempt(path, format, table);
    if (result == Attempt::StateChanged) {
        tell(QStringLiteral("저장하는 동안 다른 사용자가 표를 기다려서 읽던 상태를 놓아야 했습니다. "
                            "다시 시작했지만 또 놓아야 해서 %1 파일을 저장하지 않았습니다.")
                 .arg(QFileInfo(path).fileName()));
        return false;
    }
    // The user is told because the saved rows may differ from those on show when the save began.
    if (result == Attempt::Saved)
        TMessageBox::Information(QStringLiteral("저장하는 동안 다른 사용자가 표를 기다려서 처음부터 다시 읽어 "
                                                "저장했습니다. 파일에는 다시 시작한 때의 표가 들어 있습니다."));
    return result == Attempt::Saved;
}

GridExport::Attempt GridExport::attempt(const QString &path, Format format, const ExportTable &table)
{
    return format == Format::Xlsx ? writeXlsx(path, table) : writeCsvOrPdf(path, format, table);
}

GridExport::Attempt GridExport::attemptOf(GridRowWalk::Outcome outcome) const
{
    switch (outcome) {
    case GridRowWalk::Outcome::Complete: return Attempt::Saved;
    case GridRowWalk::Outcome::StateChanged: return Attempt::StateChanged;
    // A cancelled walk and a closed result both count as stopped: save() returns false and shows
    // no box for them.
    case GridRowWalk::Outcome::Cancelled:
    case GridRowWalk::Outcome::Closed: break;
    }
    return Attempt::Stopped;
}

// QSaveFile writes beside `path` and renames on commit; dropped uncommitted,
// it removes what it wrote.
GridExport::Attempt GridExport::writeCsvOrPdf(const QString &path, Format format, const ExportTable &table)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        // errno is copied at once, because the calls that build the message may overwrite it.
        const int error = errno;
        fail(path, file.errorString(), error);
        return Attempt::Stopped;
    }
    TableFeed feed(*m_dataSet, m_owner, m_settings.walk);
    // Declared after the file and in this order so that on an early return the writer is destroyed
    // first, then the PDF writer it draws on, and the file they write to last.
    std::unique_ptr<QPdfWriter> pdf;
    std::unique_ptr<TableWriter> writer;
    if (format == Format::Csv) {
        writer = std::make_unique<CsvTableWriter>(file);
    } else {
        pdf = std::make_unique<QPdfWriter>(&file);
        pdf->setTitle(table.title);
        pdf->setCreator(ErrorText::Title());
        pdf->setResolution(300);
        pdf->setPageSize(QPageSize(QPageSize::A4));
        // These rows are read ahead of the feed because the page orientation and the printer both
        // need them before the first row is printed. The feed itself still starts from the table's
        // first row.
        const std::vector<QVariantList> sample = feed.firstRows(table, m_settings.sampleRows);
        TablePrinter::fitOrientation(*pdf, table.titles, sample);
        writer = std::make_unique<TablePrinter>(*pdf, TablePrinter::Heading{table.title, QDate::currentDate()},
                                                table.titles, sample, table.rows());
    }
    const Attempt result = attemptOf(feed.feed(table, *writer, savingLabel));
    // The closing part is written only after a complete feed. It can fail as well, which is why
    // the failure is looked at afterwards, and ahead of the outcome, so that a write error is
    // reported whatever the feed returned.
    if (result == Attempt::Saved)
        writer->finish();
    if (!writer->failure().isEmpty()) { // a write failed, maybe half-way
        const int error = errno;
        fail(path, writer->failure(), error);
        return Attempt::Stopped;
    }
    if (result != Attempt::Saved)
        return result;
    // Both writers must be gone before commit(), which closes the file: the printer goes first
    // because it uses the PDF writer, which in turn uses the file.
    writer.reset();
    pdf.reset();
    if (!file.commit()) {
        const int error = errno;
        fail(path, file.errorString(), error);
        return Attempt::Stopped;
    }
    return Attempt::Saved;
}

// libxlsxwriter writes a file by its name: into a temporary file of ours
// beside `path`, which is renamed over it once complete.
GridExport::Attempt GridExport::writeXlsx(const QString &path, const ExportTable &table)
{
    const QFileInfo target(path);
    // For list.xlsx the name is .list.xlsx. and six characters that make it unique. Being in the
    // same folder keeps it on the same file system, which rename() needs.
    QTemporaryFile beside(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                          + QStringLiteral(".XXXXXX"));
    if (!beside.open()) {
        const int error = errno;
        fail(path, beside.errorString(), error);
        return Attempt::Stopped;
    }
    // Closing keeps the name reserved, and the file is still removed by the destructor on each
    // return before the rename.
    beside.close();
    Attempt result = Attempt::Stopped;
    {
        // The inner block ends the writer's life before the permissions are set and the file is
        // renamed.
        XlsxTableWriter writer(beside.fileName(), table.title);
        // If the writer could not start, no rows are read; the result stays Stopped and the
        // failure is reported below.
        if (writer.failure().isEmpty())
            result = attemptOf(TableFeed(*m_dataSet, m_owner, m_settings.walk).feed(table, writer, savingLabel));
        if (result == Attempt::Saved)
            writer.finish();
        if (!writer.failure().isEmpty()) {
            const int error = errno;
            fail(path, writer.failure(), error);
            return Attempt::Stopped;
        }
    }
    if (result != Attempt::Saved)
        return result;
    // The temporary file is made private to its owner; the saved one is
    // made as any other file the user saves.
    beside.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                          | QFileDevice::ReadOther);
    // rename() replaces an existing target in one step, so a reader finds either the old file or
    // the whole new one.
    if (std::rename(QFile::encodeName(beside.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        fail(path, QString::fromLocal8Bit(std::strerror(error)), error);
        return Attempt::Stopped;
    }
    beside.setAutoRemove(false); // it is the saved file now
    return Attempt::Saved;
}

// Korean number formatting groups the digits, so 1048575 reads as 1,048,575 in the message.
void GridExport::refuseSheet(qint64 rows) const
{
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    tell(QStringLiteral("저장할 행이 %1개여서 Excel 파일로 저장할 수 없습니다.").arg(korean.toString(rows))
         + QLatin1Char('\n')
         + QStringLiteral("Excel 한 시트에는 머리글 아래 %1행까지만 들어갑니다. CSV 파일로 저장하세요.")
               .arg(korean.toString(m_settings.xlsxDataRows)));
}

void GridExport::fail(const QString &path, const QString &systemMessage, int errorNumber) const
{
    tell(SaveFailureText::of(path, systemMessage, errorNumber));
}

void GridExport::tell(const QString &text) const
{
    TMessageBox::ErrorBox(m_owner ? m_owner->window() : nullptr, text, ErrorText::Title());
}
