#pragma once

#include "DriverTable.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace selection {

// The six values of a solenoid valve, as the texts of the page's fields.
struct DriverQuery {
    std::string_view Ui;              // V, from the valve's certificate
    std::string_view Ii;              // mA, from the certificate
    std::string_view Pi;              // mW, from the certificate
    std::string_view CoilResistance;  // ohm, from the valve's data sheet
    std::string_view CableResistance; // ohm, of the installation
    std::string_view MinimumCurrent;  // mA, the least current that excites the coil
};

// The six values by their place in a query.
enum class QueryField { Ui, Ii, Pi, CoilResistance, CableResistance, MinimumCurrent };

// Indices of DriverTable rows, ascending; every row may be in it.
class MatchList {
public:
    MatchList() = default;
    MatchList(std::initializer_list<std::size_t> rows)
    {
        for (std::size_t row : rows)
            push_back(row);
    }

    void push_back(std::size_t row) { m_rows[m_size++] = static_cast<std::uint8_t>(row); }
    [[nodiscard]] std::size_t size() const { return m_size; }
    [[nodiscard]] bool empty() const { return m_size == 0; }
    [[nodiscard]] std::size_t operator[](std::size_t i) const { return m_rows[i]; }
    [[nodiscard]] const std::uint8_t* begin() const { return m_rows.data(); }
    [[nodiscard]] const std::uint8_t* end() const { return m_rows.data() + m_size; }

    friend bool operator==(const MatchList& a, const MatchList& b)
    {
        return a.m_size == b.m_size && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    std::array<std::uint8_t, DriverTableRowCount> m_rows{};
    std::size_t m_size = 0;
};

// The constants of the rule.
inline constexpr double VoltageBound = 24.2;       // V; Ui must be strictly above it
inline constexpr double CoilFactor = 1.2;          // multiplies the coil resistance
inline constexpr double LoopVoltage = 20.5;        // V, driving the loop
inline constexpr double MilliampsPerAmp = 1000;    // scales the loop current to mA
inline constexpr double HighCurrentThreshold = 22; // mA; above it no single output

// The loop a row drives, in ohm. Evaluated in this order, in double, with no fused
// multiply-add, so that boundaries fall where this arithmetic puts them on every machine:
// the valve's part first, then the driver's resistance added to it.
[[nodiscard]] inline double ValveLoopResistance(double coil, double cable)
{
    return coil * CoilFactor + cable;
}
[[nodiscard]] inline double LoopResistance(double coil, double cable, std::int32_t driver)
{
    return ValveLoopResistance(coil, cable) + driver;
}

// The current the driver delivers into a loop of the given resistance, in mA
// (divide first, then scale). The caller rules out a zero resistance.
[[nodiscard]] inline double DeliveredCurrent(double loopResistance)
{
    return LoopVoltage / loopResistance * MilliampsPerAmp;
}

// The tests of the rule, each as it passes. The search and the explanation of a search both
// use these, so they cannot disagree.
[[nodiscard]] inline bool UiAboveBound(double ui)
{
    return ui > VoltageBound; // 24.2 itself is refused
}
[[nodiscard]] inline bool CurrentWithinIi(const TTableEntry& row, double ii)
{
    return !(row.MaxCurrent > ii); // equal currents pass
}
[[nodiscard]] inline bool PowerBelowPi(const TTableEntry& row, double pi)
{
    return !(row.MaxPower >= pi); // the row's power must stay strictly below Pi
}
[[nodiscard]] inline bool DeliversMinimum(double delivered, double minimum)
{
    return !(delivered < minimum); // delivering exactly the minimum is enough
}
[[nodiscard]] constexpr bool OutputCountAllowed(const TTableEntry& row, double minimum)
{
    // Above 22 mA a single output is not offered; at exactly 22 it still is.
    return !(minimum > HighCurrentThreshold && row.Channels == 1);
}

// The outcomes of the rule: exactly one ends every search.
namespace outcome {
struct ValueMissing {
    friend bool operator==(ValueMissing, ValueMissing) = default;
};
struct UiTooLow {
    friend bool operator==(UiTooLow, UiTooLow) = default;
};
struct NotANumber {
    std::string text; // the value text that could not be read
    QueryField field; // the value it is, the first the rule could not read
    friend bool operator==(const NotANumber&, const NotANumber&) = default;
};
struct DivisionByZero {
    friend bool operator==(DivisionByZero, DivisionByZero) = default;
};
struct NoRowPasses {
    friend bool operator==(NoRowPasses, NoRowPasses) = default;
};
struct RowsPass {
    MatchList rows;
    friend bool operator==(const RowsPass&, const RowsPass&) = default;
};
} // namespace outcome

using MatchOutcome = std::variant<outcome::ValueMissing, outcome::UiTooLow, outcome::NotANumber,
                                  outcome::DivisionByZero, outcome::NoRowPasses, outcome::RowsPass>;

// Builds a visitor for an outcome from one lambda per outcome type:
// std::visit(Overloaded{[](const outcome::UiTooLow&) {…}, …}, MatchDrivers(query)).
template <typename... Handlers> struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <typename... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

// What the program says of each outcome but a list: the messages of the three findings, and
// the error texts of the two outcomes that are errors.
inline constexpr std::string_view ValueMissingMessage = "Please fill in all fields";
inline constexpr std::string_view UiTooLowMessage =
    "Safety Voltage Parameter (Ui) must be higher than 24,2V";
inline constexpr std::string_view NoRowPassesMessage =
    "No model corresponding to your parameters was found";
[[nodiscard]] std::string NotANumberMessage(std::string_view text);
inline constexpr std::string_view DivisionByZeroMessage = "Floating point division by zero";

// Every row of the table, in table order: what "list all" shows.
[[nodiscard]] MatchList EveryRow();

// Which DriverTable rows may drive the valve. Ui is read first; every other value is read
// only when the first row needs it, so a text no row gets to is never reported.
[[nodiscard]] MatchOutcome MatchDrivers(const DriverQuery& query);

} // namespace selection
