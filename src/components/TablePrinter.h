#pragma once

#include "TableWriter.h"

#include <QDate>
#include <QFont>
#include <QList>

#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;

// A table laid out on pages, for a printer or a PDF file: the table's title
// and the date at the top of every page, then the column titles, the rows,
// and the page's number out of all at the bottom. Texts are set in a font
// with Hangul. Columns are as wide as their titles and the first rows need
// (long texts are cut with an ellipsis); when they are wider than the page
// they shrink together. Rows are painted as they come, a page at a time.
class TablePrinter : public TableWriter
{
public:
    struct Heading
    {
        QString title;
        QDate date;
    };

    // Lays out `titles` and `sampleRows` (the first rows, for the widths) for
    // `device`'s page as it is, for a table of `rows` rows. Nothing is
    // painted before the first line is written.
    TablePrinter(QPagedPaintDevice &device, const Heading &heading, const QStringList &titles,
                 const std::vector<QVariantList> &sampleRows, qint64 rows);
    ~TablePrinter() override;
    TablePrinter(const TablePrinter &) = delete;
    TablePrinter &operator=(const TablePrinter &) = delete;

    // Turns `device`'s page to landscape when the columns need more width
    // than a portrait page has, to portrait otherwise.
    static void fitOrientation(QPagedPaintDevice &device, const QStringList &titles,
                               const std::vector<QVariantList> &sampleRows);

    int pageCount() const { return m_pageCount; }
    int rowsPerPage() const { return m_rowsPerPage; }

    void writeTitles(const QStringList &titles) override;
    void writeRow(const QVariantList &cells) override;
    void finish() override;
    QString failure() const override { return m_failure; }

private:
    static QList<qreal> naturalWidths(QPagedPaintDevice &device, const QStringList &titles,
                                      const std::vector<QVariantList> &sampleRows);
    bool beginPage();
    void paintHeading();
    void paintFooter();
    void paintLine(const QStringList &texts, const QList<bool> &rightAligned, const QFont &font);

    QPagedPaintDevice &m_device;
    Heading m_heading;
    QStringList m_titles;
    std::unique_ptr<QPainter> m_painter;
    QFont m_cellFont;
    QFont m_boldFont;
    QFont m_titleFont;
    QList<qreal> m_widths;
    qreal m_pageWidth = 0;
    qreal m_pageHeight = 0;
    qreal m_lineHeight = 0;
    qreal m_headingHeight = 0;
    qreal m_footerHeight = 0;
    qreal m_y = 0;
    int m_rowsPerPage = 1;
    int m_pageCount = 1;
    int m_page = 0;        // pages begun
    int m_rowsOnPage = -1; // -1: no page open
    QString m_failure;
};
