/*
 * Writes the plan of an index's valves to a CSV file, a workbook or a PDF in slices of time, so
 * that a caller can do other work between them. PlanExport::start() picks the writer, and the
 * caller then repeats step() until it returns false. The first step() runs begin(), later ones go
 * on passing valve numbers in rising order to add(), and finish() follows the last valve. The
 * three writers share m_error, which the base class fills with a general text when a failed
 * begin() or add() left it empty.
 */
#include "PlanExport.h"

#include "ExportFiles.h"
#include "PaperSize.h"
#include "PlanOutput.h"
#include "PlanWorkbook.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>

namespace {

// A file written beside its place and put there once complete.
class SavedPlan : public PlanExport {
public:
    SavedPlan(const QString& path, const indexview::ValvePlan& plan)
        : PlanExport(plan)
        , m_file(path)
    {
    }

protected:
    bool open() { return m_file.open(m_error); }
    bool commit() { return m_file.commit(m_error); }
    bool failedWrite() { return m_file.failedWrite(m_error); }
    ExportFiles::SavedFile m_file;
};

class PlanCsvExport final : public SavedPlan {
public:
    using SavedPlan::SavedPlan;

private:
    bool begin() override
    {
        if (!open())
            return false;
        m_output =
            instrumentindex::PlanOutput::create(instrumentindex::PlanOutput::Format::Csv, m_sink);
        return m_plan.writeBill(*m_output) || failedWrite();
    }
    bool add(std::size_t valve) override
    {
        return m_plan.writeValve(*m_output, valve) || failedWrite();
    }
    bool finish() override
    {
        // step() calls finish() again while it returns false, so m_flushed keeps an output already
        // completed from being completed a second time before commit().
        if (!m_flushed && !(m_flushed = m_output->finish()))
            return failedWrite();
        return commit();
    }
    bool m_flushed = false;
    ExportFiles::DeviceSink m_sink{m_file.device()};
    std::unique_ptr<instrumentindex::PlanOutput> m_output;
};

class PlanPdfExport final : public SavedPlan {
public:
    PlanPdfExport(const QString& path, const indexview::ValvePlan& plan,
                  const IndexReportPdf::Report& report)
        : SavedPlan(path, plan)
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
    // The valve number is not needed: the writer keeps its own place in the report, and one row
    // per call keeps it in step with m_next.
    bool add(std::size_t) override
    {
        m_writer->writeRows(1);
        return !m_file.failed() || failedWrite();
    }
    bool finish() override
    {
        // Resetting the writer lets a repeated call go straight to commit().
        if (m_writer) {
            m_writer->finish();
            m_writer.reset();
            if (m_file.failed())
                return failedWrite();
        }
        return commit();
    }
    // Held by reference, so the caller's report must outlive the export.
    const IndexReportPdf::Report& m_report;
    std::unique_ptr<IndexReportPdf::Writer> m_writer; // before m_file goes
};

// The workbook `orvane-select plan --format xlsx` writes. Its completion (the sheets compressed
// into the archive, the file put in place) runs on a thread of its own: it touches nothing but
// the writer's files, and it would hold the window for a long index.
class PlanXlsxExport final : public PlanExport {
public:
    PlanXlsxExport(const QString& path, const indexview::ValvePlan& plan)
        : PlanExport(plan)
        , m_output(QFile::encodeName(path).toStdString())
        , m_completion(path)
    {
    }

private:
    bool begin() override { return m_plan.writeBill(m_output) || failed(); }
    bool add(std::size_t valve) override { return m_plan.writeValve(m_output, valve) || failed(); }
    bool finish() override
    {
        bool written = false;
        // False means that the thread is still at work, and step() will ask again. m_output is
        // read here only after the thread has ended.
        if (!m_completion.ended([this] { return m_output.finish(); }, written))
            return false;
        // Called for the error text alone; finish() answers whether the work has ended, which is
        // true after a failure too.
        if (!written)
            failed();
        return true;
    }
    bool failed()
    {
        m_error = QString::fromStdString(m_output.errorText());
        if (m_error.isEmpty())
            m_error = QStringLiteral("the workbook could not be written");
        return false;
    }
    instrumentindex::PlanWorkbook m_output;
    ExportFiles::Completion m_completion; // goes before the writer it completes
};

} // namespace

PlanExport::PlanExport(const indexview::ValvePlan& plan)
    : m_plan(plan)
{
}

PlanExport::~PlanExport() = default;

std::unique_ptr<PlanExport> PlanExport::start(Kind kind, const QString& path,
                                              const indexview::ValvePlan& plan,
                                              const IndexReportPdf::Report& report)
{
    switch (kind) {
    case Kind::Csv:
        return std::make_unique<PlanCsvExport>(path, plan);
    case Kind::Xlsx:
        return std::make_unique<PlanXlsxExport>(path, plan);
    case Kind::Pdf:
        break;
    }
    return std::make_unique<PlanPdfExport>(path, plan, report);
}

double PlanExport::progress() const
{
    if (m_done)
        return 1;
    // With 50 of 200 valves taken this gives 0.95 * 50 / 200 = 0.2375. An empty plan skips the
    // division by zero.
    const std::size_t valves = m_plan.valveCount();
    // The valves are most of the work; completing the file is the rest.
    return valves == 0 ? 0.95 : 0.95 * double(m_next) / double(valves);
}

bool PlanExport::step(int milliseconds)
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
    // The time begin() took counts against the slice, and a budget of 0 adds no valve. The clock
    // is read between valves, so a slow one can overrun.
    while (fine && m_next < m_plan.valveCount() && clock.elapsed() < milliseconds)
        fine = add(m_next++);
    // A failure on the last valve also leaves m_next at the count, hence the test of fine. An
    // empty plan comes here straight after begin().
    if (fine && m_next == m_plan.valveCount())
        m_done = finish();
    else if (!fine)
        m_done = true;
    if (m_done && m_error.isEmpty() && !fine)
        m_error = QStringLiteral("the plan could not be written");
    return !m_done;
}
