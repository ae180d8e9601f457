/*
 * Lays an index check out on PDF pages, with m_y as the running height down the page. The
 * constructor sets up the page, opens the painter and writes the heading paragraphs and the first
 * header row. writeRows then asks the report for one row after another, and cells measures each,
 * breaks the page where needed and draws. finish comes after the last row, since ending the
 * painter completes the document. The report is held by reference, so it has to outlive the
 * writer.
 */
#include "IndexReportPdf.h"

#include "IndexWindowTexts.h"
#include "ProgramVersion.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <array>
#include <cmath>

namespace IndexReportPdf {

namespace {

constexpr double MarginMillimetres = 15;
constexpr int Resolution = 300; // dots per inch of the page's coordinates
constexpr int TextPoints = 10;
constexpr int TablePoints = 7;
// Each column's share of the page's width: line, tag, outcome, message, configurations.
constexpr double ColumnShares[] = {0.06, 0.15, 0.11, 0.38, 0.30};
constexpr double LineSpacing = 1.15; // a table line's height, in the font's heights
constexpr int CellFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

Writer::Writer(QIODevice& device, const Report& report, const QPageSize& pageSize)
    : m_report(report)
    , m_pdf(std::make_unique<QPdfWriter>(&device))
{
    // The page is set up before the painter starts, as the painter opens the first page with the
    // layout the writer has by then. Coordinates begin inside the margins: on A4, 180 mm at 300
    // dots per inch gives a width of about 2126.
    m_pdf->setPageSize(pageSize);
    m_pdf->setPageMargins(
        QMarginsF(MarginMillimetres, MarginMillimetres, MarginMillimetres, MarginMillimetres),
        QPageLayout::Millimeter);
    m_pdf->setResolution(Resolution);
    const QString program = QCoreApplication::applicationName();
    m_pdf->setCreator(program);
    m_pdf->setTitle(fromUtf8(indexwindow::ReportTitlePrefix) + report.file);

    m_painter = std::make_unique<QPainter>(m_pdf.get());
    m_width = m_painter->viewport().width();
    m_height = m_painter->viewport().height();
    m_textFont = m_painter->font();
    m_textFont.setPointSize(TextPoints);
    m_tableFont = m_textFont;
    m_tableFont.setPointSize(TablePoints);
    m_headerFont = m_tableFont;
    m_headerFont.setBold(true);

    paragraph(program + fromUtf8(indexwindow::ReportVersion) + QLatin1String(ProgramVersion) +
              QStringLiteral(", ") + report.madeAt.toString(Qt::ISODate));
    paragraph(fromUtf8(indexwindow::ReportFilePrefix) + report.file);
    paragraph(report.summary);
    headerRow();
}

// Defined here, where QPdfWriter and QPainter are complete types. The painter is declared after
// the writer, so it is destroyed before the device it draws on.
Writer::~Writer() = default;

void Writer::paragraph(const QString& text)
{
    m_painter->setFont(m_textFont);
    const QRectF box(0, m_y, m_width, m_height - m_y);
    QRectF used;
    m_painter->drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text, &used);
    m_y += used.height() + QFontMetricsF(m_textFont, m_pdf.get()).height() * 0.4;
}

void Writer::cells(const QStringList& texts, const QFont& font)
{
    m_painter->setFont(font);
    const QFontMetricsF metrics(font, m_pdf.get());
    const double lineHeight = metrics.height() * LineSpacing;
    const int columns = std::min(int(texts.size()), int(std::size(ColumnShares)));
    // How many lines each cell takes at its column's width; the row is as tall as its tallest.
    // Most cells fit on one line and are drawn as one; the others wrap.
    struct Cell {
        QRectF box;
        bool wraps = false;
    };
    std::array<Cell, std::size(ColumnShares)> laid{};
    double rowHeight = lineHeight;
    double x = 0;
    for (int c = 0; c < columns; ++c) {
        const double columnWidth = m_width * ColumnShares[c];
        const double inner = columnWidth - metrics.averageCharWidth();
        Cell& cell = laid[std::size_t(c)];
        // The box has no place down the page yet, so the measured cells stay good if a new page is
        // started below.
        cell.box = QRectF(x, 0, inner, lineHeight);
        if (metrics.horizontalAdvance(texts[c]) > inner) {
            cell.wraps = true;
            const QRectF wrapped =
                metrics.boundingRect(QRectF(0, 0, inner, m_height), CellFlags, texts[c]);
            // The 0.01 absorbs rounding: a height of 3.005 lines counts as 3, not 4.
            const int lines =
                std::max(1, int(std::ceil(wrapped.height() / metrics.height() - 0.01)));
            cell.box.setHeight(lines * lineHeight);
        }
        rowHeight = std::max(rowHeight, cell.box.height());
        x += columnWidth;
    }
    // headerRow comes back into this method; comparing the font's address keeps the header row
    // from asking for a page of its own, which would recurse. It also leaves its bold font in the
    // painter, so the row's font is set again afterwards.
    if (m_y + rowHeight > m_height && &font != &m_headerFont) {
        m_pdf->newPage();
        m_y = 0;
        headerRow();
        m_painter->setFont(font);
    }
    const double top = m_y + (lineHeight - metrics.height()) / 2;
    for (int c = 0; c < columns; ++c) {
        const Cell& cell = laid[std::size_t(c)];
        if (!cell.wraps) {
            m_painter->drawText(QPointF(cell.box.left(), top + metrics.ascent()), texts[c]);
            continue;
        }
        // A word wider than its column is cut at the column's edge, never drawn over the next.
        m_painter->save();
        m_painter->setClipRect(QRectF(cell.box.left(), m_y, cell.box.width(), rowHeight));
        m_painter->drawText(QRectF(cell.box.left(), top, cell.box.width(), rowHeight), CellFlags,
                            texts[c]);
        m_painter->restore();
    }
    m_y += rowHeight;
}

void Writer::headerRow()
{
    cells(m_report.headers, m_headerFont);
    m_painter->drawLine(QPointF(0, m_y), QPointF(m_width, m_y));
}

bool Writer::writeRows(int count)
{
    // The end is fixed before the loop: with 2500 rows and a count of 1000, three calls stop at
    // 1000, 2000 and 2500, and the third returns false. An empty report returns false at once.
    for (const int end = std::min(m_report.rowCount, m_next + count); m_next < end; ++m_next)
        cells(m_report.row(m_next), m_tableFont);
    return m_next < m_report.rowCount;
}

void Writer::finish()
{
    m_painter->end();
}

void write(QIODevice& device, const Report& report, const QPageSize& pageSize)
{
    Writer writer(device, report, pageSize);
    while (writer.writeRows(1000)) {
    }
    writer.finish();
}

} // namespace IndexReportPdf
