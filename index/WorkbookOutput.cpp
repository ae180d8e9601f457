/*
 * Writes the valves' results to a workbook of one sheet, a header and then a row for each valve
 * added. begin makes the writer and must come before add; finish completes the file. The first
 * error is kept in m_error, and add and finish then return false.
 */
#include "WorkbookOutput.h"

#include "Explanation.h"

#include <array>

namespace instrumentindex {

WorkbookOutput::WorkbookOutput(std::string path, bool explain)
    : m_path(std::move(path))
    , m_explain(explain)
{
}

bool WorkbookOutput::begin()
{
    // "explanation" stands last here and in add's cells, so that a span of the first five leaves
    // it out of both.
    static constexpr std::array<std::string_view, 6> Header = {
        "line", "tag", "outcome", "message", "configurations", "explanation"};
    auto created =
        WorkbookWriter::create(m_path, "Results", std::span(Header.data(), m_explain ? 6 : 5));
    if (auto* problem = std::get_if<std::string>(&created)) {
        m_error = *problem;
        return false;
    }
    m_writer = std::move(std::get<std::unique_ptr<WorkbookWriter>>(created));
    return true;
}

bool WorkbookOutput::add(const ValveRow& row)
{
    if (!m_error.empty())
        return false;
    const ValveResult& result = *row.result;
    std::string configurations;
    for (std::size_t r : result.rowList())
        configurations += (configurations.empty() ? "" : " ") + configurationName(r);
    std::string explanation;
    if (m_explain && result.explainable)
        for (std::size_t r = 0; r < selection::DriverTable.size(); ++r)
            explanation +=
                (r > 0 ? "; " : "") + configurationName(r) + ": " + explainRow(r, result.values);
    // The last two cells are views of the local strings above, which must live until addRow
    // returns.
    const std::array<CellValue, 6> cells = {
        static_cast<double>(row.line),    row.tag,
        outcomeName(result.outcome),      result.message(),
        std::string_view(configurations), std::string_view(explanation)};
    if (!m_writer->addRow(std::span(cells.data(), m_explain ? 6 : 5))) {
        m_error = m_writer->error();
        return false;
    }
    return true;
}

bool WorkbookOutput::finish()
{
    // There is no writer when begin failed or was not called.
    if (!m_error.empty() || !m_writer)
        return false;
    if (!m_writer->finish()) {
        m_error = m_writer->error();
        return false;
    }
    return true;
}

} // namespace instrumentindex
