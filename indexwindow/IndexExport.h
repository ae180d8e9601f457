#pragma once

#include "IndexReportPdf.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

namespace indexview {
class IndexValves;
}

// Writes judged valves of an index to a file a user keeps, a slice at a time, so that the
// window answers while a long export is written: the command line's CSV byte for byte, its
// workbook, or a PDF report. A file is put in place only once complete: an export that fails or
// is cancelled (the run destroyed before it is done) leaves no file.
class IndexExport {
public:
    enum class Kind { Csv, Xlsx, Pdf };

    // The valves `rows` names (the window's shown order) to `path`; `report` tells the PDF
    // report what to hold, and outlives the export.
    [[nodiscard]] static std::unique_ptr<IndexExport> start(Kind kind, const QString& path,
                                                            const indexview::IndexValves& valves,
                                                            std::vector<std::size_t> rows,
                                                            const IndexReportPdf::Report& report);
    virtual ~IndexExport();
    IndexExport(const IndexExport&) = delete;
    IndexExport& operator=(const IndexExport&) = delete;

    // Writes on for about `milliseconds`; false once the export is done, written or failed.
    bool step(int milliseconds);
    [[nodiscard]] bool done() const { return m_done; }
    [[nodiscard]] bool succeeded() const { return m_done && m_error.isEmpty(); }
    [[nodiscard]] const QString& error() const { return m_error; } // why it failed
    [[nodiscard]] double progress() const;
    // Every row is written: what is left is completing the file.
    [[nodiscard]] bool rowsWritten() const
    {
        return m_begun && m_next == m_rows.size();
    } // from 0 to 1

protected:
    IndexExport(const indexview::IndexValves& valves, std::vector<std::size_t> rows);

    virtual bool begin() = 0;
    // Writes the valve of the next row; false on a failure (m_error says why).
    virtual bool add(std::size_t valve) = 0;
    // Completes the file and puts it in place; returns false while it goes on (it may take
    // its time away from the window) and sets m_error on a failure.
    virtual bool finish() = 0;

    const indexview::IndexValves& m_valves;
    QString m_error;

private:
    std::vector<std::size_t> m_rows;
    std::size_t m_next = 0;
    bool m_begun = false;
    bool m_done = false;
};
