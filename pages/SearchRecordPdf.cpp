#include "SearchRecordPdf.h"

#include "ProgramVersion.h"
#include "SearchRecord.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <numeric>

namespace SearchRecordPdf {

namespace {

constexpr double MarginMillimetres = 15;
constexpr int Resolution = 300; // dots per inch of the page's coordinates
constexpr int TextPoints = 10;
constexpr int TablePoints = 8;
constexpr int SmallestTablePoints = 5;

// Lays text out from the top of the page down.
class PageWriter {
public:
    PageWriter(QPainter& painter, double width)
        : m_painter(painter)
        , m_width(width)
    {
    }

    // A paragraph, wrapped to the page's width at the spaces, or inside a word too long for
    // a line, so that nothing runs off the page; then a little space after it unless
    // `spaceAfter` is false.
    void paragraph(const QString& text, const QFont& font, double indent = 0,
                   bool spaceAfter = true)
    {
        QTextLayout layout(text, font, m_painter.device());
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        double height = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(m_width - indent);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout.endLayout();
        layout.draw(&m_painter, QPointF(indent, m_y));
        m_y += height;
        if (spaceAfter)
            m_y += QFontMetricsF(font, m_painter.device()).height() * 0.5;
    }

    // A table of one line per row, its columns as wide as their widest cell; the font
    // shrinks until the table fits the width.
    void table(const QStringList& headers, const QList<QStringList>& rows, QFont font)
    {
        QFont bold = font;
        QList<double> widths;
        for (int points = TablePoints; points >= SmallestTablePoints; --points) {
            font.setPointSize(points);
            bold = font;
            bold.setBold(true);
            widths = columnWidths(headers, rows, font, bold);
            if (std::accumulate(widths.begin(), widths.end(), 0.0) <= m_width)
                break;
        }
        const QFontMetricsF metrics(font, m_painter.device());
        const double lineHeight = metrics.height() * 1.35;

        const auto line = [&](const QStringList& cells, const QFont& lineFont) {
            m_painter.setFont(lineFont);
            double x = 0;
            for (int c = 0; c < cells.size(); ++c) {
                m_painter.drawText(QRectF(x, m_y, widths[c], lineHeight),
                                   Qt::AlignLeft | Qt::AlignVCenter, cells[c]);
                x += widths[c];
            }
            m_y += lineHeight;
        };
        line(headers, bold);
        m_painter.drawLine(QPointF(0, m_y), QPointF(m_width, m_y));
        for (const QStringList& row : rows)
            line(row, font);
    }

private:
    QList<double> columnWidths(const QStringList& headers, const QList<QStringList>& rows,
                               const QFont& font, const QFont& bold) const
    {
        const QFontMetricsF metrics(font, m_painter.device());
        const QFontMetricsF boldMetrics(bold, m_painter.device());
        const double gap = metrics.averageCharWidth() * 2;
        QList<double> widths;
        for (int c = 0; c < headers.size(); ++c) {
            double widest = boldMetrics.horizontalAdvance(headers[c]);
            for (const QStringList& row : rows)
                widest = std::max(widest, metrics.horizontalAdvance(row[c]));
            widths << widest + gap;
        }
        return widths;
    }

    QPainter& m_painter;
    double m_width;
    double m_y = 0;
};

} // namespace

void write(QIODevice& device, const SearchRecord& record, const QPageSize& pageSize,
           const QLocale& locale)
{
    const QString program = QCoreApplication::applicationName();
    QPdfWriter writer(&device);
    writer.setPageSize(pageSize);
    writer.setPageMargins(
        QMarginsF(MarginMillimetres, MarginMillimetres, MarginMillimetres, MarginMillimetres),
        QPageLayout::Millimeter);
    writer.setResolution(Resolution);
    writer.setTitle(QStringLiteral("Solenoid driver selection"));
    writer.setCreator(program);

    QPainter painter(&writer);
    PageWriter page(painter, writer.width());
    QFont text = painter.font();
    text.setPointSize(TextPoints);
    // Without shaping there are no ligatures: "fi" stays two letters for search and copy.
    text.setStyleStrategy(QFont::PreferNoShaping);
    QFont title = text;
    title.setPointSize(TextPoints + 4);
    title.setBold(true);

    page.paragraph(QStringLiteral("Solenoid driver selection"), title);
    // One form of date and time whatever the locale, with the offset from UTC it was made at.
    const QDateTime madeAt = record.madeAt.toOffsetFromUtc(record.madeAt.offsetFromUtc());
    page.paragraph(program + QStringLiteral(" version ") + QLatin1String(ProgramVersion) +
                       QStringLiteral(", ") + madeAt.toString(Qt::ISODate),
                   text);

    // A value a line: a name never parts from its figure, and a long figure wraps alone.
    page.paragraph(QStringLiteral("Values as typed:"), text, 0, false);
    const double indent = QFontMetricsF(text, &writer).averageCharWidth() * 2;
    for (std::size_t v = 0; v < record.typed.size(); ++v)
        page.paragraph(record.typedValue(v, QStringLiteral(": ")), text, indent,
                       v + 1 == record.typed.size());
    page.paragraph(QStringLiteral("Outcome: ") + record.headline(locale), text);
    page.paragraph(QStringLiteral("Suitable configurations: ") + record.suitableList(), text);

    QList<QStringList> rows;
    for (std::size_t r = 0; r < selection::DriverTableRowCount; ++r)
        rows << record.cells(r, locale);
    page.table(SearchRecord::headers(), rows, text);
}

} // namespace SearchRecordPdf
