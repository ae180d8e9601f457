/*
 * Exports chosen index rows as CSV, workbook or PDF in timed steps, so that the caller gets
 * control back between them. start() picks the kind; step() runs begin() once, then add() row by
 * row while time lasts, and finish() when no row is left. begin() and add() return false on a
 * failure, but finish() is polled and gives false while the file is still being completed on its
 * thread. step() returns false once the export has ended, well or not.
 */
#include "IndexExport.h"

#include "BatchOutput.h"
#include "ExportFiles.h"
#include "IndexValves.h"
#include "PaperSize.h"
#include "ValveCsv.h"
#include "WorkbookOutput.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>

using indexview::IndexValves;
using indexview::ValveCsv;

namespace {

// A file written beside its place and put there once complete.
class SavedExport : public IndexExport {
protected:
    SavedExport(const QString& path, const IndexValves& valves, std::vector<std::size_t> rows)
        : IndexExport(valves, std::move(rows))
        , m_file(path)
    {
    }
    bool open() { return m_file.open(m_error); }
    bool commit() { return m_file.commit(m_error); }
    bool failedWrite() { return m_file.failedWrite(m_error); }
    ExportFiles::SavedFile m_file;
};

class CsvExport final : public SavedExport {
public:
    CsvExport(const QString& path, const IndexValves& valves, std::vector<std::size_t> rows)
        : SavedExport(path, valves, std::move(rows))
    {
    }

private:
    bool begin() override
    {
        if (!open())
            return false;
        m_csv = std::make_unique<ValveCsv>(m_sink);
        return m_csv->begin() || failedWrite();
    }
    bool add(std::size_t valve) override { return m_csv->add(m_valves, valve) || failedWrite(); }
    bool finish() override
    {
        // Later steps come back here while the commit runs; m_flushed keeps a finished CSV from
        // being finished again.
        if (!m_flushed && !(m_flushed = m_csv->finish()))
            return failedWrite();
        return commit();
    }
    bool m_flushed = false;
    // Bound to the device of m_file, which as a base member is built before the sink and destroyed
    // after it.
    ExportFiles::DeviceSink m_sink{m_file.device()};
    std::unique_ptr<ValveCsv> m_csv;
};

class PdfExport final : public SavedExport {
public:
    PdfExport(const QString& path, const IndexValves& valves, std::vector<std::size_t> rows,
              const IndexReportPdf::Report& report)
        : SavedExport(path, valves, std::move(rows))
        , m_report(report)
    {
    }

private:
    bool begin() override
    {
        if (!open())
            return false;
        m_writer = std::make_unique<IndexReportPdf::Writer>(
            m_file.device(), m_report, QPageSize(PaperSize::forTerritory(QLocale().territory())));
        return true;
    }
    bool add(std::size_t) override
    {
        // The valve is not passed on: the writer has the report and is only told to write one more
        // row. A failure shows in the file's state.
        m_writer->writeRows(1);
        return !m_file.failed() || failedWrite();
    }
    bool finish() override
    {
        // The writer is finished and destroyed before the commit closes the device it writes to;
        // later calls find it null and go on to poll the commit.
        if (m_writer) {
            m_writer->finish();
            m_writer.reset();
            if (m_file.failed())
                return failedWrite();
        }
        return commit();
    }
    // Held by reference, so the report given to start() has to outlive the export.
    const IndexReportPdf::Report& m_report;
    std::unique_ptr<IndexReportPdf::Writer> m_writer; // before m_file goes
};

// The workbook orvane-select writes, with the same columns as its CSV. Its completion (the
// sheet compressed into the archive, the file synced to disk) runs on a thread of its own: it
// touches nothing but the writer's files, and it would hold the window for a long index.
class XlsxExport final : public IndexExport {
public:
    XlsxExport(const QString& path, const IndexValves& valves, std::vector<std::size_t> rows)
        : IndexExport(valves, std::move(rows))
        , m_output(QFile::encodeName(path).toStdString(), false)
        , m_completion(path)
    {
    }

private:
    bool begin() override { return m_output.begin() || failed(); }
    bool add(std::size_t valve) override
    {
        const instrumentindex::ValveResult result = m_valves.result(valve);
        return m_output.add({m_valves.line(valve), m_valves.tag(valve), &result}) || failed();
    }
    bool finish() override
    {
        bool written = false;
        if (!m_completion.ended([this] { return m_output.finish(); }, written))
            return false;
        // A failure ends the export too: its text goes into m_error and finish() still returns
        // true, since false would mean not ended yet.
        if (!written)
            failed();
        return true;
    }
    bool failed()
    {
        m_error = QString::fromStdString(m_output.errorText());
        return false;
    }
    instrumentindex::WorkbookOutput m_output;
    ExportFiles::Completion m_completion; // goes before the writer it completes
};

} // namespace

IndexExport::IndexExport(const IndexValves& valves, std::vector<std::size_t> rows)
    : m_valves(valves)
    , m_rows(std::move(rows))
{
}

IndexExport::~IndexExport() = default;

std::unique_ptr<IndexExport> IndexExport::start(Kind kind, const QString& path,
                                                const IndexValves& valves,
                                                std::vector<std::size_t> rows,
                                                const IndexReportPdf::Report& report)
{
    switch (kind) {
    case Kind::Csv:
        return std::unique_ptr<IndexExport>(new CsvExport(path, valves, std::move(rows)));
    case Kind::Xlsx:
        return std::unique_ptr<IndexExport>(new XlsxExport(path, valves, std::move(rows)));
    case Kind::Pdf:
        break;
    }
    return std::unique_ptr<IndexExport>(new PdfExport(path, valves, std::move(rows), report));
}

// With 50 of 200 rows added this gives 0.2375. It stays at 0.95 while finish() is polled and is 1
// once the export has ended, even by a failure.
double IndexExport::progress() const
{
    if (m_done)
        return 1;
    // The rows are most of the work; completing the file is the rest.
    return m_rows.empty() ? 0.95 : 0.95 * double(m_next) / double(m_rows.size());
}

bool IndexExport::step(int milliseconds)
{
    if (m_done)
        return false;
    QElapsedTimer clock;
    clock.start();
    bool fine = true;
    if (!m_begun) {
        m_begun = true;
        fine = begin();
    }
    // The clock is read between rows, so a step can overrun by one row; begin() has already used
    // part of the time.
    while (fine && m_next < m_rows.size() && clock.elapsed() < milliseconds)
        fine = add(m_rows[m_next++]);
    // If time ran out with rows left, m_done stays false. A false from finish() leaves it so too,
    // and the next step() goes straight back to finish().
    if (fine && m_next == m_rows.size())
        m_done = finish();
    else if (!fine)
        m_done = true;
    // Covers a begin() or add() that failed without leaving a text.
    if (m_done && m_error.isEmpty() && !fine)
        m_error = QStringLiteral("the export could not be written");
    return !m_done;
}
