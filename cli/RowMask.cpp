#include "RowMask.h"

#include <array>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cli {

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
        const bool passes = (loop != 0) &
                            DeliversMinimum(DeliveredCurrent(loop), v.MinimumCurrent) &
                            OutputCountAllowed(row, v.MinimumCurrent);
        passing |= std::uint32_t{passes} << r;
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
    alignas(16) std::array<double, 2 * Pairs> resistance;
};
constexpr Columns TableColumns = [] {
    Columns columns{};
    for (std::size_t r = 0; r < 2 * Pairs; ++r) {
        // A padding row; its bit is masked off.
        const bool real = r < DriverTable.size();
        columns.maxCurrent[r] = real ? DriverTable[r].MaxCurrent : 1e308;
        columns.maxPower[r] = real ? DriverTable[r].MaxPower : 1e308;
        columns.resistance[r] = real ? DriverTable[r].Resistance : 1e308;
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

// The rows whose loop (base + the row's resistance, the rule's sum) is at most `low`, and
// those whose loop is below `high`.
struct LoopBounds {
    std::uint32_t atMostLow;
    std::uint32_t belowHigh;
};
LoopBounds rowsWithinLoop(double base, double low, double high)
{
    LoopBounds bounds{0, 0};
#if defined(__SSE2__)
    const __m128d bases = _mm_set1_pd(base);
    const __m128d lows = _mm_set1_pd(low);
    const __m128d highs = _mm_set1_pd(high);
    for (std::size_t p = 0; p < Pairs; ++p) {
        const __m128d loops = _mm_add_pd(bases, _mm_load_pd(&TableColumns.resistance[2 * p]));
        bounds.atMostLow |= static_cast<std::uint32_t>(_mm_movemask_pd(_mm_cmple_pd(loops, lows)))
                            << (2 * p);
        bounds.belowHigh |= static_cast<std::uint32_t>(_mm_movemask_pd(_mm_cmplt_pd(loops, highs)))
                            << (2 * p);
    }
#else
    for (std::size_t r = 0; r < DriverTable.size(); ++r) {
        const double loop = base + DriverTable[r].Resistance;
        bounds.atMostLow |= std::uint32_t{loop <= low} << r;
        bounds.belowHigh |= std::uint32_t{loop < high} << r;
    }
#endif
    return bounds;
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

    const double largestLoop = LoopVoltage * MilliampsPerAmp / minimum;
    const LoopBounds bounds =
        rowsWithinLoop(base, largestLoop * (1 - CloseCall), largestLoop * (1 + CloseCall));
    std::uint32_t passing = reaching & bounds.atMostLow;
    for (std::uint32_t close = reaching & bounds.belowHigh & ~bounds.atMostLow; close != 0;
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

} // namespace cli
