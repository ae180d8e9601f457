#include "PlanExport.h"

#include "PaperSize.h"
#include "PlanOutput.h"
#include "PlanWorkbook.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QThread>

#include <atomic>
#include <cerrno>

namespace {

// The plan's text output writes to the file through this.
class DeviceSink final : public instrumentindex::ByteSink {
public:
    explicit DeviceSink(QIODevice& device)
        : m_device(device)
    {
    }

private:
    int writeAll(std::string_view bytes) override
    {
        const auto size = static_cast<qint64>(bytes.size());
        return m_device.write(bytes.data(), size) == size ? 0 : EIO;
    }
    QIODevice& m_device;
};

// A file written beside its place and put there once complete.
class SavedPlan : public PlanExport {
public:
    SavedPlan(const QString& path, const indexview::ValvePlan& plan)
        : PlanExport(plan)
        , m_file(path)
    {
    }

protected:
    bool open()
    {
        if (m_file.open(QIODevice::WriteOnly))
            return true;
        m_error = m_file.errorString();
        return false;
    }
    bool commit()
    {
        if (m_file.commit())
            return true;
        m_error = m_file.errorString();
        return false;
    }
    bool failedWrite()
    {
        m_error = m_file.errorString();
        if (m_error.isEmpty())
            m_error = QStringLiteral("the file could not be written");
        m_file.cancelWriting();
        return false;
    }
    QSaveFile m_file; // unless committed, its destruction removes what was written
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
        if (!m_output->finish())
            return failedWrite();
        commit();
        return true;
    }
    DeviceSink m_sink{m_file};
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
            m_file, m_report, QPageSize(PaperSize::forTerritory(QLocale().territory())));
        return true;
    }
    bool add(std::size_t) override
    {
        m_writer->writeRows(1);
        return m_file.error() == QFileDevice::NoError || failedWrite();
    }
    bool finish() override
    {
        m_writer->finish();
        m_writer.reset();
        if (m_file.error() != QFileDevice::NoError)
            return failedWrite();
        commit();
        return true;
    }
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
        , m_path(path)
    {
    }
    ~PlanXlsxExport() override
    {
        if (m_finishing) {
            m_finishing->wait(); // the file is then in place: a cancel this late removes it
            if (m_written)
                QFile::remove(m_path);
        }
    }

private:
    bool begin() override { return m_plan.writeBill(m_output) || failed(); }
    bool add(std::size_t valve) override { return m_plan.writeValve(m_output, valve) || failed(); }
    bool finish() override
    {
        if (!m_finishing) {
            m_finishing.reset(QThread::create([this] {
                m_written = m_output.finish();
                m_finished = true;
            }));
            m_finishing->start();
        }
        if (!m_finished)
            return false;
        m_finishing->wait();
        m_finishing.reset();
        if (!m_written)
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
    QString m_path;
    std::unique_ptr<QThread> m_finishing;
    std::atomic<bool> m_finished = false;
    std::atomic<bool> m_written = false;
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
    while (fine && m_next < m_plan.valveCount() && clock.elapsed() < milliseconds)
        fine = add(m_next++);
    if (fine && m_next == m_plan.valveCount())
        m_done = finish();
    else if (!fine)
        m_done = true;
    if (m_done && m_error.isEmpty() && !fine)
        m_error = QStringLiteral("the plan could not be written");
    return !m_done;
}
