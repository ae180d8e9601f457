#pragma once

#include "GasGroup.h"
#include "RowJudgement.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What the outputs say of each configuration: its name, and why it passes or fails.
namespace instrumentindex {

// selection::ConfigurationName ("KV506C/2"), made once for each row: the outputs write it often.
[[nodiscard]] const std::string& configurationName(std::size_t row);

// The row a configuration's name names ("KV528C/2", case and surrounding blanks ignored).
[[nodiscard]] std::optional<std::size_t> findConfiguration(std::string_view name);

// Why a row passes or fails, with the rule's figures, for --explain:
// "max current 74.1 mA > Ii 50 mA", or for a row that passes its delivered current, margin
// and largest cable resistance; in an area of a gas group the row's GasGroup does not list,
// a row that passes the rule is "not for gas group IIC".
[[nodiscard]] std::string explainRow(std::size_t row, const selection::ValveValues& values,
                                     std::optional<GasGroup> gasGroup = std::nullopt);

} // namespace instrumentindex
