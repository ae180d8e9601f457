/*
 * Writes the results workbook in two passes over the same valves: the first only widens the
 * columns, the second writes the rows. The widths are handed over when the sheet writer is
 * created, so measuring comes before start().
 */
#include "ResultsParts.h"

#include "ResultsSheet.h"

namespace instrumentindex {

ResultsPartsWriter::ResultsPartsWriter(PartSink& sink, bool explain)
    : m_sink(sink)
    , m_explain(explain)
    , m_widths(resultsHeader(explain))
{
}

ResultsPartsWriter::~ResultsPartsWriter() = default;

void ResultsPartsWriter::measure(const ValveRow& row)
{
    m_widths.measure(ResultsRow(row, m_explain).cells());
}

std::optional<std::string> ResultsPartsWriter::start()
{
    auto created =
        SheetPartsWriter::create(m_sink, ResultsSheetName, resultsHeader(m_explain), m_widths);
    if (auto* problem = std::get_if<std::string>(&created))
        return *problem;
    m_writer = std::move(std::get<std::unique_ptr<SheetPartsWriter>>(created));
    return std::nullopt;
}

bool ResultsPartsWriter::add(const ValveRow& row)
{
    // The first failure sticks: m_written stays false and later rows no longer reach the writer. A
    // call before start() gives false too, as m_writer is still null.
    return m_written =
               m_written && m_writer && m_writer->addRow(ResultsRow(row, m_explain).cells());
}

std::optional<std::string> ResultsPartsWriter::finish()
{
    if (!m_writer)
        return std::string("the workbook was never started");
    // After a failed row the writer is not finished, only asked for its error.
    if (!m_written || !m_writer->finish())
        return m_writer->error();
    return std::nullopt;
}

std::optional<std::string> writeResultsParts(PartSink& sink, bool explain, const EachValve& each)
{
    ResultsPartsWriter writer(sink, explain);
    each([&](const ValveRow& row) {
        writer.measure(row);
        return true;
    });
    if (auto problem = writer.start())
        return problem;
    each([&](const ValveRow& row) { return writer.add(row); });
    return writer.finish();
}

} // namespace instrumentindex
