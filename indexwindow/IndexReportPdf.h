#pragma once

#include <QDateTime>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

// An index's check as a PDF report: the program and its version, the date, the file read and
// its counts, then one line per valve on as many pages as it takes, the header row on each.
namespace IndexReportPdf {

struct Report {
    QString file;    // the index read, as the user knows it
    QString summary; // the counts and what the reader said
    QDateTime madeAt;
    QStringList headers;
    int rowCount = 0;
    std::function<QStringList(int)> row; // the cells of row 0 to rowCount - 1
};

// Writes the report to an open device; the caller checks what became of the bytes.
void write(QIODevice& device, const Report& report, const QPageSize& pageSize);

} // namespace IndexReportPdf
