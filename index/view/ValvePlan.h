#pragma once

#include "IndexValves.h"
#include "Plan.h"
#include "PlanOutput.h"
#include "Streams.h"

#include <cstddef>
#include <string>
#include <vector>

namespace indexview {

// The cabinet plan of the valves a window or a page holds, as the command line plans them
// (`orvane-select plan`): the bill of materials with its total, and every valve of the index in
// its order with its outcome, message, configuration, modules and channels. The cells are the
// command line's CSV cells, so that what a face shows is what it exports.
class ValvePlan {
public:
    // Plans `valves`, which must stay as they are while the plan is used; `gasGroupsChecked`:
    // the index gives each valve's gas group.
    ValvePlan(const IndexValves& valves, bool gasGroupsChecked);

    [[nodiscard]] const instrumentindex::Plan& plan() const { return m_whole.plan; }
    [[nodiscard]] bool gasGroupsChecked() const { return m_gasGroupsChecked; }

    // The bill: one row per model used, then the total ("total", the modules, "2 models, 3
    // spare channels", and where the index gives no gas groups, that they were not checked).
    [[nodiscard]] static std::span<const std::string_view> billHeader();
    [[nodiscard]] std::size_t billRowCount() const { return m_whole.plan.bom.size() + 1; }
    [[nodiscard]] std::vector<std::string> billRow(std::size_t row) const;

    // The valves, in index order.
    [[nodiscard]] static std::span<const std::string_view> valvesHeader();
    static constexpr std::size_t ValveColumnCount = 7;
    [[nodiscard]] std::size_t valveCount() const { return m_valves.size(); }
    [[nodiscard]] std::vector<std::string> valveRow(std::size_t valve) const;
    // The outcome the plan lists a valve with: its own, or a bad value where its pin cannot
    // stand.
    [[nodiscard]] instrumentindex::Outcome outcome(std::size_t valve) const;
    [[nodiscard]] const instrumentindex::Placement& placement(std::size_t valve) const
    {
        return m_whole.placements[valve];
    }
    [[nodiscard]] bool planned(std::size_t valve) const { return placement(valve).row >= 0; }

    // Writes the plan into `output`: begun with its bill, then each valve in index order (an
    // export may take them a few at a time), then finished. Each is false once a write failed
    // (the output says why).
    [[nodiscard]] bool writeBill(instrumentindex::PlanOutput& output) const;
    [[nodiscard]] bool writeValve(instrumentindex::PlanOutput& output, std::size_t valve) const;
    // The whole plan at once.
    [[nodiscard]] bool write(instrumentindex::PlanOutput& output) const;
    // The same, as the command line's CSV, byte for byte.
    [[nodiscard]] bool writeCsv(instrumentindex::ByteSink& sink) const;

private:
    const IndexValves& m_valves;
    bool m_gasGroupsChecked;
    instrumentindex::IndexPlan m_whole;
};

} // namespace indexview
