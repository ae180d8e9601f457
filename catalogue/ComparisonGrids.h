#pragma once

#include "CatalogueTypes.h"

#include <array>

// The comparison tables of the Trip amplifiers and Temperature input pages, and the input
// sensors the temperature converters accept. The last row of each grid stays empty.
namespace catalogue {

// The Trip amplifiers page: its caption (two blanks before "Trip"), then its table, then the
// "(*)" note of the tree pages and this one.
inline constexpr std::string_view TripAmplifiersCaption =
    "Frequency / Temperature / Analog / 4-20 mA  Trip Amplifiers";
inline constexpr std::string_view VoltageInputFootnote =
    "(**) Voltage input must be specifically requested by customer.";

inline constexpr int TripAmplifiersRows = 6;
inline constexpr std::array<int, 4> TripAmplifiersColumnWidths = {154, 224, 66, 148};

// one grid row a line (kept as written):
// clang-format off
inline constexpr GridCell TripAmplifiersGrid[] = {
    {0, 0, "Input"}, {0, 1, "Function"}, {0, 2, "1 channel"}, {0, 3, "Notes"},
    {1, 0, "Pulse-Frequency 0-50KHz"}, {1, 1, "V-mA, Pulse, Trip. Ampl."}, {1, 2, "KV702A"}, {1, 3, "Fully programmable (*)"},
    {2, 0, "Universal temperature"}, {2, 1, "V-mA, 2 Trip Ampl."}, {2, 2, "KV819A"}, {2, 3, "Fully programmable (*)"},
    {3, 0, "Universal analog"}, {3, 1, "V-mA, 2 Trip Ampl."}, {3, 2, "KV615A"}, {3, 3, "Fully programmable (*)"},
    {4, 0, "4-20 mA"}, {4, 1, "4-20 mA supply, V-mA, 2 Trip Ampl."}, {4, 2, "KV629A"}, {4, 3, "Fully programmable (*)"},
};
// clang-format on

// The Temperature input page: its caption, its table, then its notes; the sensor list stands
// right of the sensor family's note.
inline constexpr std::string_view TemperatureCaption =
    "Universal Temperature Converters and Trip Amplifiers";
inline constexpr std::string_view TemperatureNotesHeading = "Notes:";
inline constexpr std::string_view ThermocoupleNote =
    "- when using a Thermocouple Input, user must order Option 47 (Cold Junction Compensator);";
inline constexpr std::string_view SensorFamilyNote =
    "- KV8** family of Isolators support the following types of Input Sensors: ";
inline constexpr std::string_view ProgrammingNote =
    "- functionalities of all the above Isolators are fully programmable either using a Pocket "
    "Portable Configurator TQ51 or by Personal Computer, installing TQ51K Software (free of "
    "charge), and TQ53 Adapter.";

inline constexpr int TemperatureRows = 5;
inline constexpr std::array<int, 5> TemperatureColumnWidths = {140, 217, 58, 59, 118};

// "Fully programmable" here, without the "(*)" of the trip amplifiers' table.
// one grid row a line (kept as written):
// clang-format off
inline constexpr GridCell TemperatureGrid[] = {
    {0, 0, "Input"}, {0, 1, "Function"}, {0, 2, "1 channel"}, {0, 3, "2 channels"}, {0, 4, "Notes"},
    {1, 0, "Universal temperature"}, {1, 1, "V-mA output"}, {1, 2, "KV807A"}, {1, 3, "KV807B"}, {1, 4, "Fully programmable"},
    {2, 0, "Universal temperature"}, {2, 1, "V-mA output + 2 Trip Ampl."}, {2, 2, "KV819A"}, {2, 3, "-"}, {2, 4, "Fully programmable"},
    {3, 0, "Universal temperature"}, {3, 1, "Duplicator, Adder, Subtractor, Selector"}, {3, 2, "KV807A"}, {3, 3, "KV807B"}, {3, 4, "Fully programmable"},
};
// clang-format on

// Input sensors of the KV8** family, in catalogue order ("TC E " ends with a blank).
inline constexpr std::string_view TemperatureSensors[] = {
    "TC B",
    "TC E ",
    "TC J",
    "TC K",
    "TC L (Din Fe/Co)",
    "TC N",
    "TC R",
    "TC S",
    "TC T",
    "TC U (Din Cu/Co)",
    "TC Lr (Russian standard)",
    "TC A1",
    "TC A2",
    "TC A3",
    "Platinium 100 Ohm (Alfa 385)",
    "Platinium 200 Ohm (Alfa 385)",
    "Platinium 300 Ohm (Alfa 385)",
    "Platinium 100 Ohm (Alfa 391)",
    "Platinium 100 Ohm (Alfa 392)",
    "Platinium 50 Ohm (Alfa 391)",
    "Nichel 100 Ohm",
    "Copper 100 Ohm",
    "Copper 50 Ohm",
    "Potentiometer",
    "mV",
};
static_assert(std::size(TemperatureSensors) == 25);

namespace detail {
template <std::size_t Columns, std::size_t Cells>
constexpr bool cellsFit(int rows, const std::array<int, Columns>&, const GridCell (&cells)[Cells])
{
    for (const GridCell& cell : cells)
        if (cell.row < 0 || cell.row >= rows - 1 || cell.column < 0 ||
            cell.column >= static_cast<int>(Columns))
            return false; // outside the grid, or in the last row, which stays empty
    return true;
}
} // namespace detail

static_assert(detail::cellsFit(TripAmplifiersRows, TripAmplifiersColumnWidths, TripAmplifiersGrid));
static_assert(detail::cellsFit(TemperatureRows, TemperatureColumnWidths, TemperatureGrid));

} // namespace catalogue
