/*
 * Plans all valves once, in the constructor, and afterwards formats that plan as rows of text or
 * sends it to an output. Placements are matched to valves by position, so the referenced
 * IndexValves must keep its order and size. Each valve's result and plan choice are worked out
 * afresh when asked for, while the bill and placements come from the stored plan.
 */
#include "ValvePlan.h"

#include "PlanChoice.h"
#include "PlanSheet.h"

#include <variant>

namespace indexview {

namespace {

using namespace instrumentindex;

// A cell as the command line's CSV writes it: numbers are whole (lines, module counts).
std::string cellText(const CellValue& cell)
{
    // The cast makes 12.0 read "12" where std::to_string of a double would give "12.000000"; the
    // number must not be negative.
    if (const double* number = std::get_if<double>(&cell))
        return std::to_string(static_cast<std::uint64_t>(*number));
    if (const std::string_view* text = std::get_if<std::string_view>(&cell))
        return std::string(*text);
    return {};
}

template <typename Cells> std::vector<std::string> texts(const Cells& cells)
{
    std::vector<std::string> row;
    row.reserve(cells.size());
    for (const CellValue& cell : cells)
        row.push_back(cellText(cell));
    return row;
}

// One set per valve, at the valve's own position, which is what lets placement() look up by the
// same number.
std::vector<ConfigurationSet> planSets(const IndexValves& valves)
{
    std::vector<ConfigurationSet> sets(valves.size());
    for (std::size_t v = 0; v < valves.size(); ++v)
        sets[v] = planChoice(valves.result(v)).rows;
    return sets;
}

} // namespace

ValvePlan::ValvePlan(const IndexValves& valves, bool gasGroupsChecked)
    : m_valves(valves)
    , m_gasGroupsChecked(gasGroupsChecked)
    , m_whole(planValves(planSets(valves)))
{
}

std::span<const std::string_view> ValvePlan::billHeader()
{
    return instrumentindex::billHeader();
}

std::span<const std::string_view> ValvePlan::valvesHeader()
{
    return planValvesHeader();
}

std::vector<std::string> ValvePlan::billRow(std::size_t row) const
{
    const Plan& plan = m_whole.plan;
    // With two models in the bill, rows 0 and 1 are the models and row 2 is the total.
    if (row < plan.bom.size())
        return texts(BillRow(plan.bom[row]).cells());
    return texts(BillRow(plan, m_gasGroupsChecked).cells());
}

std::vector<std::string> ValvePlan::valveRow(std::size_t valve) const
{
    // Kept in a named local because `row` holds its address until the cells have been turned into
    // strings.
    const ValveResult result = m_valves.result(valve);
    const PlanChoice choice = planChoice(result);
    const ValveRow row{m_valves.line(valve), m_valves.tag(valve), &result};
    return texts(PlanValveRow(row, choice, placement(valve)).cells());
}

Outcome ValvePlan::outcome(std::size_t valve) const
{
    return planChoice(m_valves.result(valve)).outcome;
}

bool ValvePlan::writeBill(PlanOutput& output) const
{
    return output.begin(m_whole.plan, m_gasGroupsChecked);
}

bool ValvePlan::writeValve(PlanOutput& output, std::size_t valve) const
{
    const ValveResult result = m_valves.result(valve);
    return output.add({m_valves.line(valve), m_valves.tag(valve), &result}, planChoice(result),
                      placement(valve));
}

// Stops at the first failed write, leaving the output unfinished.
bool ValvePlan::write(PlanOutput& output) const
{
    bool written = writeBill(output);
    for (std::size_t v = 0; written && v < m_valves.size(); ++v)
        written = writeValve(output, v);
    return written && output.finish();
}

bool ValvePlan::writeCsv(ByteSink& sink) const
{
    const auto csv = PlanOutput::create(PlanOutput::Format::Csv, sink);
    return write(*csv);
}

} // namespace indexview
