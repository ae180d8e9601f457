// The planner on any valves: three bytes a valve give its set of configurations (17 bits; a
// set of none is a valve not planned). Every plan is valid: each valve on one of its
// configurations, no channel of a module used twice, each module in one configuration, the
// bill of materials and the totals the sum of the valves, modules numbered from 1 without
// gaps; and where the valves are few enough to try every assignment, it is the optimum by
// fewest modules, then models, then spare channels, then the ties (the sets in the order of
// their first valve, more valves on lower rows).
#include "Plan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

using instrumentindex::ConfigurationSet;
constexpr std::size_t Rows = selection::DriverTableRowCount;

void require(bool holds)
{
    if (!holds)
        std::abort();
}

struct Totals {
    std::uint64_t modules = 0, models = 0, spare = 0;
    auto operator<=>(const Totals&) const = default;
};

Totals totalsOf(const std::array<std::uint64_t, Rows>& valves)
{
    Totals totals;
    std::set<std::size_t> models;
    std::uint64_t channels = 0;
    for (std::size_t r = 0; r < Rows; ++r) {
        if (valves[r] == 0)
            continue;
        const instrumentindex::ModuleUse use = instrumentindex::moduleUse(r);
        const auto perSetUp = static_cast<std::uint64_t>(use.valves);
        totals.modules +=
            (valves[r] + perSetUp - 1) / perSetUp * static_cast<std::uint64_t>(use.modules);
        channels += valves[r] * static_cast<std::uint64_t>(use.channels);
        models.insert(instrumentindex::modelOf(r));
    }
    totals.models = models.size();
    totals.spare = 4 * totals.modules - channels;
    return totals;
}

// The sets' counts per row, in the order of the sets' first valve, for the ties: compared
// with more valves on lower rows first.
using GroupRows = std::vector<std::array<std::uint64_t, Rows>>;

bool tieBefore(const GroupRows& a, const GroupRows& b)
{
    for (std::size_t g = 0; g < a.size(); ++g)
        if (a[g] != b[g])
            return std::lexicographical_compare(b[g].begin(), b[g].end(), a[g].begin(), a[g].end());
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<ConfigurationSet> valves;
    for (std::size_t i = 0; i + 3 <= size && valves.size() < 128; i += 3)
        valves.push_back((ConfigurationSet{data[i]} | ConfigurationSet{data[i + 1]} << 8 |
                          ConfigurationSet{data[i + 2]} << 16) &
                         ((ConfigurationSet{1} << Rows) - 1));
    const instrumentindex::IndexPlan whole = instrumentindex::planValves(valves);
    const instrumentindex::Plan& plan = whole.plan;

    // Valid.
    std::map<std::pair<std::size_t, std::uint64_t>, std::pair<int, unsigned>> modules;
    std::array<std::uint64_t, Rows> perRow{};
    for (std::size_t v = 0; v < valves.size(); ++v) {
        const instrumentindex::Placement& p = whole.placements[v];
        if (valves[v] == 0) {
            require(p.row == -1);
            continue;
        }
        require(p.row >= 0 && (valves[v] >> p.row & 1));
        const auto row = static_cast<std::size_t>(p.row);
        ++perRow[row];
        const instrumentindex::ModuleUse use = instrumentindex::moduleUse(row);
        require(p.modules == use.modules && p.firstModule >= 1);
        require(use.modules > 1 ? p.channels == 4 : p.channels == use.channels);
        for (std::uint64_t m = p.firstModule;
             m < p.firstModule + static_cast<std::uint64_t>(p.modules); ++m) {
            auto [module, added] =
                modules.try_emplace({instrumentindex::modelOf(row), m}, p.row, 0u);
            require(module->second.first == p.row);
            for (int c = p.firstChannel; c < p.firstChannel + p.channels; ++c) {
                require(c >= 1 && c <= 4 && !(module->second.second >> c & 1));
                module->second.second |= 1u << c;
            }
        }
    }
    std::array<std::uint64_t, Rows> billed{};
    for (const instrumentindex::BillLine& line : plan.bom)
        for (std::size_t r = 0; r < Rows; ++r)
            billed[r] += line.configurations[r];
    std::array<std::uint64_t, Rows> counted{};
    std::map<std::size_t, std::uint64_t> highest;
    for (const auto& [key, module] : modules) {
        ++counted[static_cast<std::size_t>(module.first)];
        highest[key.first] = std::max(highest[key.first], key.second);
    }
    require(billed == counted);
    for (const auto& entry : highest) {
        const std::size_t model = entry.first;
        require(entry.second == static_cast<std::uint64_t>(std::count_if(
                                    modules.begin(), modules.end(),
                                    [&](const auto& m) { return m.first.first == model; })));
    }
    const Totals got = totalsOf(perRow);
    require(got.modules == plan.modules && got.models == plan.models &&
            got.spare == plan.spareChannels);

    // Optimal, where every assignment can be tried.
    double assignments = 1;
    for (ConfigurationSet set : valves)
        if (set != 0)
            assignments *= std::popcount(set);
    if (assignments > 20000)
        return 0;
    const auto groups = whole.input.groups();
    std::vector<std::size_t> groupOf(valves.size());
    for (std::size_t v = 0; v < valves.size(); ++v)
        groupOf[v] = *whole.input.groupOf(valves[v]);
    std::optional<std::pair<Totals, GroupRows>> best;
    GroupRows rows(groups.size());
    std::array<std::uint64_t, Rows> onRow{};
    const auto visit = [&](auto&& self, std::size_t v) -> void {
        if (v == valves.size()) {
            const Totals totals = totalsOf(onRow);
            if (!best || totals < best->first ||
                (totals == best->first && tieBefore(rows, best->second)))
                best = {totals, rows};
            return;
        }
        if (valves[v] == 0) {
            self(self, v + 1);
            return;
        }
        for (std::size_t r = 0; r < Rows; ++r)
            if (valves[v] >> r & 1) {
                ++onRow[r];
                ++rows[groupOf[v]][r];
                self(self, v + 1);
                --onRow[r];
                --rows[groupOf[v]][r];
            }
    };
    visit(visit, 0);
    require(best->first == got);
    GroupRows planned = plan.groupRows;
    require(planned == best->second);
    return 0;
}
