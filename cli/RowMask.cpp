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

#if defined(__SSE2__)
// The table's current and power limits as columns, padded to pairs, for the SSE2 tests.
constexpr std::size_t Pairs = (selection::DriverTableRowCount + 1) / 2;
struct Limits {
    alignas(16) std::array<double, 2 * Pairs> maxCurrent;
    alignas(16) std::array<double, 2 * Pairs> maxPower;
};
constexpr Limits TableLimits = [] {
    Limits limits{};
    for (std::size_t r = 0; r < 2 * Pairs; ++r) {
        // A padding row; its bit is masked off.
        limits.maxCurrent[r] = r < DriverTable.size() ? DriverTable[r].MaxCurrent : 1e308;
        limits.maxPower[r] = r < DriverTable.size() ? DriverTable[r].MaxPower : 1e308;
    }
    return limits;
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
        const __m128d within = _mm_cmpngt_pd(_mm_load_pd(&TableLimits.maxCurrent[2 * p]), iis);
        const __m128d below = _mm_cmpnge_pd(_mm_load_pd(&TableLimits.maxPower[2 * p]), pis);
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

} // namespace

RowMaskOutcome matchRowMask(const selection::ValveValues& v)
{
    using namespace selection;
    if (!UiAboveBound(v.Ui))
        return {RowMaskOutcome::Kind::UiTooLow, 0};

    const std::uint32_t reaching = rowsReachingTheLoop(v.Ii, v.Pi);

    // Only those rows get the division, with the rule's own arithmetic and tests.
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

} // namespace cli
