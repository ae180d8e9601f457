#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The gas group of a valve's area, as an index may give it, and the configurations the table
// allows in it (their GasGroup lists it).
namespace instrumentindex {

enum class GasGroup : std::int8_t { IIA, IIB, IIC };

// "IIA", "IIB", "IIC".
[[nodiscard]] std::string_view gasGroupName(GasGroup group);
// The group a cell names, case and blanks ignored ("iic", "II C"); nothing for any other text.
[[nodiscard]] std::optional<GasGroup> readGasGroup(std::string_view text);
// Bit r for each DriverTable row whose GasGroup lists the group.
[[nodiscard]] std::uint32_t rowsForGasGroup(GasGroup group);

} // namespace instrumentindex
