/*
 * Turns one valve's result into the cells of a sheet row. The header's length also sets the number
 * of cells, so the two agree with or without the explanation.
 */
#include "ResultsSheet.h"

#include "Explanation.h"

namespace instrumentindex {

namespace {

constexpr std::array<std::string_view, 6> Header = {
    "line", "tag", "outcome", "message", "configurations", "explanation"};

} // namespace

std::span<const std::string_view> resultsHeader(bool explain)
{
    return std::span(Header.data(), explain ? 6 : 5);
}

ResultsRow::ResultsRow(const ValveRow& row, bool explain)
    : m_count(resultsHeader(explain).size())
{
    const ValveResult& result = *row.result;
    for (std::size_t r : result.rowList())
        m_configurations += (m_configurations.empty() ? "" : " ") + configurationName(r);
    // A result that cannot be explained keeps its sixth cell, with an empty text.
    if (explain && result.explainable)
        for (std::size_t r = 0; r < selection::DriverTable.size(); ++r)
            m_explanation += (r > 0 ? "; " : "") + configurationName(r) + ": " +
                             explainRow(r, result.values, result.gasGroup);
    // Filled last: two cells are views into the member strings, which must not change from here
    // on, and the tag's cell views the caller's text.
    m_cells = {static_cast<double>(row.line),      row.tag,
               outcomeName(result.outcome),        result.message(),
               std::string_view(m_configurations), std::string_view(m_explanation)};
}

std::span<const CellValue> ResultsRow::cells() const
{
    return std::span(m_cells.data(), m_count);
}

} // namespace instrumentindex
