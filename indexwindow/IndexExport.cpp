#include "IndexExport.h"

#include "BatchOutput.h"
#include "IndexValves.h"
#include "PaperSize.h"
#include "ValveCsv.h"
#include "WorkbookOutput.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QThread>

#include <atomic>
#include <cerrno>

using indexview::IndexValves;
using indexview::ValveCsv;

namespace {

// The command line's outputs write to a device through this.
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
class SavedExport : public IndexExport {
protected:
    SavedExport(const QString& path, const IndexValves& valves, std::vector<std::size_t> rows)
        : IndexExport(valves, std::move(rows))
        , m_file(path)
    {
    }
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
        m_file.cancelWriting();
        return false;
    }
    QSaveFile m_file; // unless committed, its destruction removes what was written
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
        if (!m_csv->finish())
            return failedWrite();
        commit();
        return true;
    }
    DeviceSink m_sink{m_file};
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

// The workbook orvane-select writes, with the same columns as its CSV. Its completion (the
// sheet compressed into the archive, the file synced to disk) runs on a thread of its own: it
// touches nothing but the writer's files, and it would hold the window for a long index.
class XlsxExport final : public IndexExport {
public:
    XlsxExport(const QString& path, const IndexValves& valves, std::vector<std::size_t> rows)
        : IndexExport(valves, std::move(rows))
        , m_output(QFile::encodeName(path).toStdString(), false)
        , m_path(path)
    {
    }
    ~XlsxExport() override
    {
        if (m_finishing) {
            m_finishing->wait(); // the file is then in place: a cancel this late removes it
            if (m_finished && m_written)
                QFile::remove(m_path);
        }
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
        return false;
    }
    instrumentindex::WorkbookOutput m_output;
    QString m_path;
    std::unique_ptr<QThread> m_finishing;
    std::atomic<bool> m_finished = false;
    bool m_written = false;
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
    while (fine && m_next < m_rows.size() && clock.elapsed() < milliseconds)
        fine = add(m_rows[m_next++]);
    if (fine && m_next == m_rows.size())
        m_done = finish();
    else if (!fine)
        m_done = true;
    if (m_done && m_error.isEmpty() && !fine)
        m_error = QStringLiteral("the export could not be written");
    return !m_done;
}
