#pragma once

#include "IndexReportPdf.h"
#include "ValvePlan.h"

#include <QString>

#include <memory>

// Writes a cabinet plan to a file a user keeps, a slice of valves at a time, so that the window
// answers while a long plan is written: the command line's CSV byte for byte, its workbook of
// two sheets, or a PDF report. The file is put in place only once complete: an export that
// fails or is cancelled (destroyed before it is done) leaves no file.
class PlanExport {
public:
    enum class Kind { Csv, Xlsx, Pdf };

    // `report` tells the PDF report what to hold, and outlives the export.
    [[nodiscard]] static std::unique_ptr<PlanExport> start(Kind kind, const QString& path,
                                                           const indexview::ValvePlan& plan,
                                                           const IndexReportPdf::Report& report);
    virtual ~PlanExport();
    PlanExport(const PlanExport&) = delete;
    PlanExport& operator=(const PlanExport&) = delete;

    // Writes on for about `milliseconds`; false once the export is done, written or failed.
    bool step(int milliseconds);
    [[nodiscard]] bool done() const { return m_done; }
    [[nodiscard]] bool succeeded() const { return m_done && m_error.isEmpty(); }
    [[nodiscard]] const QString& error() const { return m_error; }
    [[nodiscard]] double progress() const; // from 0 to 1

protected:
    explicit PlanExport(const indexview::ValvePlan& plan);

    virtual bool begin() = 0;                // the bill; false on a failure (m_error says why)
    virtual bool add(std::size_t valve) = 0; // the next valve, in index order
    virtual bool finish() = 0;               // completes the file and puts it in place

    const indexview::ValvePlan& m_plan;
    QString m_error;

private:
    std::size_t m_next = 0;
    bool m_begun = false;
    bool m_done = false;
};
