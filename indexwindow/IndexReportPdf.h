#pragma once

#include <QDateTime>
#include <QFont>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QIODevice;
class QPainter;
class QPdfWriter;

// An index's check as a PDF report: the program and its version, the date, the file read and
// its counts, then one record per valve on as many pages as it takes, the header row on each.
// A cell too long for its column wraps within its row: the record holds every configuration.
namespace IndexReportPdf {

struct Report {
    QString file;    // the index read, as the user knows it
    QString summary; // the counts and what the reader said
    QDateTime madeAt;
    QStringList headers;
    int rowCount = 0;
    std::function<QStringList(int)> row; // the cells of row 0 to rowCount - 1
};

// Writes a report to an open device a few rows at a time, so that a window can go on
// answering between them; the caller checks what became of the bytes.
class Writer {
public:
    Writer(QIODevice& device, const Report& report, const QPageSize& pageSize);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Writes the next `count` rows (fewer at the end); false once every row is written.
    bool writeRows(int count);
    [[nodiscard]] int rowsWritten() const { return m_next; }
    // Ends the document: its last page and its tables go out.
    void finish();

private:
    void paragraph(const QString& text);
    void cells(const QStringList& texts, const QFont& font);
    void headerRow();

    const Report& m_report;
    std::unique_ptr<QPdfWriter> m_pdf;
    std::unique_ptr<QPainter> m_painter;
    QFont m_textFont;
    QFont m_tableFont;
    QFont m_headerFont;
    double m_width = 0;
    double m_height = 0;
    double m_y = 0;
    int m_next = 0;
};

// The whole report at once.
void write(QIODevice& device, const Report& report, const QPageSize& pageSize);

} // namespace IndexReportPdf
