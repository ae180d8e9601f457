#include "IndexReportPdf.h"

#include "IndexWindowTexts.h"
#include "ProgramVersion.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

namespace IndexReportPdf {

namespace {

constexpr double MarginMillimetres = 15;
constexpr int Resolution = 300; // dots per inch of the page's coordinates
constexpr int TextPoints = 10;
constexpr int TablePoints = 7;
// Each column's share of the page's width: line, tag, outcome, message, configurations.
constexpr double ColumnShares[] = {0.07, 0.16, 0.13, 0.36, 0.28};

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void write(QIODevice& device, const Report& report, const QPageSize& pageSize)
{
    QPdfWriter pdf(&device);
    pdf.setPageSize(pageSize);
    pdf.setPageMargins(
        QMarginsF(MarginMillimetres, MarginMillimetres, MarginMillimetres, MarginMillimetres),
        QPageLayout::Millimeter);
    pdf.setResolution(Resolution);
    const QString program = QCoreApplication::applicationName();
    pdf.setCreator(program);
    pdf.setTitle(fromUtf8(indexwindow::ReportTitlePrefix) + report.file);

    QPainter painter(&pdf);
    const double width = painter.viewport().width();
    const double height = painter.viewport().height();
    QFont textFont = painter.font();
    textFont.setPointSize(TextPoints);
    QFont tableFont = textFont;
    tableFont.setPointSize(TablePoints);
    QFont headerFont = tableFont;
    headerFont.setBold(true);
    const QFontMetricsF textMetrics(textFont, &pdf);
    const QFontMetricsF tableMetrics(tableFont, &pdf);
    const double lineHeight = tableMetrics.height() * 1.15;

    double y = 0;
    const auto paragraph = [&](const QString& text) {
        painter.setFont(textFont);
        const QRectF box(0, y, width, height - y);
        QRectF used;
        painter.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text, &used);
        y += used.height() + textMetrics.height() * 0.4;
    };
    const auto cells = [&](const QStringList& texts, const QFont& font) {
        painter.setFont(font);
        const QFontMetricsF metrics(font, &pdf);
        double x = 0;
        for (int c = 0; c < texts.size() && c < int(std::size(ColumnShares)); ++c) {
            const double columnWidth = width * ColumnShares[c];
            const double inner = columnWidth - metrics.averageCharWidth();
            painter.drawText(QRectF(x, y, inner, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(texts[c], Qt::ElideRight, inner));
            x += columnWidth;
        }
        y += lineHeight;
    };
    const auto headerRow = [&] {
        cells(report.headers, headerFont);
        painter.drawLine(QPointF(0, y), QPointF(width, y));
    };

    paragraph(program + fromUtf8(indexwindow::ReportVersion) + QLatin1String(ProgramVersion) +
              QStringLiteral(", ") + report.madeAt.toString(Qt::ISODate));
    paragraph(fromUtf8(indexwindow::ReportFilePrefix) + report.file);
    paragraph(report.summary);
    headerRow();
    for (int r = 0; r < report.rowCount; ++r) {
        if (y + lineHeight > height) {
            pdf.newPage();
            y = 0;
            headerRow();
        }
        cells(report.row(r), tableFont);
    }
}

} // namespace IndexReportPdf
