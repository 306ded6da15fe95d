#include "XlsxTableWriter.h"

#include "TDBGridModel.h"

#include <QFile>

#include <unzip.h>
#include <xlsxwriter.h>

#include <cmath>

namespace {
// Excel's column width is counted in digits of its default font; a Hangul
// or other wide character takes about two.
constexpr int WidestColumn = 80;
constexpr int ColumnMargin = 2;

int shownWidth(const QString &text)
{
    int width = 0;
    for (const uint character : text.toUcs4()) {
        const bool wide = (character >= 0x1100 && character <= 0x115F) || (character >= 0x2E80 && character <= 0xA4CF)
                          || (character >= 0xAC00 && character <= 0xD7A3) || (character >= 0xF900 && character <= 0xFAFF)
                          || (character >= 0xFF00 && character <= 0xFF60) || (character >= 0x20000);
        width += wide ? 2 : 1;
    }
    return width;
}

// A value Excel keeps exactly as a number: integers up to 2^53 and finite
// doubles; a bigger integer (a 19-digit key) would lose its last digits.
bool isExactNumber(const QVariant &value, double *number)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        *number = value.toDouble();
        return true;
    case QMetaType::LongLong: {
        const qlonglong integer = value.toLongLong();
        *number = double(integer);
        return integer >= -(1LL << 53) && integer <= (1LL << 53);
    }
    case QMetaType::ULongLong:
        *number = double(value.toULongLong());
        return value.toULongLong() <= (1ULL << 53);
    case QMetaType::Double:
    case QMetaType::Float:
        *number = value.toDouble();
        return std::isfinite(*number);
    default: return false;
    }
}

// libxlsxwriter does not check the writes to its temporary files: where they
// fail (a full disk) it closes a workbook whose sheet ends in the middle
// without a word. A complete sheet reads through and ends its XML.
bool sheetIsComplete(const QByteArray &path)
{
    unzFile zip = unzOpen64(path.constData());
    if (!zip)
        return false;
    bool complete = false;
    if (unzLocateFile(zip, "xl/worksheets/sheet1.xml", 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        QByteArray buffer(1 << 16, Qt::Uninitialized);
        QByteArray tail;
        int read = 0;
        while ((read = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()))) > 0)
            tail = (tail + buffer.left(read)).right(64);
        complete = read == 0 && tail.trimmed().endsWith("</worksheet>");
        if (unzCloseCurrentFile(zip) != UNZ_OK) // the checksum disagrees
            complete = false;
    }
    unzClose(zip);
    return complete;
}
} // namespace

XlsxTableWriter::XlsxTableWriter(const QString &path, const QString &tableName)
    : m_path(path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE; // a million rows can pass the 4 GB of a plain zip member
    m_workbook = workbook_new_opt(path.toUtf8().constData(), &options);
    if (!m_workbook) {
        m_failure = QStringLiteral("the workbook could not be made");
        return;
    }
    m_sheet = workbook_add_worksheet(m_workbook, sheetName(tableName).toUtf8().constData());
    m_bold = workbook_add_format(m_workbook);
    format_set_bold(m_bold);
    if (!m_sheet)
        m_failure = QStringLiteral("the sheet could not be made");
}

XlsxTableWriter::~XlsxTableWriter()
{
    // An unfinished workbook is freed without being written: its file, if
    // any, is the caller's to remove.
    if (m_workbook)
        lxw_workbook_free(m_workbook);
}

QString XlsxTableWriter::sheetName(const QString &tableName)
{
    QString name;
    for (const QChar character : tableName) {
        if (!QStringLiteral("[]:*?/\\").contains(character) && character.unicode() >= u' ')
            name += character;
    }
    name = name.simplified(); // the blanks around a character that went, as one
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    // Counted in characters, as Excel counts them; a pair of surrogates stays whole.
    QList<uint> characters = name.toUcs4();
    if (characters.size() > SheetNameCharacters)
        characters.resize(SheetNameCharacters);
    name = QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()), characters.size());
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    // Excel keeps "History" for itself.
    if (name.trimmed().isEmpty() || name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Sheet1");
    return name;
}

void XlsxTableWriter::writeTitles(const QStringList &titles)
{
    if (!m_failure.isEmpty())
        return;
    for (int column = 0; column < titles.size(); ++column)
        writeText(column, titles.at(column), m_bold);
    worksheet_freeze_panes(m_sheet, 1, 0);
    ++m_row;
}

void XlsxTableWriter::writeRow(const QVariantList &cells)
{
    if (!m_failure.isEmpty())
        return;
    for (int column = 0; column < cells.size() && m_failure.isEmpty(); ++column) {
        const QVariant &cell = cells.at(column);
        double number = 0;
        if (cell.isNull())
            continue;
        if (isExactNumber(cell, &number)) {
            const QString shown = TDBGridModel::displayText(cell);
            widen(column, shown);
            check(worksheet_write_number(m_sheet, m_row, lxw_col_t(column), number, nullptr));
        } else {
            writeText(column, TDBGridModel::displayText(cell), nullptr);
        }
    }
    ++m_row;
}

// Longer texts than a cell takes keep their beginning.
void XlsxTableWriter::writeText(int column, const QString &text, lxw_format *format)
{
    const QString kept = text.size() > CellCharacters ? text.left(CellCharacters) : text;
    widen(column, kept);
    check(worksheet_write_string(m_sheet, m_row, lxw_col_t(column), kept.toUtf8().constData(), format));
}

void XlsxTableWriter::widen(int column, const QString &text)
{
    while (m_widths.size() <= column)
        m_widths << 0;
    m_widths[column] = qMax(m_widths[column], qMin(WidestColumn, shownWidth(text) + ColumnMargin));
}

void XlsxTableWriter::finish()
{
    if (!m_failure.isEmpty())
        return;
    for (int column = 0; column < m_widths.size(); ++column)
        check(worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), m_widths.at(column), nullptr));
    const lxw_error closed = workbook_close(std::exchange(m_workbook, nullptr));
    check(closed);
    if (m_failure.isEmpty() && !sheetIsComplete(QFile::encodeName(m_path)))
        m_failure = QStringLiteral("the sheet was not written whole (a temporary file could not be written)");
}

void XlsxTableWriter::check(int error)
{
    if (error != LXW_NO_ERROR && m_failure.isEmpty())
        m_failure = QString::fromUtf8(lxw_strerror(lxw_error(error)));
}
