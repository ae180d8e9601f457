#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace selection {

// One usable configuration of a solenoid-driver module: its outputs used one by one, or
// joined in parallel within one module or across several.
struct TTableEntry {
    std::string_view Model;       // catalogue model code, e.g. "KV506C"
    std::int32_t Channels;        // outputs joined in parallel; 1 = used separately
    std::int32_t Resistance;      // equivalent output resistance, ohm
    double MaxCurrent;            // maximum output current, mA
    std::int32_t MaxPower;        // maximum output power, mW
    std::string_view GasGroup;    // gas groups, as shown to the user
    std::int32_t Units;           // modules the configuration takes (carried, read by nothing)
    std::string_view Description; // how the outputs are wired, as shown to the user
};

inline constexpr std::size_t DriverTableRowCount = 17;

// Row order is the order in which rows are tested and listed: models in catalogue order,
// each model's rows by ascending Channels.
inline constexpr std::array<TTableEntry, DriverTableRowCount> DriverTable{{
    {"KV506C", 1, 334, 74.1, 499, "IIC IIB IIA", 1, "4 separate channels"},
    {"KV506C", 2, 167, 148.2, 898, "IIC IIB IIA", 1, "2 + 2 channels in parallel"},
    {"KV506C", 3, 111, 222.3, 1347, "IIB IIA", 1, "3 channels in parallel"},
    {"KV506C", 4, 84, 296.4, 1796, "IIB IIA", 1, "4 channels in parallel"},
    {"KV506C", 5, 67, 370.5, 2242, "IIB IIA", 2, "5 channels in parallel (2 units)"},
    {"KV506C", 7, 48, 518.7, 3139, "IIA", 2, "7 channels in parallel (2 units)"},
    {"KV528C", 1, 273, 93, 563, "IIC IIB IIA", 1, "4 separate channels"},
    {"KV528C", 2, 137, 186, 1126, "IIB IIA", 1, "2 + 2 channels in parallel"},
    {"KV528C", 3, 91, 279, 1689, "IIB IIA", 1, "3 channels in parallel"},
    {"KV528C", 4, 68, 372, 2252, "IIB IIA", 1, "4 channels in parallel"},
    {"KV528C", 6, 46, 558, 3376, "IIB IIA", 2, "6 channels in parallel (2 units)"},
    {"KV537C", 1, 455, 55, 333, "IIC IIB IIA", 1, "4 separate channels"},
    {"KV537C", 2, 227, 110, 666, "IIC IIB IIA", 1, "2 + 2 channels in parallel"},
    {"KV537C", 3, 152, 165, 999, "IIC IIB IIA", 1, "3 channels in parallel"},
    {"KV537C", 4, 114, 220, 1332, "IIB IIA", 1, "4 channels in parallel"},
    {"KV537C", 7, 65, 385, 2330, "IIB IIA", 2, "7 channels in parallel (2 units)"},
    {"KV537C", 10, 46, 550, 3328, "IIA", 3, "10 channels in parallel (3 units)"},
}};

namespace detail {

// A positive resistance keeps the loop resistance positive for non-negative user values.
constexpr bool allResistancesPositive()
{
    for (const auto& row : DriverTable)
        if (row.Resistance <= 0)
            return false;
    return true;
}

// Rows of one model stand together, by strictly ascending Channels.
constexpr bool modelsGroupedByAscendingChannels()
{
    for (std::size_t i = 1; i < DriverTable.size(); ++i) {
        const auto& previous = DriverTable[i - 1];
        const auto& row = DriverTable[i];
        if (row.Model == previous.Model) {
            if (row.Channels <= previous.Channels)
                return false;
        } else {
            for (std::size_t j = 0; j + 1 < i; ++j)
                if (DriverTable[j].Model == row.Model)
                    return false; // a model that came back after another one
        }
    }
    return true;
}

constexpr bool unitsWithinOneToThree()
{
    for (const auto& row : DriverTable)
        if (row.Units < 1 || row.Units > 3 || row.Channels < 1)
            return false;
    return true;
}

} // namespace detail

static_assert(DriverTable.size() == 17, "the driver table holds exactly 17 configurations");
static_assert(detail::allResistancesPositive());
static_assert(detail::modelsGroupedByAscendingChannels());
static_assert(detail::unitsWithinOneToThree());

} // namespace selection
