/*
 * Passes result rows on to a WorkbookWriter under the results sheet's header. add() needs the
 * writer that begin() makes. An error kept in m_error makes later add() and finish() calls return
 * false.
 */
#include "WorkbookOutput.h"

#include "ResultsSheet.h"

namespace instrumentindex {

WorkbookOutput::WorkbookOutput(std::string path, bool explain)
    : m_path(std::move(path))
    , m_explain(explain)
{
}

bool WorkbookOutput::begin()
{
    auto created = WorkbookWriter::create(m_path, ResultsSheetName, resultsHeader(m_explain));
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
    const ResultsRow cells(row, m_explain);
    if (!m_writer->addRow(cells.cells())) {
        m_error = m_writer->error();
        return false;
    }
    return true;
}

bool WorkbookOutput::finish()
{
    // Without a begin() there is no writer to finish, and the result is false with no error text.
    if (!m_error.empty() || !m_writer)
        return false;
    if (!m_writer->finish()) {
        m_error = m_writer->error();
        return false;
    }
    return true;
}

} // namespace instrumentindex
