#pragma once

#include "RowJudgement.h"

#include <cstddef>
#include <string>

// What the outputs say of each configuration: its name, and why it passes or fails.
namespace instrumentindex {

// selection::ConfigurationName ("KV506C/2"), made once for each row: the outputs write it often.
[[nodiscard]] const std::string& configurationName(std::size_t row);

// Why a row passes or fails, with the rule's figures, for --explain:
// "max current 74.1 mA > Ii 50 mA", or for a row that passes its delivered current, margin
// and largest cable resistance.
[[nodiscard]] std::string explainRow(std::size_t row, const selection::ValveValues& values);

} // namespace instrumentindex
