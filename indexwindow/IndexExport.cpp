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
#include <functional>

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

// Work that may take its time at the end of an export (compressing, syncing to disk) runs on a
// thread of its own, so that the window goes on answering; it touches nothing the window
// uses. An export that goes (cancelled) before the work has ended removes the file it put in
// place.
class Completion {
public:
    explicit Completion(QString path)
        : m_path(std::move(path))
    {
    }
    ~Completion()
    {
        if (m_thread) {
            m_thread->wait();
            if (m_result)
                QFile::remove(m_path);
        }
    }
    Completion(const Completion&) = delete;
    Completion& operator=(const Completion&) = delete;

    // Starts `work` the first time; true once it has ended, with its result in `done`.
    bool ended(const std::function<bool()>& work, bool& done)
    {
        if (!m_thread) {
            m_thread.reset(QThread::create([this, work] {
                m_result = work();
                m_ended = true;
            }));
            m_thread->start();
        }
        if (!m_ended)
            return false;
        m_thread->wait();
        m_thread.reset();
        done = m_result;
        return true;
    }

private:
    QString m_path;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_ended = false;
    bool m_result = false;
};

// A file written beside its place and put there once complete.
class SavedExport : public IndexExport {
protected:
    SavedExport(const QString& path, const IndexValves& valves, std::vector<std::size_t> rows)
        : IndexExport(valves, std::move(rows))
        , m_file(path)
        , m_completion(path)
    {
    }
    bool open()
    {
        if (m_file.open(QIODevice::WriteOnly))
            return true;
        m_error = m_file.errorString();
        return false;
    }
    // Puts the file in place (the bytes synced to disk first); false while that goes on.
    bool commit()
    {
        bool committed = false;
        if (!m_completion.ended([this] { return m_file.commit(); }, committed))
            return false;
        if (!committed)
            m_error = m_file.errorString();
        return true;
    }
    bool failedWrite()
    {
        m_error = m_file.errorString();
        m_file.cancelWriting();
        return false;
    }
    QSaveFile m_file;        // unless committed, its destruction removes what was written
    Completion m_completion; // goes before the file it commits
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
        if (!m_flushed && !(m_flushed = m_csv->finish()))
            return failedWrite();
        return commit();
    }
    bool m_flushed = false;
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
        if (m_writer) {
            m_writer->finish();
            m_writer.reset();
            if (m_file.error() != QFileDevice::NoError)
                return failedWrite();
        }
        return commit();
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
    Completion m_completion; // goes before the writer it completes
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
