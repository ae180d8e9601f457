#pragma once

#include <QLocale>
#include <QPageSize>

class QIODevice;
struct SearchRecord;

// The record of a search as one PDF page an engineer files with the loop documentation:
// program and version, when, the six values as typed, the outcome, the suitable
// configurations and the explanation table.
namespace SearchRecordPdf {

// Writes the page to an open device. What the device makes of the bytes is for the caller
// to check (a QSaveFile's commit, for one).
void write(QIODevice& device, const SearchRecord& record, const QPageSize& pageSize,
           const QLocale& locale = QLocale());

} // namespace SearchRecordPdf
