#pragma once

#include <optional>
#include <string_view>

namespace cli {

// The number a typed value stands for, as the window would have it: the text put through the
// entry check, then read by the rule; nullopt when the check refuses it or the rule cannot
// read what it leaves (the hexadecimal forms). The forms engineers type most ("30", "27.5",
// "27,5") are checked and read in one pass.
[[nodiscard]] std::optional<double> readTypedNumber(std::string_view typed);

} // namespace cli
