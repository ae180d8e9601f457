#pragma once

#include "DriverTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The cabinet plan of an index: one configuration for each valve that may be planned, the
// modules to order, and each valve's module and channels.
//
// The rule of a plan. Each configuration of the driver table sets up `Units` modules of its
// model; its `Channels` say how many valves one set-up serves: "4 separate channels" (1) serves
// 4 valves, a channel each; "2 + 2 channels in parallel" (2) serves 2 valves, channels 1-2 and
// 3-4; "3 channels in parallel" and "4 channels in parallel" (3, 4) serve one valve (with 3,
// channel 4 stays spare); a configuration of 2 or 3 units gives one valve that many modules
// whole (their other channels stay spare). A module is set up in one configuration only. Only
// a valve that may be planned (suitable, or its suitable pinned configuration) is planned, on
// one of its configurations. The plan is the one with the fewest modules; among those, the
// fewest different models; among those, the fewest spare channels; then each valve on the
// lowest table row the ties allow (valves with the same configurations taken together, in the
// order of the first of them); valves in index order take the modules and channels in order.
namespace instrumentindex {

// A set of the table's configurations: bit r for DriverTable row r (as ValveResult::rows).
using ConfigurationSet = std::uint32_t;

// What one configuration makes of modules, from its Channels and Units: a set-up of
// `modules` modules of its model serves `valves` valves, each on `channels` channels.
struct ModuleUse {
    int valves;   // 4, 2 or 1
    int modules;  // 1, 2 or 3
    int channels; // the outputs joined for one valve; the set-up's others stay spare
};
[[nodiscard]] ModuleUse moduleUse(std::size_t row);

// The models of the table in its order ("KV506C", "KV528C", "KV537C"), and a row's among them.
[[nodiscard]] std::span<const std::string_view> planModels();
[[nodiscard]] std::size_t modelOf(std::size_t row);

// The valves of an index as the planner takes them, in index order, each with the
// configurations it may be planned on (its suitable ones, or its pinned one alone), or none
// (0) when it is not planned. Valves with the same configurations are counted together.
class PlanInput {
public:
    struct Group {
        ConfigurationSet rows;
        std::uint64_t count;
    };

    void add(ConfigurationSet rows);
    [[nodiscard]] std::uint64_t valves() const { return m_valves; }
    [[nodiscard]] std::uint64_t planned() const;
    // The sets of configurations, each with its count, in the order of their first valve.
    [[nodiscard]] std::span<const Group> groups() const { return m_groups; }
    // A set's place among groups(), or nothing.
    [[nodiscard]] std::optional<std::size_t> groupOf(ConfigurationSet rows) const;

private:
    std::uint64_t m_valves = 0;
    std::vector<Group> m_groups;
    std::vector<std::uint32_t> m_slots; // an open-addressed index of m_groups by their rows
};

// One model's line of the bill of materials.
struct BillLine {
    std::size_t model = 0; // among planModels()
    std::uint64_t modules = 0;
    // The modules set up in each configuration, by DriverTable row (0: not used).
    std::array<std::uint64_t, selection::DriverTableRowCount> configurations{};
};

struct Plan {
    std::uint64_t modules = 0;
    std::uint64_t models = 0;
    std::uint64_t spareChannels = 0;
    std::uint64_t plannedValves = 0;
    std::vector<BillLine> bom; // the models used, in table order
    // How many valves of each group (PlanInput::groups' order) go on each row.
    std::vector<std::array<std::uint64_t, selection::DriverTableRowCount>> groupRows;
};

// The optimum, by the rule above (exact: see Plan.cpp for the method).
[[nodiscard]] Plan makePlan(const PlanInput& input);

// Where one valve goes.
struct Placement {
    int row = -1;                  // DriverTable row; -1: not planned
    std::uint64_t firstModule = 0; // its model's module number, from 1
    int modules = 0;               // how many: firstModule, firstModule + 1, ...
    int firstChannel = 0;          // 1-4, on each of its modules
    int channels = 0;              // firstChannel, firstChannel + 1, ...
};

// Gives the valves their places when they are handed again in index order with the same sets:
// a group's valves take its rows lowest first; each valve the next free channels of its
// configuration's open module, or the next module of its model.
class Placer {
public:
    Placer(const PlanInput& input, const Plan& plan);
    // Nothing when the valves handed are not those planned (the index changed between).
    [[nodiscard]] std::optional<Placement> place(ConfigurationSet rows);
    // Every valve planned has been placed.
    [[nodiscard]] bool complete() const;

private:
    const PlanInput& m_input;
    std::vector<std::array<std::uint64_t, selection::DriverTableRowCount>> m_left;
    std::array<std::uint64_t, 3> m_modulesUsed{}; // per model
    std::array<std::uint64_t, selection::DriverTableRowCount> m_openModule{};
    std::array<int, selection::DriverTableRowCount> m_openValves{}; // valves on it so far
};

// A whole index kept in memory (a window's, a page's): its plan and every valve's place.
struct IndexPlan {
    PlanInput input;
    Plan plan;
    std::vector<Placement> placements; // one per valve, in index order
};
[[nodiscard]] IndexPlan planValves(std::span<const ConfigurationSet> valves);

} // namespace instrumentindex
