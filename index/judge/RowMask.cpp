#include "RowMask.h"

#include <algorithm>
#include <array>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace instrumentindex {

namespace {

using selection::DriverTable;
static_assert(selection::DriverTableRowCount <= 32, "the rows must fit the mask");

constexpr std::uint32_t EveryRowBit = (std::uint64_t{1} << selection::DriverTableRowCount) - 1;

// The rows the output-count test leaves for a minimum current above its threshold.
constexpr std::uint32_t RowsAllowedAboveThreshold = [] {
    std::uint32_t rows = 0;
    for (std::size_t r = 0; r < DriverTable.size(); ++r)
        rows |= std::uint32_t{selection::OutputCountAllowed(DriverTable[r],
                                                            2 * selection::HighCurrentThreshold)}
                << r;
    return rows;
}();

// The rule's arithmetic and tests, row by row, on the rows that get to the loop resistance.
RowMaskOutcome exactRows(const selection::ValveValues& v, std::uint32_t reaching)
{
    using namespace selection;
    std::uint32_t passing = 0;
    bool zeroLoop = false;
    for (std::uint32_t rows = reaching; rows != 0; rows &= rows - 1) {
        const auto r = static_cast<std::size_t>(std::countr_zero(rows));
        const TTableEntry& row = DriverTable[r];
        const double loop = LoopResistance(v.CoilResistance, v.CableResistance, row.Resistance);
        zeroLoop |= loop == 0;
        // Without branches: each test as a bit (clang warns of "&" between booleans).
        const std::uint32_t passes =
            std::uint32_t{loop != 0} &
            std::uint32_t{DeliversMinimum(DeliveredCurrent(loop), v.MinimumCurrent)} &
            std::uint32_t{OutputCountAllowed(row, v.MinimumCurrent)};
        passing |= passes << r;
    }
    // The rule stops at the first row that gets to a zero loop, whatever came before it.
    if (zeroLoop)
        return {RowMaskOutcome::Kind::DivisionByZero, 0};
    if (passing == 0)
        return {RowMaskOutcome::Kind::NoRowPasses, 0};
    return {RowMaskOutcome::Kind::RowsPass, passing};
}

// The delivered current falls as the loop grows (a rounded division and product never reverse
// an order), so the minimum is delivered up to a largest loop, about 20,500 / minimum. Where
// the rounding of the rule's two operations (2^-53 each) cannot reach across that bound, one
// division per valve decides every row; a loop within 10^-12 of it is a close call, and gets
// the rule's own division. Within these ranges no operation leaves the normal doubles, the
// loop is at least the smallest driver resistance (never zero), and the bound's own rounding
// stays far inside the margin.
constexpr double LoopRangeLimit = 1e15;   // ohm: coil * 1.2 + cable from 0 up to this
constexpr double MinimumRangeLow = 1e-12; // mA
constexpr double MinimumRangeHigh = 1e12; // mA
constexpr double CloseCall = 1e-12;       // relative

#if defined(__SSE2__)
// The table's columns, padded to pairs, for the SSE2 tests.
constexpr std::size_t Pairs = (selection::DriverTableRowCount + 1) / 2;
struct Columns {
    alignas(16) std::array<double, 2 * Pairs> maxCurrent;
    alignas(16) std::array<double, 2 * Pairs> maxPower;
};
constexpr Columns TableColumns = [] {
    Columns columns{};
    for (std::size_t r = 0; r < 2 * Pairs; ++r) {
        // A padding row; its bit is masked off.
        const bool real = r < DriverTable.size();
        columns.maxCurrent[r] = real ? DriverTable[r].MaxCurrent : 1e308;
        columns.maxPower[r] = real ? DriverTable[r].MaxPower : 1e308;
    }
    return columns;
}();
#endif

// The rows within Ii and below Pi: those the rule gets to the loop resistance of.
std::uint32_t rowsReachingTheLoop(double ii, double pi)
{
    std::uint32_t reaching = 0;
#if defined(__SSE2__)
    // Two rows to a register, as the rule tests them: !(MaxCurrent > Ii), !(MaxPower >= Pi).
    const __m128d iis = _mm_set1_pd(ii);
    const __m128d pis = _mm_set1_pd(pi);
    for (std::size_t p = 0; p < Pairs; ++p) {
        const __m128d within = _mm_cmpngt_pd(_mm_load_pd(&TableColumns.maxCurrent[2 * p]), iis);
        const __m128d below = _mm_cmpnge_pd(_mm_load_pd(&TableColumns.maxPower[2 * p]), pis);
        reaching |= static_cast<std::uint32_t>(_mm_movemask_pd(_mm_and_pd(within, below)))
                    << (2 * p);
    }
#else
    for (std::size_t r = 0; r < DriverTable.size(); ++r)
        reaching |= std::uint32_t{selection::CurrentWithinIi(DriverTable[r], ii) &&
                                  selection::PowerBelowPi(DriverTable[r], pi)}
                    << r;
#endif
    return reaching & EveryRowBit;
}

// The rows whose resistance is at most `ohms` (whole ohms, so rounded down), by look-up.
constexpr std::int32_t LargestResistance = [] {
    std::int32_t largest = 0;
    for (const auto& row : DriverTable)
        largest = std::max(largest, row.Resistance);
    return largest;
}();
constexpr auto RowsByResistance = [] {
    // Entry 0 for no room at all, entry x + 1 for x ohm.
    std::array<std::uint32_t, LargestResistance + 2> rows{};
    for (std::int32_t x = 0; x <= LargestResistance; ++x)
        for (std::size_t r = 0; r < DriverTable.size(); ++r)
            rows[x + 1] |= std::uint32_t{DriverTable[r].Resistance <= x} << r;
    return rows;
}();
std::uint32_t rowsWithResistanceAtMost(double ohms) // ohms: not NaN
{
    const double clamped = std::clamp(ohms, -1.0, double(LargestResistance));
    return RowsByResistance[static_cast<std::size_t>(clamped + 1)];
}

} // namespace

