/*
 * Paints a table onto a paged device with measurements fixed once in the constructor: column
 * widths, line height, rows per page and page count. The device's orientation therefore has to be
 * settled before construction. Rows then drive the painting: the first one opens the painter and
 * page one, and a row that finds the page full closes it with a footer and begins the next. m_y is
 * the running vertical position that each painted line moves down, and m_rowsOnPage tells whether
 * a page is open. finish() comes last, since it paints the final footer and ends the painter.
 */
#include "TablePrinter.h"

#include "TDBGridModel.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>

#include <cmath>
#include <limits>

namespace {
// A column is never laid out wider than this many average characters.
constexpr qreal WidestColumnCharacters = 40;
// Space between columns, and around the page's parts, in average characters.
constexpr qreal CellPadding = 1.5;

// Looks at the stored type, not the text, so digits held in a string stay left-aligned.
bool isNumber(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

// Families with Hangul first; the system's fallback after them.
QFont withHangul(qreal points, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("NanumGothic"), QStringLiteral("Noto Sans CJK KR"),
                      QStringLiteral("Noto Sans KR"), QStringLiteral("UnDotum")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// A row is one line on paper: a line break inside a cell becomes a blank.
QString oneLine(QString text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    // The pair goes first; replaced one by one, its two characters would leave two blanks.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// The printable area in device pixels, the unit the font metrics below also use because they are
// made for the device.
QRectF paintRect(const QPagedPaintDevice &device)
{
    return device.pageLayout().paintRectPixels(device.logicalDpiX());
}
} // namespace

QList<qreal> TablePrinter::naturalWidths(QPagedPaintDevice &device, const QStringList &titles,
                                         const std::vector<QVariantList> &sampleRows)
{
    const QFontMetricsF cells(withHangul(9, false), &device);
    const QFontMetricsF bold(withHangul(9, true), &device);
    // The cap applies before the padding: a text 60 average characters wide gets a column of 40 +
    // 1.5 = 41.5.
    const qreal widest = cells.averageCharWidth() * WidestColumnCharacters;
    QList<qreal> widths;
    for (const QString &title : titles)
        widths << bold.horizontalAdvance(title);
    for (const QVariantList &row : sampleRows) {
        // There is one width per title; cells beyond the last title are not measured, and
        // paintLine does not paint them either.
        for (qsizetype column = 0; column < row.size() && column < widths.size(); ++column)
            widths[column] =
                qMax(widths[column], cells.horizontalAdvance(oneLine(TDBGridModel::displayText(row.at(column)))));
    }
    for (qreal &width : widths)
        width = qMin(width, widest) + cells.averageCharWidth() * CellPadding;
    return widths;
}

void TablePrinter::fitOrientation(QPagedPaintDevice &device, const QStringList &titles,
                                  const std::vector<QVariantList> &sampleRows)
{
    // Set before measuring, because the paintable width compared below depends on the orientation.
    device.setPageOrientation(QPageLayout::Portrait);
    qreal needed = 0;
    for (const qreal width : naturalWidths(device, titles, sampleRows))
        needed += width;
    if (needed > paintRect(device).width())
        device.setPageOrientation(QPageLayout::Landscape);
}

TablePrinter::TablePrinter(QPagedPaintDevice &device, const Heading &heading, const QStringList &titles,
                           const std::vector<QVariantList> &sampleRows, qint64 rows)
    : m_device(device)
    , m_heading(heading)
    , m_titles(titles)
    , m_cellFont(withHangul(9, false))
    , m_boldFont(withHangul(9, true))
    , m_titleFont(withHangul(14, true))
    , m_widths(naturalWidths(device, titles, sampleRows))
{
    const QRectF page = paintRect(device);
    m_pageWidth = page.width();
    m_pageHeight = page.height();
    qreal needed = 0;
    for (const qreal width : m_widths)
        needed += width;
    // All columns shrink by the same factor: with 1200 needed on a page 800 wide, a column of 300
    // becomes 200. Narrower tables are not stretched.
    if (needed > m_pageWidth) {
        for (qreal &width : m_widths)
            width *= m_pageWidth / needed;
    }
    const QFontMetricsF cells(m_cellFont, &device);
    m_lineHeight = cells.height() * 1.4;
    m_headingHeight = QFontMetricsF(m_titleFont, &device).height() * 1.6 + m_lineHeight * 1.2;
    m_footerHeight = m_lineHeight * 1.5;
    // With a page height of 1000, a heading of 64, a footer of 30 and lines of 20, 906 / 20 gives
    // 45 rows. At least one row is kept, which also keeps the division below from dividing by
    // zero.
    m_rowsPerPage = qMax(1, int((m_pageHeight - m_headingHeight - m_footerHeight) / m_lineHeight));
    // Rounds up: at 45 rows a page, 90 rows make 2 pages and 91 make 3. No rows gives 0, which the
    // bound below raises to 1.
    const qint64 pages = (qMax<qint64>(rows, 0) + m_rowsPerPage - 1) / m_rowsPerPage;
    m_pageCount = int(qBound(qint64(1), pages, qint64(std::numeric_limits<int>::max())));
}

TablePrinter::~TablePrinter()
{
    // Reached with an active painter when the table was abandoned before finish(). The device is
    // held by reference and must still exist here.
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

// The titles were given with the layout: they head every page.
void TablePrinter::writeTitles(const QStringList &) {}

void TablePrinter::writeRow(const QVariantList &cells)
{
    if (!m_failure.isEmpty())
        return;
    // The break waits for the next row, so a table that exactly fills its last page is not
    // followed by an empty one.
    if (m_rowsOnPage == m_rowsPerPage) {
        paintFooter();
        if (!m_device.newPage()) {
            m_failure = QStringLiteral("a new page could not be begun");
            return;
        }
        // Marks the new page as not yet begun, so the check below paints its heading just as it
        // does for the very first row.
        m_rowsOnPage = -1;
    }
    if (m_rowsOnPage < 0 && !beginPage())
        return;
    QStringList texts;
    QList<bool> right;
    for (const QVariant &cell : cells) {
        texts << oneLine(TDBGridModel::displayText(cell));
        right << isNumber(cell);
    }
    paintLine(texts, right, m_cellFont);
    m_painter->setPen(QPen(Qt::lightGray, 0));
    m_painter->drawLine(QPointF(0, m_y), QPointF(m_pageWidth, m_y));
    // Text is drawn with the pen as well, so the grey must not stay set for the next line or the
    // footer.
    m_painter->setPen(Qt::black);
    ++m_rowsOnPage;
}

void TablePrinter::finish()
{
    if (!m_failure.isEmpty())
        return;
    if (m_rowsOnPage < 0 && !beginPage()) // a table without rows still has its page
        return;
    paintFooter();
    if (!m_painter->end())
        m_failure = QStringLiteral("the pages could not be completed");
}

bool TablePrinter::beginPage()
{
    // The painter is made once and stays active across newPage(); only the first page has to begin
    // it.
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(&m_device)) {
            m_failure = QStringLiteral("the pages could not be begun");
            return false;
        }
    }
    ++m_page;
    m_rowsOnPage = 0;
    paintHeading();
    return true;
}

void TablePrinter::paintHeading()
{
    QPainter &painter = *m_painter;
    const QFontMetricsF titleMetrics(m_titleFont, &m_device);
    const QRectF titleLine(0, 0, m_pageWidth, titleMetrics.height());
    const QString date = QLocale(QLocale::Korean, QLocale::SouthKorea).toString(m_heading.date, QLocale::LongFormat);
    painter.setFont(m_cellFont);
    const qreal dateWidth = QFontMetricsF(m_cellFont, &m_device).horizontalAdvance(date);
    painter.drawText(titleLine, Qt::AlignRight | Qt::AlignVCenter, date);
    painter.setFont(m_titleFont);
    // The title gives up one and a half date widths: on a page 800 wide with a date of 120 it may
    // take 620, leaving a gap of 60 before the date.
    const QString title = titleMetrics.elidedText(m_heading.title, Qt::ElideRight, m_pageWidth - dateWidth * 1.5);
    painter.drawText(titleLine, Qt::AlignLeft | Qt::AlignVCenter, title);
    // Puts the column titles right below the space reserved for the title line. They use one of
    // the 1.2 lines set aside, so the rows start 0.2 line above m_headingHeight and the last one
    // stays clear of the footer.
    m_y = m_headingHeight - m_lineHeight * 1.2;
    paintLine(m_titles, QList<bool>(m_titles.size(), false), m_boldFont);
    painter.drawLine(QPointF(0, m_y), QPointF(m_pageWidth, m_y));
}

void TablePrinter::paintFooter()
{
    m_painter->setFont(m_cellFont);
    // Anchored to the bottom of the page, not to m_y, so a half-filled page has its number in the
    // same place.
    const QRectF footer(0, m_pageHeight - m_footerHeight, m_pageWidth, m_footerHeight);
    m_painter->drawText(footer, Qt::AlignHCenter | Qt::AlignBottom,
                        QStringLiteral("%1 / %2").arg(QString::number(m_page), QString::number(m_pageCount)));
}

// Paints one line at m_y and moves m_y below it, for column titles and rows alike.
void TablePrinter::paintLine(const QStringList &texts, const QList<bool> &rightAligned, const QFont &font)
{
    QPainter &painter = *m_painter;
    painter.setFont(font);
    const QFontMetricsF metrics(font, &m_device);
    // The same padding as the widths were measured with, bold or not.
    const qreal padding = QFontMetricsF(m_cellFont, &m_device).averageCharWidth() * CellPadding / 2;
    qreal x = 0;
    for (qsizetype column = 0; column < texts.size() && column < m_widths.size(); ++column) {
        const qreal width = m_widths.at(column);
        // A column shrunk to less than its padding would get a negative width; it is held at zero.
        const QRectF cell(x + padding, m_y, qMax<qreal>(0, width - 2 * padding), m_lineHeight);
        const QString shown = metrics.elidedText(texts.at(column), Qt::ElideRight, cell.width());
        const Qt::Alignment alignment = rightAligned.value(column) ? Qt::AlignRight : Qt::AlignLeft;
        painter.drawText(cell, alignment | Qt::AlignVCenter, shown);
        x += width;
    }
    m_y += m_lineHeight;
}
