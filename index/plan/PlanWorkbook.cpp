/*
 * Writes the plan to a workbook file in one pass: the bill and its total on the first sheet, then
 * the valves on a second. The writer exists only between a successful begin() and finish() or the
 * first failure.
 */
#include "PlanWorkbook.h"

#include "PlanSheet.h"

namespace instrumentindex {

PlanWorkbook::PlanWorkbook(std::string path)
    : m_path(std::move(path))
{
}

bool PlanWorkbook::failed()
{
    // Read before the reset below, which destroys the writer that holds the error.
    if (m_writer && m_error.empty())
        m_error = m_writer->error();
    m_writer.reset(); // no file is left
    return false;
}

bool PlanWorkbook::begin(const Plan& plan, bool gasGroupsChecked)
{
    auto created = WorkbookWriter::create(m_path, BillSheetName, billHeader());
    if (auto* problem = std::get_if<std::string>(&created)) {
        m_error = *problem;
        return false;
    }
    m_writer = std::move(std::get<std::unique_ptr<WorkbookWriter>>(created));
    for (const BillLine& line : plan.bom)
        if (!m_writer->addRow(BillRow(line).cells()))
            return failed();
    if (!m_writer->addRow(BillRow(plan, gasGroupsChecked).cells()) ||
        !m_writer->addSheet(ValvesSheetName, planValvesHeader()))
        return failed();
    return true;
}

bool PlanWorkbook::add(const ValveRow& row, const PlanChoice& choice, const Placement& placement)
{
    // After a failure further valves are refused and the first error stays.
    if (!m_writer)
        return false;
    return m_writer->addRow(PlanValveRow(row, choice, placement).cells()) || failed();
}

bool PlanWorkbook::finish()
{
    if (!m_writer)
        return false;
    const bool finished = m_writer->finish() || failed();
    m_writer.reset();
    return finished;
}

} // namespace instrumentindex
