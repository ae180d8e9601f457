/*
 * Measures the plan's two sheets on a first pass and writes them on a second, through the same
 * begin, add and finish calls. finish() of the first pass switches m_measured, and from then on
 * the calls go to the sheet writer.
 */
#include "PlanParts.h"

#include "PlanSheet.h"

namespace instrumentindex {

PlanPartsWriter::PlanPartsWriter(PartSink& sink)
    : m_sink(sink)
    , m_billWidths(billHeader())
    , m_valveWidths(planValvesHeader())
{
}

PlanPartsWriter::~PlanPartsWriter() = default;

bool PlanPartsWriter::failed()
{
    // The error is read before the writer is destroyed, and an earlier one is kept. Returning
    // false lets callers write `addRow(...) || failed()`.
    if (m_writer && m_error.empty())
        m_error = m_writer->error();
    m_writer.reset();
    return false;
}

bool PlanPartsWriter::begin(const Plan& plan, bool gasGroupsChecked)
{
    if (!m_measured) {
        for (const BillLine& line : plan.bom)
            m_billWidths.measure(BillRow(line).cells());
        // The total's words are measured with the lines, as they share the configurations column.
        m_billWidths.measure(BillRow(plan, gasGroupsChecked).cells());
        return true;
    }
    auto created = SheetPartsWriter::create(m_sink, BillSheetName, billHeader(), m_billWidths, 2);
    if (auto* problem = std::get_if<std::string>(&created)) {
        m_error = *problem;
        return false;
    }
    m_writer = std::move(std::get<std::unique_ptr<SheetPartsWriter>>(created));
    for (const BillLine& line : plan.bom)
        if (!m_writer->addRow(BillRow(line).cells()))
            return failed();
    if (!m_writer->addRow(BillRow(plan, gasGroupsChecked).cells()) ||
        !m_writer->addSheet(ValvesSheetName, planValvesHeader(), m_valveWidths))
        return failed();
    return true;
}

bool PlanPartsWriter::add(const ValveRow& row, const PlanChoice& choice, const Placement& placement)
{
    if (!m_measured) {
        m_valveWidths.measure(PlanValveRow(row, choice, placement).cells());
        return true;
    }
    // No writer means begin() failed or a row did; m_error already holds the reason.
    if (!m_writer)
        return false;
    return m_writer->addRow(PlanValveRow(row, choice, placement).cells()) || failed();
}

bool PlanPartsWriter::finish()
{
    if (!m_measured) {
        m_measured = true;
        return true;
    }
    if (!m_writer)
        return false;
    const bool finished = m_writer->finish() || failed();
    // Does nothing after failed(), which has already dropped the writer.
    m_writer.reset();
    return finished;
}

} // namespace instrumentindex