RowMaskOutcome matchRowMask(const selection::ValveValues& v)
{
    using namespace selection;
    if (!UiAboveBound(v.Ui))
        return {RowMaskOutcome::Kind::UiTooLow, 0};

    const std::uint32_t reaching = rowsReachingTheLoop(v.Ii, v.Pi);
    const double base = ValveLoopResistance(v.CoilResistance, v.CableResistance);
    const double minimum = v.MinimumCurrent;
    if (!(base >= 0 && base <= LoopRangeLimit && minimum >= MinimumRangeLow &&
          minimum <= MinimumRangeHigh))
        return exactRows(v, reaching);

    // A row's loop is its resistance on top of the valve's part: the rows within a loop bound
    // are those whose resistance fits in the room the bound leaves. Those within the lower
    // bound deliver the minimum, those beyond the upper one do not (the room's own two
    // roundings are far inside the margin); the rows between are close calls.
    const double largestLoop = LoopVoltage * MilliampsPerAmp / minimum;
    const std::uint32_t surelyDelivered =
        rowsWithResistanceAtMost(largestLoop * (1 - CloseCall) - base);
    const std::uint32_t maybeDelivered =
        rowsWithResistanceAtMost(largestLoop * (1 + CloseCall) - base);
    std::uint32_t passing = reaching & surelyDelivered;
    for (std::uint32_t close = reaching & maybeDelivered & ~surelyDelivered; close != 0;
         close &= close - 1) {
        const auto r = static_cast<std::size_t>(std::countr_zero(close));
        const double loop =
            LoopResistance(v.CoilResistance, v.CableResistance, DriverTable[r].Resistance);
        passing |= std::uint32_t{DeliversMinimum(DeliveredCurrent(loop), minimum)} << r;
    }
    if (minimum > HighCurrentThreshold)
        passing &= RowsAllowedAboveThreshold;
    if (passing == 0)
        return {RowMaskOutcome::Kind::NoRowPasses, 0};
    return {RowMaskOutcome::Kind::RowsPass, passing};
}

} // namespace instrumentindex
